// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { BackupStore } from "../../attachments/cloudBackup";
import { memoryStore, photoEntry } from "../../attachments/testing/fakeSpace";
import { createTask } from "../../tasks/taskRecord";
import type { Account } from "../../tasks/workspaceTypes";
import { ownerKey } from "../cloudHelpers";
import { on, USER_ID, type FakeCloud } from "../testing/fakeCloud";
import { signedInSync } from "../testing/fakeSync";
import { attachmentPass } from "./syncPasses";

const OWNER = ownerKey(USER_ID);

beforeEach(() => {
  localStorage.clear();
  vi.spyOn(console, "warn").mockImplementation(() => {});
});

function addTaskWithPhoto(fake: FakeCloud, size: number) {
  const entry = photoEntry("p1", "t", size);
  const task = { ...createTask({ title: "Receipt" }), attachments: [entry] };
  fake.store.update((workspace) => {
    const account: Account = workspace.accounts[OWNER];
    return {
      ...workspace,
      accounts: { ...workspace.accounts, [OWNER]: { ...account, tasks: [task] } },
    };
  });
  return task;
}

describe("the attachment step of a sync run", () => {
  it("ends the run idle with the quota it found full", async () => {
    const store = memoryStore();
    const fake = await signedInSync({ attachments: store, syncPasses: [attachmentPass] });
    const task = addTaskWithPhoto(fake, 300_000);
    store.files.set(`${OWNER}/${task.id}/p1`, {
      mimeType: "image/jpeg",
      bytes: new Uint8Array(300_000),
    });
    fake.route((request) =>
      request.url.includes("/object/info/")
        ? {
            status: 404,
            body: { statusCode: "404", error: "not_found", message: "Object not found" },
          }
        : undefined,
    );
    fake.route(
      on("POST", "/rest/v1/rpc/get_attachment_cloud_storage_usage", () => ({
        status: 200,
        body: [{ used_bytes: 524_000_000, limit_bytes: 524_288_000, object_count: 3 }],
      })),
    );

    await fake.cloud.sync(false);

    expect(fake.cloud.getSnapshot()).toMatchObject({
      sync: "idle",
      attachmentQuotaExceeded: true,
      attachmentQuotaUsage: { usedBytes: 524_000_000, limitBytes: 524_288_000, objectCount: 3 },
    });
    expect(
      fake.sent.some((request) => request.method === "POST" && request.url.includes("/storage/")),
    ).toBe(false);
  });

  it("ends the run with storage when the owner's originals are being purged", async () => {
    const store: BackupStore = { ...memoryStore(), isAttachmentOwnerBusy: () => true };
    const fake = await signedInSync({ attachments: store, syncPasses: [attachmentPass] });
    addTaskWithPhoto(fake, 10);
    await expect(fake.cloud.sync(false)).rejects.toMatchObject({ code: "storage" });
    expect(fake.cloud.getSnapshot()).toMatchObject({ sync: "error", error: "storage" });
  });

  it("backs up the attachments of the account's drafts as well", async () => {
    const store = memoryStore();
    const draft = { ...createTask({ title: "Draft" }), attachments: [photoEntry("d1", "t", 10)] };
    const fake = await signedInSync({
      attachments: store,
      syncPasses: [attachmentPass],
      draftTasksForAttachmentBackup: () => [draft],
    });
    fake.route((request) =>
      request.url.includes("/object/info/")
        ? { status: 200, body: { size: 10, content_type: "image/jpeg" } }
        : undefined,
    );
    await fake.cloud.sync(false);
    expect(fake.sent.map((request) => new URL(request.url).pathname)).toContain(
      `/storage/v1/object/info/vellacor-attachments/${USER_ID}/d1.jpg`,
    );
  });
});
