import { beforeAll, describe, expect, it } from "vitest";
import { DesktopCloudError } from "../../cloud/cloudError";
import { simplifiedPhrases } from "../../shell/localisation/simplified";
import { createTask } from "../../tasks/taskRecord";
import type { Task } from "../../tasks/taskTypes";
import type { Account, AssistantPermissions } from "../../tasks/workspaceTypes";
import type { Chat, ChatMessage } from "../../tasks/chatTypes";
import { applyTaskActions } from "./applyTaskActions";
import {
  editableAddProposal,
  latestProposal,
  setReviewStatus,
  stageTaskActions,
  type ProposedTaskAction,
} from "./proposals";
import { reviewWarnings, taskTimeSpan } from "./reviewWarnings";
import { undoneTasks, type UndoRecord } from "./undoTaskActions";

const ALL: AssistantPermissions = {
  add: true,
  edit: true,
  complete: true,
  delete: true,
  confirm: true,
};

const account = (tasks: Task[], chats: Chat[] = []): Account => ({
  tasks,
  deleted: {},
  chats,
  moodEntries: [],
});

const code = (run: () => unknown) => {
  try {
    run();
  } catch (error) {
    return error instanceof DesktopCloudError ? error.code : String(error);
  }
  return "none";
};

const oneOff = createTask({ id: "one-off", title: "Buy milk" });
const daily = createTask({
  id: "daily",
  title: "Stretch",
  startTime: "2026-12-01T07:00",
  recurrenceFrequency: "daily",
});
const proposal = (members: Partial<ProposedTaskAction>): ProposedTaskAction => ({
  type: "complete",
  id: crypto.randomUUID(),
  taskId: oneOff.id,
  reviewStatus: "proposed",
  ...members,
});

describe("stageTaskActions", () => {
  it("imports additions under a new id and names the targets of the others", () => {
    const sent = new Date(2026, 11, 16, 9, 30);
    const [add, complete, edit] = stageTaskActions(
      [
        { type: "add", task: { title: "Call the dentist", startTime: "2026-12-17T10:00" } },
        { type: "complete", taskId: daily.id },
        { type: "edit", taskId: "gone", task: { title: "x" } },
      ],
      [oneOff, daily],
      sent,
    );
    expect(add).toMatchObject({ type: "add", title: "Call the dentist", reviewStatus: "proposed" });
    expect(add.taskId).toBe(add.id);
    expect((add.task as Task).id).toBe(add.id);
    expect(complete).toMatchObject({ title: "Stretch", occurrenceDay: "2026-12-16" });
    expect(complete.id).not.toBe(daily.id);
    expect(edit.title).toBeUndefined();
  });
});

describe("latestProposal", () => {
  const message = (id: string, statuses: ProposedTaskAction["reviewStatus"][]): ChatMessage => ({
    id,
    role: "assistant",
    content: "",
    createdAt: "2026-12-16T00:00:00Z",
    taskActions: [
      ...statuses.map((reviewStatus) => proposal({ reviewStatus })),
      { type: "note", text: "not a review action" },
    ],
  });
  const chat = (...messages: ChatMessage[]): Chat => ({
    id: "c",
    title: "",
    messages,
    updatedAt: "",
  });

  it.each<[string, Chat, string | undefined, number]>([
    [
      "the newest message with proposals",
      chat(message("a", ["proposed"]), message("b", ["proposed", "proposed"])),
      "b",
      2,
    ],
    [
      "an older one once the newer are resolved",
      chat(message("a", ["proposed"]), message("b", ["done", "dismissed"])),
      "a",
      1,
    ],
    ["nothing when all are resolved", chat(message("a", ["undone"])), undefined, 0],
  ])("offers %s", (_name, value, id, count) => {
    const pending = latestProposal(value);
    expect(pending?.message.id).toBe(id);
    expect(pending?.items.length ?? 0).toBe(count);
  });
});

describe("editableAddProposal", () => {
  const [staged] = stageTaskActions([{ type: "add", task: { title: "Read" } }], [], new Date());

  it("shows a staged addition with its id and times", () => {
    const task = editableAddProposal(staged)!;
    expect(task).toMatchObject({ id: staged.id, title: "Read" });
    expect(task.createdAt).toBe((staged.task as Task).createdAt);
  });

  it.each<[string, Partial<ProposedTaskAction>]>([
    [
      "an id that is not a UUID",
      { id: "task-1", task: { ...(staged.task as Task), id: "task-1" } },
    ],
    ["a task under another id", { task: { ...(staged.task as Task), id: crypto.randomUUID() } }],
    ["a task that fails validation", { task: { ...(staged.task as Task), title: 42 } }],
  ])("hides %s", (_name, members) => {
    expect(editableAddProposal({ ...staged, ...members })).toBeUndefined();
  });
});

describe("setReviewStatus", () => {
  const first = proposal({});
  const second = proposal({ type: "delete" });
  const stored = account(
    [oneOff],
    [
      {
        id: "chat",
        title: "",
        updatedAt: "2026-01-01T00:00:00Z",
        messages: [
          {
            id: "m",
            role: "assistant",
            content: "",
            createdAt: "",
            taskActions: [first, second],
          },
        ],
      },
    ],
  );
  const actions = (next: Account) => next.chats[0].messages[0].taskActions as ProposedTaskAction[];

  it("marks the given proposals and keeps the others", () => {
    const next = setReviewStatus(stored, "chat", "m", [first], () => "done");
    expect(actions(next).map((entry) => entry.reviewStatus)).toEqual(["done", "proposed"]);
    expect(next.chats[0].updatedAt).not.toBe("2026-01-01T00:00:00Z");
  });

  it("takes a synchronised copy whose members come in another order as the same proposal", () => {
    const reordered = Object.fromEntries(Object.entries(first).reverse()) as ProposedTaskAction;
    const next = setReviewStatus(stored, "chat", "m", [reordered], () => "done");
    expect(actions(next).map((entry) => entry.reviewStatus)).toEqual(["done", "proposed"]);
    expect(
      code(() =>
        setReviewStatus(stored, "chat", "m", [{ ...reordered, title: "x" }], () => "done"),
      ),
    ).toBe("conflict");
  });

  it("stores an edited task with its title", () => {
    const edited = createTask({ id: first.id, title: "Edited" });
    const next = setReviewStatus(
      stored,
      "chat",
      "m",
      [first],
      () => "done",
      new Map([[first.id, edited]]),
    );
    expect(actions(next)[0]).toMatchObject({ title: "Edited", task: { title: "Edited" } });
  });

  it.each<[string, () => unknown]>([
    [
      "a proposal changed since it was shown",
      () => setReviewStatus(stored, "chat", "m", [{ ...first, title: "x" }], () => "done"),
    ],
    [
      "a proposal resolved elsewhere",
      () =>
        setReviewStatus(
          setReviewStatus(stored, "chat", "m", [first], () => "done"),
          "chat",
          "m",
          [first],
          () => "done",
        ),
    ],
    [
      "a proposal that is not stored",
      () => setReviewStatus(stored, "chat", "m", [proposal({})], () => "done"),
    ],
    [
      "the same proposal twice",
      () => setReviewStatus(stored, "chat", "m", [first, first], () => "done"),
    ],
    ["no proposals", () => setReviewStatus(stored, "chat", "m", [], () => "done")],
    ["an unknown message", () => setReviewStatus(stored, "chat", "other", [first], () => "done")],
  ])("refuses %s as a conflict", (_name, run) => {
    expect(code(run)).toBe("conflict");
  });
});

describe("applyTaskActions", () => {
  const shared = createTask({ id: "shared", title: "Shared", assignmentId: "a1" });
  const archived = createTask({ id: "archived", title: "Old", archivedAt: "2026-01-01T00:00:00Z" });
  const parcel = createTask({
    id: "parcel",
    title: "Parcel",
    structure: { parcel: { codes: ["SF1"] } } as Task["structure"],
  });
  const base = account([oneOff, daily, shared, archived, parcel]);

  it.each<[string, Partial<ProposedTaskAction>, AssistantPermissions, string]>([
    ["a type not permitted", { type: "delete" }, { ...ALL, delete: false }, "consent"],
    ["a missing target", { taskId: "gone" }, ALL, "invalid"],
    ["a shared target", { taskId: "shared" }, ALL, "invalid"],
    ["an archived target", { taskId: "archived" }, ALL, "invalid"],
    ["a parcel", { taskId: "parcel" }, ALL, "invalid"],
    [
      "an edit of a series",
      { type: "edit", taskId: "daily", task: { title: "x" } },
      ALL,
      "invalid",
    ],
    ["a deletion of a series", { type: "delete", taskId: "daily" }, ALL, "invalid"],
    ["completing a series without a day", { taskId: "daily" }, ALL, "conflict"],
    [
      "completing a series on a day it does not occur",
      { taskId: "daily", occurrenceDay: "2026-11-01" },
      ALL,
      "conflict",
    ],
    ["a day on a one-off task", { occurrenceDay: "2026-12-16" }, ALL, "conflict"],
    ["a day that is not a day", { taskId: "daily", occurrenceDay: "2026-12-1" }, ALL, "conflict"],
  ])("refuses %s", (_name, members, permissions, expected) => {
    expect(code(() => applyTaskActions(base, [proposal(members)], permissions))).toBe(expected);
  });

  it("stops at the first refusal and changes nothing", () => {
    const batch = [proposal({ type: "delete" }), proposal({ taskId: "gone" })];
    expect(code(() => applyTaskActions(base, batch, ALL))).toBe("invalid");
    expect(base.tasks).toHaveLength(5);
  });

  it("edits with the sanitised patch, deletes with a tombstone and completes one occurrence", () => {
    const edited = applyTaskActions(
      base,
      [proposal({ type: "edit", task: { title: "Buy oat milk", isCompleted: true } })],
      ALL,
    );
    expect(edited.tasks[0]).toMatchObject({ title: "Buy oat milk", isCompleted: false });

    const removed = applyTaskActions(base, [proposal({ type: "delete" })], ALL);
    expect(removed.tasks.map((task) => task.id)).not.toContain("one-off");
    expect(removed.deleted["one-off"]).toBeDefined();

    const done = applyTaskActions(
      base,
      [proposal({ taskId: "daily", occurrenceDay: "2026-12-16" })],
      ALL,
    );
    expect(done.tasks[1].completedDates).toEqual(["2026-12-16"]);
  });

  it("leaves an already completed task completed", () => {
    const once = applyTaskActions(base, [proposal({})], ALL);
    const twice = applyTaskActions(once, [proposal({})], ALL);
    expect(twice.tasks[0].isCompleted).toBe(true);
  });
});

describe("reviewWarnings", () => {
  beforeAll(() => simplifiedPhrases.load("zh-CN"));
  const now = new Date(2026, 11, 16, 12, 0);
  const meeting = createTask({
    id: "meeting",
    title: "Team sync",
    startTime: "2026-12-16T14:00",
    estimatedMinutes: 60,
  });
  const proposed = createTask({ title: "Dentist", startTime: "2026-12-16T14:30" });

  it.each<[string, Task, Task[], string, string[]]>([
    [
      "an overlap",
      proposed,
      [meeting],
      "en",
      ['Overlaps with "Team sync" (existing schedule will not be moved).'],
    ],
    [
      "an overlap in Traditional Chinese",
      proposed,
      [meeting],
      "zh-TW",
      ["與「Team sync」時段重疊，確認後將保留原有行程不自動挪動。"],
    ],
    [
      "an overlap in Simplified Chinese",
      proposed,
      [meeting],
      "zh-CN",
      ["与「Team sync」时段重叠，确认后将保留原有行程不自动挪动。"],
    ],
    [
      "no overlap with a task done today",
      proposed,
      [{ ...meeting, isCompleted: true, completedDates: ["2026-12-16"] }],
      "en",
      [],
    ],
    [
      "no overlap once the other ends",
      createTask({ startTime: "2026-12-16T15:00" }),
      [meeting],
      "en",
      [],
    ],
    [
      "a reminder in the past",
      createTask({ reminderAt: "2026-12-16T09:00" }),
      [],
      "en",
      ["This time has already passed. Please verify before saving."],
    ],
    [
      "a bare date counted to the end of its day",
      createTask({ deadline: "2026-12-16" }),
      [],
      "en",
      [],
    ],
    [
      "a date before today",
      createTask({ deadline: "2026-12-15" }),
      [],
      "zh-TW",
      ["設定的時間已過去，請確認是否需要調整。"],
    ],
  ])("reports %s", (_name, task, tasks, locale, expected) => {
    expect(reviewWarnings(task, tasks, locale, now)).toEqual(expected);
  });

  it("skips the excluded task", () => {
    expect(reviewWarnings({ ...meeting, title: "Moved" }, [meeting], "en", now, "meeting")).toEqual(
      [],
    );
  });

  it("gives a task at least 15 minutes and ends it at its end time when later", () => {
    const start = new Date(2026, 11, 16, 9).getTime();
    expect(
      taskTimeSpan(createTask({ startTime: "2026-12-16T09:00", estimatedMinutes: 5 })),
    ).toEqual({ startMs: start, endMs: start + 15 * 60_000 });
    expect(
      taskTimeSpan(createTask({ startTime: "2026-12-16T09:00", endTime: "2026-12-16T11:00" })),
    ).toEqual({ startMs: start, endMs: start + 120 * 60_000 });
    expect(taskTimeSpan(createTask({ startTime: "2026-12-16" }))).toBeUndefined();
  });
});

describe("undoneTasks", () => {
  const before = account([
    oneOff,
    createTask({ id: "kept", title: "Kept" }),
    createTask({ id: "gone", title: "Gone" }),
  ]);
  const after = applyTaskActions(
    before,
    [proposal({}), proposal({ type: "delete", taskId: "gone" })],
    ALL,
  );
  const record: UndoRecord = { before, after, chatId: "c", messageId: "m", items: [] };
  const clone = async (_source: Task, target: Task) => ({ ...target, note: "copied" });

  it("brings back deleted tasks under a new id and changed ones as they were", async () => {
    const now = new Date("2026-12-16T12:00:00Z");
    const { tasks, deleted } = await undoneTasks(record, after, clone, now);
    expect(tasks.map((task) => task.title)).toEqual(["Buy milk", "Kept", "Gone"]);
    expect(tasks[0]).toMatchObject({ isCompleted: false, updatedAt: now.toISOString() });
    expect(tasks[1]).toBe(before.tasks[1]);
    expect(tasks[2]).toMatchObject({ note: "copied", updatedAt: now.toISOString() });
    expect(tasks[2].id).not.toBe("gone");
    expect(deleted.gone).toBeDefined();
  });

  it("refuses once the tasks changed since", async () => {
    const changed = { ...after, tasks: after.tasks.map((task) => ({ ...task, note: "edited" })) };
    await expect(undoneTasks(record, changed, clone)).rejects.toEqual(
      new DesktopCloudError("conflict"),
    );
  });
});
