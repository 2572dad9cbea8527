// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from "vitest";
import { createTask } from "../tasks/taskRecord";
import type { Task } from "../tasks/taskTypes";
import { loadCloudAttachmentInventory } from "./cloudInventory";
import {
  bytes,
  fakeSpace,
  memoryStore,
  OWNER,
  photoEntry,
  USER,
  type FakeSpace,
  type MemoryStore,
} from "./testing/fakeSpace";

let space: FakeSpace;
let store: MemoryStore;

beforeEach(() => {
  space = fakeSpace();
  store = memoryStore();
});

const load = (tasks: Task[]) =>
  loadCloudAttachmentInventory({
    owner: OWNER,
    userId: USER,
    tasks,
    request: space.request,
    ensure: () => {},
    store,
  });

function put(name: string, size: number, type = "image/jpeg") {
  space.objects.set(`${USER}/${name}`, { bytes: bytes(size), type });
}

describe("the cloud inventory", () => {
  it("classifies every stored original and leaves the assistant's photos out", async () => {
    const voice = { ...photoEntry("memo", "t", 30), kind: "voice" as const, mimeType: "audio/ogg" };
    const done: Task = {
      ...createTask({ title: "  Call the vet  " }),
      isCompleted: true,
      attachments: [photoEntry("scan", "t", 6_000_000), voice],
    };
    store.files.set(`${OWNER}/${done.id}/scan`, { mimeType: "image/jpeg", bytes: bytes(10) });
    put("scan.jpg", 6_000_000);
    put("memo.ogg", 30, "audio/ogg");
    put(`wish_${"a".repeat(8)}.jpg`, 20);
    put(`diary_${"b".repeat(8)}.jpg`, 20);
    put("gone.png", 40, "image/png");
    put("assistant_0b8a3f8e-3c1d-4c5e-9a7f-2d6c8e4b1a90.jpg", 50);

    const inventory = await load([done]);

    const summary = inventory.items.map((item) => [
      item.objectPath.slice(USER.length + 1),
      item.kind,
      item.ownerTitle,
      item.taskCompleted,
      item.isLarge,
      item.hasLocalOriginal,
    ]);
    // In the backend's order.
    expect(summary).toEqual([
      ["scan.jpg", "task-photo", "Call the vet", true, true, true],
      ["memo.ogg", "task-voice", "Call the vet", true, false, false],
      ["wish_aaaaaaaa.jpg", "wishlist-photo", null, false, false, false],
      ["diary_bbbbbbbb.jpg", "diary-photo", null, false, false, false],
      ["gone.png", "orphan", null, false, false, false],
    ]);
    expect(inventory.orphans.map((item) => item.fileName)).toEqual(["gone.png"]);
    expect(inventory.activeItems).toHaveLength(4);
  });

  it("sums the listed objects when the backend gives no usage", async () => {
    space.usage = null;
    put("a.jpg", 100);
    put("b.jpg", 200);
    put("assistant_0b8a3f8e-3c1d-4c5e-9a7f-2d6c8e4b1a90.jpg", 50);
    const inventory = await load([]);
    expect(inventory.usage).toEqual({ usedBytes: 350, limitBytes: 524_288_000, objectCount: 3 });
    expect(inventory.items).toHaveLength(2);
  });

  it("fails when the list cannot be read, but not when the window cannot", async () => {
    const failing = (path: string) =>
      (async (request: string, options?: Parameters<typeof space.request>[1]) => {
        if (request.startsWith(path)) throw new Error("offline");
        return space.request(request, options);
      }) as typeof space.request;
    const base = { owner: OWNER, userId: USER, tasks: [], ensure: () => {}, store };
    await expect(
      loadCloudAttachmentInventory({
        ...base,
        request: failing("/rest/v1/rpc/list_attachment_cloud_objects"),
      }),
    ).rejects.toThrow("offline");
    const inventory = await loadCloudAttachmentInventory({
      ...base,
      request: failing("/rest/v1/account_sync_documents"),
    });
    expect(inventory.syncWindowDays).toBeNull();
  });
});
