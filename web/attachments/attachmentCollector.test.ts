import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { StoredAttachment } from "../shell/bridge/attachments";
import { createWorkspaceStore, type WorkspaceStore } from "../tasks/store/workspaceStore";
import { createTask } from "../tasks/taskRecord";
import type { Task, TaskAttachment } from "../tasks/taskTypes";
import { createAccount, createWorkspace } from "../tasks/workspace";
import type { Account, Workspace } from "../tasks/workspaceTypes";
import {
  ATTACHMENT_GC_FIRST_RUN_MS,
  ATTACHMENT_GC_INTERVAL_MS,
  collectAttachmentGarbage,
  startAttachmentCollector,
  type CollectorOptions,
} from "./attachmentCollector";
import type { GcJournal, JournalStorage } from "./collectorJournal";
import { desktopAttachmentPath } from "./localAttachmentStore";
import { pinnedTaskLists } from "./pinnedTasks";
import { collectorKey } from "./referenceSet";

const HOUR = 3_600_000;
const DAY = 24 * HOUR;
const START = Date.UTC(2026, 0, 1);

function entry(taskId: string, id: string): TaskAttachment {
  return {
    id,
    kind: "photo",
    relativePath: desktopAttachmentPath("o", taskId, id),
    fileName: `${id}.png`,
    mimeType: "image/png",
    byteSize: 10,
    createdAt: "2026-01-01T00:00:00.000Z",
  };
}

function taskWith(id: string, attachments: TaskAttachment[] = []): Task {
  return { ...createTask({ title: id }), id, attachments };
}

function workspaceOf(account: Partial<Account>, gc?: object): Workspace {
  const base = createWorkspace("en");
  const owned: Account = {
    ...createAccount(),
    ...account,
    ...(gc ? { cloudPreferences: { attachmentGcConfig: gc } } : {}),
  };
  return { ...base, owner: "o", accounts: { o: owned } };
}

function memoryJournal(): JournalStorage & { value: GcJournal } {
  const journal = {
    value: {} as GcJournal,
    read: () => structuredClone(journal.value),
    write: (next: GcJournal) => {
      journal.value = structuredClone(next);
    },
  };
  return journal;
}

// The store's originals: a listing and a removal over one in-memory folder.
function originals(files: StoredAttachment[]) {
  const folder = [...files];
  return {
    folder,
    list: vi.fn(async () => [...folder]),
    remove: vi.fn(async (_owner: string, taskId: string, id: string) => {
      const at = folder.findIndex((file) => file.taskId === taskId && file.id === id);
      if (at >= 0) folder.splice(at, 1);
    }),
  };
}

const idle = { attachmentGeneration: () => 0, isAttachmentOwnerBusy: () => false };

let clock: number;
let journal: ReturnType<typeof memoryJournal>;
const warn = vi.fn();

beforeEach(() => {
  clock = START;
  journal = memoryJournal();
  warn.mockClear();
});

afterEach(() => {
  pinnedTaskLists.clear();
  vi.useRealTimers();
});

function options(files: ReturnType<typeof originals>, extra: CollectorOptions = {}) {
  return {
    list: files.list,
    remove: files.remove,
    journal,
    now: () => clock,
    warn,
    attachments: idle,
    ...extra,
  } satisfies CollectorOptions;
}

const storeOf = (workspace: Workspace, write = async () => {}) =>
  createWorkspaceStore(workspace, write);

describe("one collection run", () => {
  it("removes an unreferenced original only once it has been unreferenced for the retention period", async () => {
    const files = originals([
      { taskId: "gone", id: "a", size: 10 },
      { taskId: "kept", id: "b", size: 5 },
    ]);
    const store = storeOf(
      workspaceOf({ tasks: [taskWith("kept", [entry("kept", "b")])] }, { retentionDays: 7 }),
    );
    const first = await collectAttachmentGarbage(store, options(files));
    expect(first).toEqual({
      scanned: 2,
      totalBytes: 15,
      overCap: false,
      orphans: 1,
      removed: 0,
      failed: 0,
    });
    expect(journal.value.o).toEqual({
      lastRunAt: START,
      overCap: false,
      orphans: { [collectorKey("o", "gone", "a")]: START },
    });

    clock = START + 7 * DAY - 1;
    expect((await collectAttachmentGarbage(store, options(files))).removed).toBe(0);
    clock = START + 7 * DAY;
    expect((await collectAttachmentGarbage(store, options(files))).removed).toBe(1);
    expect(files.folder.map((file) => file.id)).toEqual(["b"]);
    expect((journal.value.o as { orphans: object }).orphans).toEqual({});
  });

  it("over 200 MiB of originals removes what has been unreferenced for an hour", async () => {
    const MIB = 1_048_576;
    const files = originals([
      { taskId: "gone", id: "a", size: 150 * MIB },
      { taskId: "kept", id: "b", size: 100 * MIB },
    ]);
    const store = storeOf(
      workspaceOf({ tasks: [taskWith("kept", [entry("kept", "b")])] }, { retentionDays: 30 }),
    );
    expect((await collectAttachmentGarbage(store, options(files))).removed).toBe(0);
    clock = START + HOUR - 1;
    expect((await collectAttachmentGarbage(store, options(files))).removed).toBe(0);
    clock = START + HOUR;
    const summary = await collectAttachmentGarbage(store, options(files));
    expect(summary).toMatchObject({ removed: 1, overCap: false });
    expect(files.folder.map((file) => file.id)).toEqual(["b"]);
  });

  it("uses the 30-day default retention and deletes nothing when the run only observes", async () => {
    const files = originals([{ taskId: "gone", id: "a", size: 1 }]);
    const store = storeOf(workspaceOf({}));
    await collectAttachmentGarbage(store, options(files));
    clock = START + 400 * DAY;
    const observed = await collectAttachmentGarbage(store, options(files, { removeDue: false }));
    expect(observed).toMatchObject({ orphans: 1, removed: 0 });
    clock = START + 29 * DAY;
    expect((await collectAttachmentGarbage(store, options(files))).removed).toBe(0);
    clock = START + 30 * DAY;
    expect((await collectAttachmentGarbage(store, options(files))).removed).toBe(1);
  });

  it("keeps the diary and wish photos kept on this computer and collects those removed", async () => {
    const photo = (folder: string, id: string) => ({
      id,
      fileName: `${id}.jpg`,
      mimeType: "image/jpeg",
      localUri: desktopAttachmentPath("o", folder, id),
    });
    const account = {
      diaryJournal: {
        entries: {
          "2026-01-02": { dateKey: "2026-01-02", text: "", photos: [photo("diary-photos", "d1")] },
        },
      },
      cloudPreferences: {
        wishlist: [{ id: "w", title: "Kyoto", photos: [photo("wish-photos", "w1")] }],
        attachmentGcConfig: { retentionDays: 7 },
      },
    } as Partial<Account>;
    const files = originals([
      { taskId: "diary-photos", id: "d1", size: 1 },
      { taskId: "wish-photos", id: "w1", size: 1 },
      { taskId: "diary-photos", id: "removed", size: 1 },
    ]);
    const store = storeOf(workspaceOf(account));
    await collectAttachmentGarbage(store, options(files));
    clock += 8 * DAY;
    expect((await collectAttachmentGarbage(store, options(files))).removed).toBe(1);
    expect(files.folder.map((file) => file.id)).toEqual(["d1", "w1"]);
  });

  it("keeps what the workspace, its drafts or an open view still refers to", async () => {
    const series: Task = {
      ...taskWith("s"),
      recurrenceState: {
        exceptions: { "2026-01-05": { task: { attachments: [entry("s", "ex")] } } },
        revisions: [{ from: "2026-02-01", task: { attachments: [entry("s", "rev")] } }],
      },
    };
    const account: Partial<Account> = {
      tasks: [
        series,
        taskWith("moved", [{ ...entry("x", "elsewhere"), relativePath: "$account/p/elsewhere" }]),
      ],
      taskDrafts: {
        add: {
          task: taskWith("d", [entry("d", "draft")]),
          candidates: [taskWith("c", [entry("c", "cand")])],
        },
      },
      taskDraftSync: {
        phone: {
          k: { attachments: [{ ...entry("p", "phone"), relativePath: "$account/p/phone" }] },
        },
      },
      deleted: { tomb: "2026-01-01T00:00:00.000Z" },
    };
    const files = originals(
      ["ex", "rev", "draft", "cand", "elsewhere", "phone", "pinned"]
        .map((id) => ({
          taskId: {
            ex: "s",
            rev: "s",
            draft: "d",
            cand: "c",
            elsewhere: "moved",
            phone: "p",
            pinned: "open",
          }[id]!,
          id,
          size: 1,
        }))
        .concat([
          // Its id is referenced, but its task (series "tomb") was deleted.
          { taskId: "tomb::2026-01-03", id: "elsewhere", size: 1 },
        ]),
    );
    pinnedTaskLists.add([taskWith("open", [entry("open", "pinned")])]);
    const store = storeOf(workspaceOf(account, { retentionDays: 7 }));
    await collectAttachmentGarbage(store, options(files));
    clock += 8 * DAY;
    const summary = await collectAttachmentGarbage(store, options(files));
    expect(summary).toMatchObject({ orphans: 1, removed: 1 });
    expect(files.remove).toHaveBeenCalledWith("o", "tomb::2026-01-03", "elsewhere");
  });

  it("resets a first-seen time in the future to the run's time", async () => {
    const files = originals([{ taskId: "t", id: "a", size: 1 }]);
    const key = collectorKey("o", "t", "a");
    journal.value = { o: { lastRunAt: START + DAY, orphans: { [key]: START + DAY } } };
    const store = storeOf(workspaceOf({}, { retentionDays: 7 }));
    await collectAttachmentGarbage(store, options(files));
    expect((journal.value.o as { orphans: Record<string, number> }).orphans[key]).toBe(START);
  });
});

describe("a run that must not delete", () => {
  async function dueStore(write: () => Promise<void> = async () => {}) {
    const files = originals([
      { taskId: "t", id: "a", size: 1 },
      { taskId: "t", id: "b", size: 1 },
    ]);
    const store = storeOf(workspaceOf({}, { retentionDays: 7 }), write);
    await collectAttachmentGarbage(store, options(files));
    clock += 7 * DAY;
    return { files, store };
  }

  it("records the orphans and removes nothing when the workspace cannot be saved", async () => {
    let fail = false;
    const { files, store } = await dueStore(async () => {
      if (fail) throw new Error("disk full");
    });
    fail = true;
    store.update((document) => ({
      ...document,
      timer: null,
      settings: { ...document.settings, alwaysOnTop: true },
    }));
    const summary = await collectAttachmentGarbage(store, options(files));
    expect(summary).toMatchObject({ orphans: 2, removed: 0, stopped: "unsaved" });
    expect(files.remove).not.toHaveBeenCalled();
    expect(warn).toHaveBeenCalledWith("workspace not saved; skipped removal");
    expect(Object.keys((journal.value.o as { orphans: object }).orphans)).toHaveLength(2);
  });

  it("stops deleting as soon as the store holds an unsaved change", async () => {
    let release = () => {};
    let hold = false;
    const { files, store } = await dueStore(() =>
      hold ? new Promise<void>((resolve) => (release = resolve)) : Promise.resolve(),
    );
    files.remove.mockImplementationOnce(async () => {
      hold = true;
      store.update((document) => ({
        ...document,
        settings: { ...document.settings, alwaysOnTop: true },
      }));
    });
    const summary = await collectAttachmentGarbage(store, options(files));
    expect(summary).toMatchObject({ removed: 1, stopped: "unsaved" });
    expect(files.remove).toHaveBeenCalledTimes(1);
    release();
  });

  it("keeps an original that became referenced again while the run waited", async () => {
    const { files, store } = await dueStore();
    files.remove.mockImplementationOnce(async (_o, taskId, id) => {
      files.folder.splice(
        files.folder.findIndex((file) => file.id === id && file.taskId === taskId),
        1,
      );
      pinnedTaskLists.add([taskWith("t", [entry("t", "b")])]);
    });
    const summary = await collectAttachmentGarbage(store, options(files));
    expect(summary).toMatchObject({ orphans: 1, removed: 1 });
    expect(files.folder.map((file) => file.id)).toEqual(["b"]);
  });

  it.each([
    ["being purged before the listing", true],
    ["purged while the listing ran", false],
  ])("answers owner-busy and deletes nothing when the owner is %s", async (_, before) => {
    const { files, store } = await dueStore();
    let generation = 0;
    const attachments = {
      attachmentGeneration: () => generation,
      isAttachmentOwnerBusy: () => before,
    };
    files.list.mockClear();
    files.list.mockImplementationOnce(async () => {
      generation = 1;
      return [...files.folder];
    });
    const stored = structuredClone(journal.value);
    const summary = await collectAttachmentGarbage(store, options(files, { attachments }));
    expect(summary.stopped).toBe("owner-busy");
    expect(files.list).toHaveBeenCalledTimes(before ? 0 : 1);
    expect(files.remove).not.toHaveBeenCalled();
    expect(journal.value).toEqual(stored);
  });

  it("leaves the journal as it was when the listing fails", async () => {
    const { files, store } = await dueStore();
    const before = structuredClone(journal.value);
    files.list.mockRejectedValueOnce(new Error("Attachment folder could not be read."));
    expect((await collectAttachmentGarbage(store, options(files))).stopped).toBe("list-failed");
    expect(journal.value).toEqual(before);
    expect(warn).toHaveBeenCalledWith("listing failed");
  });

  it("counts a failed removal and keeps its first-seen time for a later run", async () => {
    const { files, store } = await dueStore();
    files.remove.mockRejectedValueOnce(new Error("Attachment could not be removed."));
    const summary = await collectAttachmentGarbage(store, options(files));
    expect(summary).toMatchObject({ removed: 1, failed: 1 });
    expect((journal.value.o as { orphans: Record<string, number> }).orphans).toEqual({
      [collectorKey("o", "t", "a")]: START,
    });
  });
});

describe("the schedule", () => {
  let store: WorkspaceStore;
  let files: ReturnType<typeof originals>;
  let stop: () => void;

  function start(gc?: object) {
    vi.useFakeTimers({ now: START });
    files = originals([{ taskId: "gone", id: "a", size: 1 }]);
    store = storeOf(workspaceOf({}, gc));
    stop = startAttachmentCollector(store, { ...options(files), now: () => Date.now() });
  }

  afterEach(() => stop());

  it("never deletes while automatic clean-up is off, though it notes the orphans", async () => {
    start({ autoEnabled: false, retentionDays: 7 });
    await vi.advanceTimersByTimeAsync(ATTACHMENT_GC_FIRST_RUN_MS);
    expect(files.list).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(60 * DAY);
    expect(files.remove).not.toHaveBeenCalled();
    expect(files.list.mock.calls.length).toBeGreaterThan(50);
    expect((journal.value.o as { orphans: object }).orphans).toEqual({
      [collectorKey("o", "gone", "a")]: START + ATTACHMENT_GC_FIRST_RUN_MS,
    });
  });

  it("runs daily and removes at the first run past the retention period when it is on", async () => {
    start({ autoEnabled: true, retentionDays: 7 });
    await vi.advanceTimersByTimeAsync(ATTACHMENT_GC_FIRST_RUN_MS + ATTACHMENT_GC_INTERVAL_MS * 23);
    expect(files.list).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(ATTACHMENT_GC_INTERVAL_MS);
    expect(files.list).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(6 * DAY - 2 * HOUR);
    expect(files.remove).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(2 * HOUR);
    expect(files.remove).toHaveBeenCalledTimes(1);
    expect(Date.now() - (START + ATTACHMENT_GC_FIRST_RUN_MS)).toBe(7 * DAY);
  });

  it("runs again at once when the clock went back, and hourly while over the cap", async () => {
    start({ autoEnabled: true });
    journal.value = { o: { lastRunAt: START + DAY, overCap: false, orphans: {} } };
    await vi.advanceTimersByTimeAsync(ATTACHMENT_GC_FIRST_RUN_MS);
    expect(files.list).toHaveBeenCalledTimes(1);
    journal.value = { o: { lastRunAt: Date.now(), overCap: true, orphans: {} } };
    await vi.advanceTimersByTimeAsync(ATTACHMENT_GC_INTERVAL_MS);
    expect(files.list).toHaveBeenCalledTimes(2);
  });

  it("does nothing after the stop function was called", async () => {
    start({ autoEnabled: true });
    stop();
    await vi.advanceTimersByTimeAsync(2 * DAY);
    expect(files.list).not.toHaveBeenCalled();
  });
});
