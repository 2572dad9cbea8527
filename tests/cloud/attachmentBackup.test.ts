// Attachment originals between two devices of one account, through the backend stand-in's
// storage: the backup on one device, the restore on the other, the quota and the space panel.
import { renderToStaticMarkup } from "react-dom/server";
import { createElement } from "react";
import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import { CloudAttachmentSpacePanel } from "../../web/attachments/CloudAttachmentSpacePanel";
import {
  createLocalAttachmentStore,
  type LocalAttachmentStore,
} from "../../web/attachments/localAttachmentStore";
import type { CloudPlatform } from "../../web/cloud/cloudPlatform";
import { DesktopCloud } from "../../web/cloud/desktopCloud";
import { createWorkspaceStore } from "../../web/tasks/store/workspaceStore";
import { createTask } from "../../web/tasks/taskRecord";
import type { Task, TaskAttachment } from "../../web/tasks/taskTypes";
import { createWorkspace } from "../../web/tasks/workspace";
import type { Account } from "../../web/tasks/workspaceTypes";
import { signUpUser, startBuiltBackend, type RunningBackend } from "./backendProcess";

const platform: CloudPlatform = {
  isDesktop: false,
  startOAuthLoopback: async () => ({ redirectUri: "" }),
  cancelOAuthLoopback: async () => {},
  onOAuthCallback: async () => () => {},
  onOAuthTimeout: async () => () => {},
  openExternal: async () => {},
  reauthorizeApple: () => Promise.reject("unavailable"),
  purgeLocalAttachmentOwner: async () => {},
};

let backend: RunningBackend;

beforeAll(async () => {
  backend = await startBuiltBackend();
  // Failing originals are counted on the console; the tests read the counts themselves.
  vi.spyOn(console, "warn").mockImplementation(() => {});
});

afterAll(async () => {
  await backend?.stop();
});

/** A store of originals in memory, as the native attachment files hold them. */
function memoryOriginals(): LocalAttachmentStore & { files: Map<string, Uint8Array> } {
  const files = new Map<string, Uint8Array>();
  const types = new Map<string, string>();
  const store = createLocalAttachmentStore({
    async saveAttachment(owner, taskId, id, mimeType, bytes) {
      files.set(`${owner}/${taskId}/${id}`, Uint8Array.from(bytes));
      types.set(`${owner}/${taskId}/${id}`, mimeType);
      return { id, mimeType, size: bytes.length };
    },
    async readAttachment(owner, taskId, id) {
      const key = `${owner}/${taskId}/${id}`;
      const bytes = files.get(key);
      if (!bytes) throw new Error("Attachment is unavailable on this computer.");
      return { mimeType: types.get(key)!, bytes };
    },
    async removeAttachment() {},
    async purgeAttachmentOwner() {},
  });
  return Object.assign(store, { files });
}

function makeDevice() {
  const store = createWorkspaceStore(createWorkspace("en"), async () => {});
  const originals = memoryOriginals();
  const cloud = new DesktopCloud(store, {
    fetch: (url, init) => fetch(url, init),
    config: { url: backend.url, anonKey: backend.anonKey, chinaUrl: "" },
    mainlandChina: () => false,
    readSession: async () => null,
    writeSession: async () => {},
    platform,
    attachments: originals,
  });
  const account = (): Account => store.getSnapshot().data.accounts[store.getSnapshot().data.owner];
  const addTask = (task: Task) =>
    store.update((workspace) => ({
      ...workspace,
      accounts: {
        ...workspace.accounts,
        [workspace.owner]: { ...account(), tasks: [...account().tasks, task] },
      },
    }));
  return { store, cloud, originals, account, addTask };
}

type Device = ReturnType<typeof makeDevice>;

async function signedInPair() {
  const user = await signUpUser(backend);
  const a = makeDevice();
  const b = makeDevice();
  await a.cloud.login(user.email, user.password);
  await b.cloud.login(user.email, user.password);
  return { a, b, user };
}

function content(length: number, seed: number): Uint8Array {
  return Uint8Array.from({ length }, (_, index) => (index * 31 + seed) % 256);
}

/** A task on the device with its originals saved there, as the editor leaves them. */
async function taskWithOriginals(
  device: Device,
  title: string,
  originals: { kind: "photo" | "voice"; mimeType: string; bytes: Uint8Array }[],
): Promise<Task> {
  const task = createTask({ title });
  const owner = device.store.getSnapshot().data.owner;
  const attachments: TaskAttachment[] = [];
  for (const [index, original] of originals.entries()) {
    const id = `${original.kind}-${index}-${task.id.slice(0, 8)}`;
    const blob = new Blob([original.bytes as Uint8Array<ArrayBuffer>], { type: original.mimeType });
    await device.originals.saveLocalAttachment(owner, task.id, id, blob);
    attachments.push({
      id,
      kind: original.kind,
      relativePath: `desktop/${owner}/${task.id}/${id}`,
      fileName: `${id}.bin`,
      mimeType: original.mimeType,
      byteSize: original.bytes.length,
      createdAt: new Date().toISOString(),
    });
  }
  const withAttachments = { ...task, attachments };
  device.addTask(withAttachments);
  return withAttachments;
}

async function open(device: Device, task: Task, id: string): Promise<Uint8Array> {
  const owner = device.store.getSnapshot().data.owner;
  const blob = await device.originals.readLocalAttachment(owner, task.id, id);
  return new Uint8Array(await blob.arrayBuffer());
}

async function storedObject(token: string, path: string): Promise<Response> {
  return fetch(`${backend.url}/storage/v1/object/vellacor-attachments/${path}`, {
    headers: { apikey: backend.anonKey, Authorization: `Bearer ${token}` },
  });
}

describe("attachment originals between two devices", () => {
  it("restores a photo and a voice memo made on A byte for byte on B", async () => {
    const { a, b, user } = await signedInPair();
    const photo = content(300_000, 1);
    const voice = content(48_000, 2);
    const task = await taskWithOriginals(a, "Plumber visit", [
      { kind: "photo", mimeType: "image/jpeg", bytes: photo },
      { kind: "voice", mimeType: "audio/webm", bytes: voice },
    ]);

    await a.cloud.sync(false);
    expect(a.cloud.getSnapshot()).toMatchObject({ sync: "idle", error: null });
    const [photoEntry, voiceEntry] = task.attachments!;
    const stored = await storedObject(user.token, `${user.id}/${photoEntry.id}.jpg`);
    expect(stored.status).toBe(200);

    await b.cloud.sync(false);
    expect(b.cloud.getSnapshot()).toMatchObject({ sync: "idle", error: null });
    expect(await open(b, task, photoEntry.id)).toEqual(photo);
    expect(await open(b, task, voiceEntry.id)).toEqual(voice);
    expect(b.cloud.getSnapshot().attachmentQuotaExceeded).toBe(false);
  });

  it("keeps a photo larger than the free space local, says why, and uploads it once space is freed", async () => {
    const { a, user } = await signedInPair();
    // 490 leftovers of 1 MiB each leave 10 MiB free of 500 MiB.
    const fill = await fetch(`${backend.url}/test/v1/fill-attachments`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ owner: user.id, count: 490, bytes: 1_048_576 }),
    });
    expect(fill.status).toBe(200);
    const big = content(12_000_000, 3);
    const task = await taskWithOriginals(a, "Floor plan", [
      { kind: "photo", mimeType: "image/png", bytes: big },
    ]);
    const path = `${user.id}/${task.attachments![0].id}.png`;

    await a.cloud.sync(false);
    const state = a.cloud.getSnapshot();
    expect(state).toMatchObject({ sync: "idle", attachmentQuotaExceeded: true });
    expect((await storedObject(user.token, path)).status).toBe(404);
    const card = renderToStaticMarkup(
      createElement(CloudAttachmentSpacePanel, { cloud: a.cloud, state, locale: "en" }),
    );
    expect(card).toContain("Storage Full");
    expect(card).toContain("490 MB / 500 MB");
    expect(card).toContain("New attachment uploads are paused");

    // The panel lists the leftovers; removing ten of them frees the space it shows.
    const inventory = await a.cloud.fetchCloudAttachmentInventory();
    expect(inventory.orphans).toHaveLength(490);
    const before = inventory.usage.usedBytes;
    const result = await a.cloud.deleteCloudAttachmentBackups(inventory.orphans.slice(0, 10));
    expect(result).toMatchObject({ deletedCount: 10, freedBytes: 10 * 1_048_576 });
    expect(result.usage.usedBytes).toBe(before - 10 * 1_048_576);
    expect(a.cloud.getSnapshot().attachmentQuotaUsage?.usedBytes).toBe(before - 10 * 1_048_576);

    // The deletion started a forced run, which uploads the photo that now fits.
    await a.cloud.sync(true);
    expect((await storedObject(user.token, path)).status).toBe(200);
    expect(a.cloud.getSnapshot().attachmentQuotaExceeded).toBe(false);
  });

  it("uploads a diary photo kept on this computer under the user's own folder", async () => {
    const { a, user } = await signedInPair();
    const owner = a.store.getSnapshot().data.owner;
    const id = crypto.randomUUID();
    const bytes = content(50_000, 4);
    await a.originals.saveLocalAttachment(
      owner,
      "diary-photos",
      id,
      new Blob([bytes as Uint8Array<ArrayBuffer>], { type: "image/jpeg" }),
    );
    const localUri = `desktop/${owner}/diary-photos/${id}`;
    a.store.update((workspace) => ({
      ...workspace,
      accounts: {
        ...workspace.accounts,
        [owner]: {
          ...a.account(),
          diaryJournal: {
            entries: {
              "2026-05-03": {
                dateKey: "2026-05-03",
                text: "Beach day",
                photos: [{ id, fileName: "beach.jpg", mimeType: "image/jpeg", localUri }],
                updatedAt: new Date().toISOString(),
              },
            },
          },
        },
      },
    }));

    await a.cloud.sync(false);

    const stored = await storedObject(user.token, `${user.id}/diary_${id}.jpg`);
    expect(stored.status).toBe(200);
    expect(new Uint8Array(await stored.arrayBuffer())).toEqual(bytes);
    const journal = a.account().diaryJournal as {
      entries: Record<string, { photos: { storagePath?: string; localUri?: string }[] }>;
    };
    expect(journal.entries["2026-05-03"].photos[0]).toMatchObject({
      storagePath: `${user.id}/diary_${id}.jpg`,
      localUri,
    });
  });
});
