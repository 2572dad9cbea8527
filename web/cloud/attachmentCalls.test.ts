// @vitest-environment jsdom
import { describe, expect, it, vi } from "vitest";
import type { CloudAttachmentItem } from "../attachments/cloudInventory";
import { memoryStore } from "../attachments/testing/fakeSpace";
import { DesktopCloudError } from "./cloudError";
import {
  fakeCloud,
  on,
  sessionReply,
  settle,
  USER_ID,
  OTHER_ID,
  type FakeCloud,
} from "./testing/fakeCloud";

async function signedIn(mainlandChina = false): Promise<FakeCloud & { syncs: unknown[] }> {
  const fake = fakeCloud({ mainlandChina: () => mainlandChina, attachments: memoryStore() });
  await fake.cloud.initialize();
  fake.route(
    on("POST", "/auth/v1/token?grant_type=password", () => ({
      status: 200,
      body: sessionReply(fake.clock.now),
    })),
  );
  await fake.cloud.login("ada@example.test", "correct horse");
  const syncs: unknown[] = [];
  fake.cloud.sync = vi.fn(async (forced?: boolean) => {
    syncs.push(forced);
  });
  fake.sent.length = 0;
  return Object.assign(fake, { syncs });
}

const paths = (fake: FakeCloud) =>
  fake.sent.map((request) => `${request.method} ${new URL(request.url).pathname}`);

function usageRoute(fake: FakeCloud, used: number, count = 1) {
  fake.route(
    on("POST", "/rest/v1/rpc/get_attachment_cloud_storage_usage", () => ({
      status: 200,
      body: [{ used_bytes: used, limit_bytes: 524_288_000, object_count: count }],
    })),
  );
}

function item(name: string, size: number, kind: CloudAttachmentItem["kind"] = "orphan") {
  return {
    objectPath: `${USER_ID}/${name}.jpg`,
    fileName: `${name}.jpg`,
    byteSize: size,
    mimeType: "image/jpeg",
    createdAt: null,
    kind,
    ownerTitle: null,
    taskCompleted: false,
    isLarge: false,
    hasLocalOriginal: false,
  } satisfies CloudAttachmentItem;
}

describe("signed links and account photos", () => {
  it.each([
    [false, "https://backend.test"],
    [true, "https://cn1.test"],
  ])(
    "makes a relative signed URL absolute on the chosen endpoint (China %s)",
    async (cn, origin) => {
      const fake = await signedIn(cn);
      const path = `${USER_ID}/diary_1.jpg`;
      fake.route(
        on("POST", `/storage/v1/object/sign/vellacor-attachments/${path}`, (request) => {
          expect(request.body).toEqual({ expiresIn: 604_800 });
          return {
            status: 200,
            body: { signedURL: `/object/sign/vellacor-attachments/${path}?token=t` },
          };
        }),
      );
      await expect(fake.cloud.signAccountAttachmentUrl(path)).resolves.toBe(
        `${origin}/storage/v1/object/sign/vellacor-attachments/${path}?token=t`,
      );
    },
  );

  it("answers an absolute signed URL as it is and fails format without one", async () => {
    const fake = await signedIn();
    let answer: unknown = { signedUrl: "https://cdn.test/a?token=t" };
    fake.route((request) =>
      request.url.includes("/object/sign/") ? { status: 200, body: answer } : undefined,
    );
    await expect(fake.cloud.signAccountAttachmentUrl(`${USER_ID}/wish_1.jpg`)).resolves.toBe(
      "https://cdn.test/a?token=t",
    );
    answer = {};
    await expect(fake.cloud.signAccountAttachmentUrl(`${USER_ID}/wish_1.jpg`)).rejects.toEqual(
      new DesktopCloudError("format"),
    );
  });

  it("stores and signs a path given with a leading slash without it", async () => {
    const fake = await signedIn();
    fake.route((request) =>
      request.url.includes("/object/sign/")
        ? { status: 200, body: { signedURL: "/object/sign/x?token=t" } }
        : request.method === "POST"
          ? { status: 200, body: { Key: "k" } }
          : undefined,
    );
    const photo = new Blob(["photo"], { type: "image/png" });
    await fake.cloud.uploadAccountAttachmentBlob(`/${USER_ID}/diary_1.jpg`, photo, "image/png");
    expect(paths(fake)).toEqual([
      `POST /storage/v1/object/vellacor-attachments/${USER_ID}/diary_1.jpg`,
      `POST /storage/v1/object/sign/vellacor-attachments/${USER_ID}/diary_1.jpg`,
    ]);
    expect(fake.sent[0].headers).toMatchObject({ "Content-Type": "image/png", "x-upsert": "true" });
    expect(fake.sent[0].body).toBe(photo);
  });

  it.each([
    ["a parent segment", `${USER_ID}/../${OTHER_ID}/a.jpg`],
    ["a query mark", `${USER_ID}/a.jpg?x=1`],
    ["a fragment mark", `${USER_ID}/a.jpg#x`],
    ["a backslash", `${USER_ID}\\a.jpg`],
    ["a control character", `${USER_ID}/a\u0001.jpg`],
    ["another user's folder", `${OTHER_ID}/a.jpg`],
  ])("refuses %s before sending anything", async (_, path) => {
    const fake = await signedIn();
    await expect(fake.cloud.signAccountAttachmentUrl(path)).rejects.toEqual(
      new DesktopCloudError("invalid"),
    );
    await expect(
      fake.cloud.uploadAccountAttachmentBlob(path, new Blob(["x"]), "image/jpeg"),
    ).rejects.toEqual(new DesktopCloudError("invalid"));
    expect(fake.sent).toEqual([]);
  });

  it("fails auth when nobody is signed in", async () => {
    const fake = fakeCloud();
    await fake.cloud.initialize();
    await expect(fake.cloud.signAccountAttachmentUrl(`${USER_ID}/a.jpg`)).rejects.toEqual(
      new DesktopCloudError("auth"),
    );
  });
});

describe("deleting cloud backups", () => {
  it("starts no sync run when nothing was deleted", async () => {
    const fake = await signedIn();
    usageRoute(fake, 0, 0);
    const result = await fake.cloud.deleteCloudAttachmentBackups([]);
    expect(result.deletedCount).toBe(0);
    expect(fake.syncs).toEqual([]);
  });

  it("publishes the new usage but starts no run while the space stays full", async () => {
    const fake = await signedIn();
    usageRoute(fake, 524_288_000, 5);
    fake.route((request) => (request.method === "DELETE" ? { status: 200, body: {} } : undefined));
    const result = await fake.cloud.deleteCloudAttachmentBackups([item("a", 10)]);
    expect(result).toMatchObject({ deletedCount: 1, freedBytes: 10 });
    expect(fake.cloud.getSnapshot()).toMatchObject({
      attachmentQuotaExceeded: true,
      attachmentQuotaUsage: { usedBytes: 524_288_000, objectCount: 5 },
    });
    expect(fake.syncs).toEqual([]);
  });

  it("counts an object already gone as deleted and starts a forced run when space is free", async () => {
    const fake = await signedIn();
    usageRoute(fake, 100);
    fake.route((request) =>
      request.method === "DELETE"
        ? {
            status: 404,
            body: { statusCode: "404", error: "not_found", message: "Object not found" },
          }
        : request.url.includes("exclusions")
          ? { status: 201 }
          : undefined,
    );
    const result = await fake.cloud.deleteCloudAttachmentBackups([
      item("a", 10, "task-photo"),
      item("a", 10, "task-photo"),
    ]);
    await settle();
    expect(result.deletedCount).toBe(1);
    expect(fake.syncs).toEqual([true]);
    expect(paths(fake)[0]).toBe("POST /rest/v1/user_attachment_cloud_exclusions");
    expect(fake.sent[0].body).toEqual([{ user_id: USER_ID, object_path: `${USER_ID}/a.jpg` }]);
    expect(fake.cloud.getSnapshot().attachmentQuotaExceeded).toBe(false);
  });

  it("deletes nothing when the exclusions cannot be recorded", async () => {
    const fake = await signedIn();
    fake.route((request) =>
      request.url.includes("exclusions") ? { status: 500, body: {} } : undefined,
    );
    await expect(
      fake.cloud.deleteCloudAttachmentBackups([item("a", 10, "task-voice")]),
    ).rejects.toMatchObject({ code: "server" });
    expect(fake.sent.some((request) => request.method === "DELETE")).toBe(false);
  });
});

describe("the inventory and the window", () => {
  it("publishes the quota of the inventory", async () => {
    const fake = await signedIn();
    usageRoute(fake, 10, 20_000);
    fake.route(
      on("POST", "/rest/v1/rpc/list_attachment_cloud_objects", () => ({ status: 200, body: [] })),
    );
    fake.route((request) =>
      request.url.includes("account_sync_documents") ? { status: 200, body: [] } : undefined,
    );
    const inventory = await fake.cloud.fetchCloudAttachmentInventory();
    expect(inventory.usage.objectCount).toBe(20_000);
    expect(fake.cloud.getSnapshot().attachmentQuotaExceeded).toBe(true);
  });

  it("stores the window with the next revision and starts a forced run", async () => {
    const fake = await signedIn();
    fake.route((request) =>
      request.url.includes("account_sync_documents")
        ? request.method === "GET"
          ? { status: 200, body: [{ revision: 4 }] }
          : { status: 201 }
        : undefined,
    );
    await expect(fake.cloud.saveAttachmentSyncWindow("365")).resolves.toBe(365);
    const write = fake.sent.at(-1)!;
    expect(write.headers.Prefer).toBe("resolution=merge-duplicates,return=minimal");
    expect(write.body).toEqual([
      expect.objectContaining({
        collection: "preferences",
        record_key: "attachmentCloudSyncWindow",
        payload: { days: 365 },
        revision: 5,
        deleted_at: null,
      }),
    ]);
    expect(fake.syncs).toEqual([true]);
  });
});
