// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from "vitest";
import { createTask } from "../tasks/taskRecord";
import type { Task, TaskAttachment } from "../tasks/taskTypes";
import { ATTACHMENT_CLOUD_CACHE_KEY } from "./cloudConfirmationCache";
import {
  createLocalAttachmentStore,
  desktopAttachmentPath,
  type AttachmentBridge,
  type LocalAttachmentStore,
} from "./localAttachmentStore";

interface Deferred<T> {
  promise: Promise<T>;
  resolve(value: T): void;
  reject(error: Error): void;
}

function deferred<T = void>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (error: Error) => void;
  const promise = new Promise<T>((ok, fail) => {
    resolve = ok;
    reject = fail;
  });
  return { promise, resolve, reject };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

// A bridge whose saves and purges the test settles by hand; reads answer from `files`.
function deferredBridge() {
  const saves: { key: string; bytes: Uint8Array; done: Deferred<void> }[] = [];
  const purges: { owner: string; done: Deferred<void> }[] = [];
  const files = new Map<string, { mimeType: string; bytes: Uint8Array }>();
  const log: string[] = [];
  const bridge: AttachmentBridge = {
    async saveAttachment(owner, taskId, id, mimeType, bytes) {
      const key = `${owner}/${taskId}/${id}`;
      log.push(`save ${key}`);
      const done = deferred();
      saves.push({ key, bytes, done });
      await done.promise;
      files.set(key, { mimeType, bytes });
      return { id, mimeType, size: bytes.length };
    },
    async readAttachment(owner, taskId, id) {
      const stored = files.get(`${owner}/${taskId}/${id}`);
      if (!stored) throw new Error("Attachment is unavailable on this computer.");
      return stored;
    },
    async removeAttachment(owner, taskId, id) {
      files.delete(`${owner}/${taskId}/${id}`);
    },
    async purgeAttachmentOwner(owner) {
      log.push(`purge ${owner}`);
      const done = deferred();
      purges.push({ owner, done });
      await done.promise;
      for (const key of [...files.keys()]) if (key.startsWith(`${owner}/`)) files.delete(key);
    },
  };
  return { bridge, saves, purges, files, log };
}

// A blob whose bytes arrive when the test says so.
function slowBlob(size: number, type = "image/png") {
  const bytes = deferred<ArrayBuffer>();
  const blob = { size, type, arrayBuffer: vi.fn(() => bytes.promise) } as unknown as Blob;
  return { blob, bytes };
}

let fake: ReturnType<typeof deferredBridge>;
let store: LocalAttachmentStore;

beforeEach(() => {
  localStorage.clear();
  fake = deferredBridge();
  store = createLocalAttachmentStore(fake.bridge);
});

describe("saving an original", () => {
  it("saves a blob of exactly 20 MiB and refuses one byte more without reading it", async () => {
    const largest = slowBlob(20_971_520);
    const saving = store.saveLocalAttachment("o", "t", "a", largest.blob);
    largest.bytes.resolve(new ArrayBuffer(4));
    await settle();
    fake.saves[0].done.resolve();
    await saving;
    expect(fake.files.has("o/t/a")).toBe(true);

    const tooLarge = slowBlob(20_971_521);
    await expect(store.saveLocalAttachment("o", "t", "b", tooLarge.blob)).rejects.toThrow(
      "attachment-too-large",
    );
    expect(tooLarge.blob.arrayBuffer).not.toHaveBeenCalled();
  });

  it("passes the bridge's refusal on and leaves no pending save behind", async () => {
    const saving = store.saveLocalAttachment("o", "t", "a", new Blob([new Uint8Array([1])]));
    await settle();
    fake.saves[0].done.reject(new Error("Attachment ID already exists with different content."));
    await expect(saving).rejects.toThrow("Attachment ID already exists with different content.");
    const purge = store.purgeLocalAttachmentOwner("o");
    await settle();
    expect(fake.purges).toHaveLength(1); // nothing left to wait for
    fake.purges[0].done.resolve();
    await purge;
  });
});

describe("purge and save interleavings", () => {
  it("fails a save whose bytes were still being read when the purge began", async () => {
    const { blob, bytes } = slowBlob(3);
    const saving = store.saveLocalAttachment("o", "t", "a", blob);
    const purge = store.purgeLocalAttachmentOwner("o");
    bytes.resolve(new Uint8Array([1, 2, 3]).buffer);
    await expect(saving).rejects.toThrow("attachment-owner-cleared");
    await settle();
    fake.purges[0].done.resolve();
    await purge;
    expect(fake.log).toEqual(["purge o"]);
    expect(fake.files.size).toBe(0);
  });

  it("waits for a save already inside the bridge, then purges its file too", async () => {
    const saving = store.saveLocalAttachment("o", "t", "a", new Blob([new Uint8Array([7])]));
    await settle();
    expect(fake.log).toEqual(["save o/t/a"]);
    const purge = store.purgeLocalAttachmentOwner("o");
    await settle();
    expect(fake.purges).toHaveLength(0);
    expect(store.isAttachmentOwnerBusy("o")).toBe(true);
    fake.saves[0].done.resolve();
    await saving;
    await settle();
    expect(fake.log).toEqual(["save o/t/a", "purge o"]);
    fake.purges[0].done.resolve();
    await purge;
    expect(fake.files.size).toBe(0);
    expect(store.isAttachmentOwnerBusy("o")).toBe(false);
  });

  it("refuses a save that begins during a purge, and leaves other owners alone", async () => {
    const purge = store.purgeLocalAttachmentOwner("o");
    await expect(store.saveLocalAttachment("o", "t", "a", new Blob(["x"]))).rejects.toThrow(
      "attachment-owner-cleared",
    );
    const other = store.saveLocalAttachment("p", "t", "a", new Blob(["x"]));
    await settle();
    fake.saves[0].done.resolve();
    await other;
    expect(store.attachmentGeneration("p")).toBe(0);
    fake.purges[0].done.resolve();
    await purge;
  });

  it("refuses a second purge of the same owner while the first runs", async () => {
    expect(store.attachmentGeneration("o")).toBe(0);
    const first = store.purgeLocalAttachmentOwner("o");
    await expect(store.purgeLocalAttachmentOwner("o")).rejects.toThrow(
      "attachment-purge-in-progress",
    );
    await settle();
    fake.purges[0].done.resolve();
    await first;
    const second = store.purgeLocalAttachmentOwner("o");
    await settle();
    fake.purges[1].done.resolve();
    await second;
    expect(store.attachmentGeneration("o")).toBe(2);
  });

  it("clears the busy mark after a failed purge and keeps the generation raised", async () => {
    const purge = store.purgeLocalAttachmentOwner("o");
    await settle();
    fake.purges[0].done.reject(
      new Error("Account attachments could not be removed. Retry account cleanup."),
    );
    await expect(purge).rejects.toThrow("Retry account cleanup.");
    expect(store.isAttachmentOwnerBusy("o")).toBe(false);
    expect(store.attachmentGeneration("o")).toBe(1);
  });

  it("forgets the owner's cloud confirmations and keeps the other owners'", async () => {
    const token = "a".repeat(64);
    localStorage.setItem(
      ATTACHMENT_CLOUD_CACHE_KEY,
      JSON.stringify({ version: 1, owners: { o: [token], p: [token] } }),
    );
    const purge = store.purgeLocalAttachmentOwner("o");
    await settle();
    fake.purges[0].done.resolve();
    await purge;
    expect(JSON.parse(localStorage.getItem(ATTACHMENT_CLOUD_CACHE_KEY)!)).toEqual({
      version: 1,
      owners: { p: [token] },
    });
  });
});

describe("cloning a task's originals", () => {
  const entry = (task: string, id: string): TaskAttachment => ({
    id,
    kind: "photo",
    relativePath: desktopAttachmentPath("o", task, id),
    fileName: `${id}.png`,
    mimeType: "image/png",
    byteSize: 1,
    createdAt: "2026-01-01T00:00:00.000Z",
  });

  // Saves complete as soon as the bridge sees them.
  function autoSave() {
    const save = fake.bridge.saveAttachment;
    fake.bridge.saveAttachment = async (...args) => {
      const answer = save(...args);
      await settle();
      fake.saves.at(-1)!.done.resolve();
      return answer;
    };
  }

  it("copies an id shared by the series and its exceptions once and moves every entry", async () => {
    autoSave();
    fake.files.set("o/old/a", { mimeType: "image/png", bytes: new Uint8Array([5]) });
    const foreign = entry("elsewhere", "b");
    const source: Task = {
      ...createTask({ title: "Series" }),
      id: "old",
      attachments: [entry("old", "a"), foreign],
      recurrenceState: {
        exceptions: {
          "2026-01-05": { task: { attachments: [entry("old", "a")] } },
          "2026-01-12": { task: { attachments: [entry("old", "a")] } },
          "2026-01-19": { cancelled: true },
        },
        revisions: [],
      },
    };
    const clone = await store.cloneTaskAttachments("o", source, { ...source, id: "new" });
    expect(fake.log.filter((line) => line.startsWith("save"))).toEqual(["save o/new/a"]);
    expect(fake.files.get("o/new/a")?.bytes).toEqual(new Uint8Array([5]));
    expect(fake.files.has("o/old/a")).toBe(true);
    const newPath = desktopAttachmentPath("o", "new", "a");
    expect(clone.attachments?.map((a) => a.relativePath)).toEqual([newPath, foreign.relativePath]);
    const exceptions = clone.recurrenceState!.exceptions;
    expect(exceptions["2026-01-05"].task?.attachments?.[0].relativePath).toBe(newPath);
    expect(exceptions["2026-01-12"].task?.attachments?.[0].relativePath).toBe(newPath);
    expect(exceptions["2026-01-19"]).toEqual({ cancelled: true });
  });

  it("fails without a task when an original is missing", async () => {
    const source: Task = {
      ...createTask({ title: "T" }),
      id: "old",
      attachments: [entry("old", "a")],
    };
    await expect(store.cloneTaskAttachments("o", source, { ...source, id: "new" })).rejects.toThrow(
      "Attachment is unavailable on this computer.",
    );
  });
});
