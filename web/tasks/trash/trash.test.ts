import { describe, expect, it, vi } from "vitest";
import {
  createLocalAttachmentStore,
  desktopAttachmentPath,
} from "../../attachments/localAttachmentStore";
import { createTask } from "../taskRecord";
import type { Task } from "../taskTypes";
import { createAccount } from "../workspace";
import type { Account } from "../workspaceTypes";
import {
  applyUndo,
  deleteToTrash,
  purgeTrashItem,
  restoreTrashSnapshot,
  restoredCopy,
  tasksBefore,
  trashItems,
  trashSnapshots,
  undoReplacements,
  type UndoRecord,
} from "./trash";

const NOW = new Date("2025-03-17T12:00:00.000Z");

const accountWith = (...tasks: Task[]): Account => ({ ...createAccount(), tasks });

const weekly = () =>
  createTask({
    id: "weekly",
    title: "Weekly",
    startTime: "2025-03-03T10:00:00",
    recurrenceRule: {
      version: 1,
      dtstart: "2025-03-03T10:00:00",
      rules: [{ frequency: "weekly", interval: 1 }],
    },
  });

function deletion(account: Account, targets: Task[], scope?: "single" | "all", day?: string) {
  const before = tasksBefore(account, targets);
  const after = deleteToTrash(account, targets, scope, day, NOW);
  const record: UndoRecord = {
    owner: "guest",
    before,
    after: after.tasks,
    deletedIds: targets.map((task) => task.id),
    notice: "Deleted. You can undo.",
  };
  return { after, record };
}

describe("deleting to the trash", () => {
  it("keeps the 100 newest snapshots: the 101st deletion drops the oldest", () => {
    const tasks = Array.from({ length: 101 }, (_, index) =>
      createTask({ id: `t${index}`, title: `Task ${index}` }),
    );
    let account = accountWith(...tasks);
    vi.useFakeTimers();
    try {
      for (const [index, task] of tasks.entries()) {
        vi.setSystemTime(NOW.getTime() + index * 1000);
        account = deleteToTrash(account, [task], undefined, undefined, new Date());
      }
    } finally {
      vi.useRealTimers();
    }
    const snapshots = trashSnapshots(account);
    expect(Object.keys(snapshots)).toHaveLength(100);
    expect(snapshots.t0).toBeUndefined();
    expect(snapshots.t100.task.title).toBe("Task 100");
    expect(trashItems(account)).toHaveLength(101);
  });

  it("snapshots the whole task as it was, with the tombstone's time", () => {
    const task = createTask({ id: "a", title: "Pay rent", note: "before the 5th" });
    const { after } = deletion(accountWith(task), [task]);
    const snapshot = trashSnapshots(after).a;
    expect(snapshot).toEqual({ id: "a", title: "Pay rent", deletedAt: after.deleted.a, task });
    expect(trashItems(after)).toEqual([{ id: "a", title: "Pay rent", deletedAt: after.deleted.a }]);
  });

  it("adds no snapshot for one occurrence of a series", () => {
    const { after } = deletion(accountWith(weekly()), [weekly()], "single", "2025-03-17");
    expect(trashSnapshots(after)).toEqual({});
    expect(after.deleted).toEqual({});
  });

  it("names a tombstone without a snapshot by its id", () => {
    const account = { ...createAccount(), deleted: { old: "2025-01-01T00:00:00.000Z" } };
    expect(trashItems(account)).toEqual([
      { id: "old", title: "old", deletedAt: "2025-01-01T00:00:00.000Z" },
    ]);
  });
});

describe("undo of a deletion", () => {
  const copyAs = async (_source: Task, target: Task) => target;

  it("brings a deleted task back under a new id, leaving no trash row it cannot restore", async () => {
    const task = createTask({ id: "a", title: "Pay rent" });
    const { after, record } = deletion(accountWith(task), [task]);
    const replacements = await undoReplacements(after, record, NOW, copyAs);
    const restored = applyUndo(after, record, replacements);
    expect(restored.tasks).toHaveLength(1);
    expect(restored.tasks[0].id).not.toBe("a");
    expect(restored.tasks[0].title).toBe("Pay rent");
    const snapshots = trashSnapshots(restored);
    for (const item of trashItems(restored)) {
      expect(snapshots[item.id]?.task, item.id).toBeDefined();
      expect(item.title).not.toBe(item.id);
    }
  });

  it("puts back a cancelled occurrence under the same id", async () => {
    const series = weekly();
    const { after, record } = deletion(accountWith(series), [series], "single", "2025-03-17");
    const replacements = await undoReplacements(after, record, NOW, copyAs);
    const restored = applyUndo(after, record, replacements);
    expect(restored.tasks.map((task) => task.id)).toEqual(["weekly"]);
    expect(restored.tasks[0].recurrenceState).toEqual(series.recurrenceState);
  });

  it("never overwrites a change made after the deletion", async () => {
    const series = weekly();
    const { after, record } = deletion(accountWith(series), [series], "single", "2025-03-17");
    const changed = {
      ...after,
      tasks: [{ ...after.tasks[0], title: "Renamed", updatedAt: "2099-01-01T00:00:00.000Z" }],
    };
    const replacements = await undoReplacements(changed, record, NOW, copyAs);
    expect(applyUndo(changed, record, replacements).tasks[0].title).toBe("Renamed");
  });
});

describe("trash restore and purge", () => {
  it("restores a task with its attachment under the new id; the tombstone stays", async () => {
    const files = new Map<string, { bytes: Uint8Array; mimeType: string }>();
    const attachments = createLocalAttachmentStore({
      async saveAttachment(owner, taskId, id, mimeType, bytes) {
        files.set(`${owner}/${taskId}/${id}`, { bytes, mimeType });
        return { ownerId: owner, taskId, id, mimeType, byteSize: bytes.length } as never;
      },
      async readAttachment(owner, taskId, id) {
        const file = files.get(`${owner}/${taskId}/${id}`);
        if (!file) throw new Error("missing");
        return file as never;
      },
      async removeAttachment() {},
      async purgeAttachmentOwner() {},
    });
    files.set("guest/a/p1", { bytes: new Uint8Array([1, 2, 3]), mimeType: "image/png" });
    const task = createTask({
      id: "a",
      title: "Receipt",
      attachments: [
        {
          id: "p1",
          kind: "photo",
          relativePath: desktopAttachmentPath("guest", "a", "p1"),
          fileName: "r.png",
          mimeType: "image/png",
          byteSize: 3,
          createdAt: NOW.toISOString(),
        },
      ],
    });
    const { after } = deletion(accountWith(task), [task]);
    const snapshot = trashSnapshots(after).a;
    const copy = await attachments.cloneTaskAttachments(
      "guest",
      snapshot.task,
      restoredCopy(snapshot.task, NOW),
    );
    const restored = restoreTrashSnapshot(after, "a", copy);
    const back = restored.tasks[0];
    expect(back.id).not.toBe("a");
    expect(back.attachments?.[0].relativePath).toBe(desktopAttachmentPath("guest", back.id, "p1"));
    const blob = await attachments.readLocalAttachment("guest", back.id, "p1");
    expect([...new Uint8Array(await blob.arrayBuffer())]).toEqual([1, 2, 3]);
    expect(trashSnapshots(restored)).toEqual({});
    expect(restored.deleted.a).toBeDefined();
  });

  it("purges both the tombstone and the snapshot", () => {
    const task = createTask({ id: "a", title: "Gone" });
    const { after } = deletion(accountWith(task), [task]);
    const purged = purgeTrashItem(after, "a");
    expect(purged.deleted).toEqual({});
    expect(trashSnapshots(purged)).toEqual({});
    expect(trashItems(purged)).toEqual([]);
  });
});
