import { describe, expect, it } from "vitest";
import type { CheckInEntry, TaskStructure } from "../structure/structureTypes";
import { createTask } from "../taskRecord";
import type { Task } from "../taskTypes";
import { validateTask } from "../validateTask";
import { mergeCheckInJournals, sameCheckInJournal } from "./checkInMerge";
import { mergeRemoteTasks } from "./mergeRemoteTasks";
import { taskToRow } from "./taskToRow";

const USER = "0e7a2a8e-3b1c-4d2e-9f00-1234567890ab";
const T1 = "2025-05-01T10:00:00.000Z";
const T1_PLUS = "2025-05-01T10:00:00.001Z";
const T2 = "2025-05-02T10:00:00.000Z";

function task(members: Partial<Task> = {}): Task {
  return createTask({
    id: "t",
    title: "Local",
    createdAt: "2025-04-01T00:00:00.000Z",
    updatedAt: T1,
    ...members,
  });
}

function row(members: Partial<Task> = {}, columns: Record<string, unknown> = {}) {
  return { ...taskToRow(task({ title: "Remote", ...members }), USER), ...columns };
}

const local = (hour: number, day = 5) => new Date(2025, 4, day, hour).toISOString();

function journal(...entries: CheckInEntry[]): TaskStructure {
  return { checkIns: { enabled: true, entries } };
}

describe("mergeRemoteTasks", () => {
  it.each<
    [
      string,
      () => {
        rows: Record<string, unknown>[];
        local: Task[];
        baseline?: Task[];
        deleted?: string[];
      },
      string[],
    ]
  >([
    [
      "a row without a local task is added",
      () => ({ rows: [row({ id: "new" })], local: [task()] }),
      ["t:Local", "new:Remote"],
    ],
    [
      "a newer row replaces the local task",
      () => ({ rows: [row({ updatedAt: T1_PLUS })], local: [task()] }),
      ["t:Remote"],
    ],
    [
      "an older row leaves it",
      () => ({ rows: [row({ updatedAt: "2025-04-30T00:00:00.000Z" })], local: [task()] }),
      ["t:Local"],
    ],
    [
      "a row as new as the local task leaves it",
      () => ({ rows: [row()], local: [task()] }),
      ["t:Local"],
    ],
    [
      "a newer row does not overwrite a task edited after the fetch began",
      () => ({
        rows: [row({ updatedAt: T2 })],
        local: [task({ title: "Edited" })],
        baseline: [task()],
      }),
      ["t:Edited"],
    ],
    [
      "a deleted row removes the task",
      () => ({ rows: [row({}, { deleted_at: T2 })], local: [task()] }),
      [],
    ],
    [
      "a local deletion wins over a newer row",
      () => ({
        rows: [row({ updatedAt: T2 })],
        local: [task(), task({ id: "gone" })],
        deleted: ["t", "gone"],
      }),
      [],
    ],
  ])("%s", (_, setUp, expected) => {
    const { rows, local: tasks, baseline, deleted } = setUp();
    const merged = mergeRemoteTasks(rows, tasks, baseline ?? tasks, deleted);
    expect(merged.map((item) => `${item.id}:${item.title}`)).toEqual(expected);
  });

  describe("repairs and validates what rows bring", () => {
    const nulls = { note: null, category: null, estimated_minutes: null };
    it.each<[string, () => Record<string, unknown>, Task[], string[]]>([
      ["a new row with null texts and minutes", () => row({ id: "n" }, nulls), [], []],
      [
        "a newer row with null texts and minutes",
        () => row({ updatedAt: T2 }, nulls),
        [task()],
        ["t:Local:50"],
      ],
      [
        "a newer row with a structure but a null note",
        () => row({ updatedAt: T2, structure: journal() }, { note: null }),
        [task({ structure: journal() })],
        ["t:Local:50"],
      ],
      [
        "a new row with priority 140",
        () => row({ id: "n" }, { priority: 140 }),
        [],
        ["n:Remote:100"],
      ],
      [
        "a newer row with an end before its start",
        () =>
          row(
            {
              updatedAt: T2,
              startTime: "2025-05-01T10:00:00.000Z",
              endTime: "2025-05-01T10:00:00.000Z",
            },
            { end_time: "2025-05-01T09:00:00.000Z" },
          ),
        [task()],
        ["t:Local:50"],
      ],
    ])("%s", (_, makeRow, tasks, expected) => {
      const before = structuredClone(tasks);
      const merged = mergeRemoteTasks([makeRow()], tasks);
      expect(merged.map((item) => `${item.id}:${item.title}:${item.priority}`)).toEqual(expected);
      for (const item of merged) expect(validateTask(item)).toBe(item);
      expect(tasks).toEqual(before);
    });

    it("cuts a row's time stamps to milliseconds", () => {
      const [merged] = mergeRemoteTasks(
        [row({ id: "n" }, { updated_at: "2025-05-02T10:00:00.123456Z" })],
        [],
      );
      expect(merged.updatedAt).toBe("2025-05-02T10:00:00.123Z");
    });
  });

  it("answers the local object itself when the row is not newer", () => {
    const mine = task();
    expect(mergeRemoteTasks([row()], [mine])[0]).toBe(mine);
  });

  it("a row one millisecond newer keeps the local sharing members", () => {
    const mine = task({
      assignmentId: "a1",
      sharedTaskRole: "assigned",
      sharedWithName: "Mei",
      calendarSync: { id: 1 },
    });
    const [merged] = mergeRemoteTasks([row({ updatedAt: T1_PLUS })], [mine]);
    expect(merged).toMatchObject({
      title: "Remote",
      assignmentId: "a1",
      sharedTaskRole: "assigned",
      sharedWithName: "Mei",
      calendarSync: { id: 1 },
      updatedAt: "2025-05-01T10:00:00.001Z",
    });
  });

  it("keeps the local structure, attachments and all-day flag where the row has no value", () => {
    const attachment = {
      id: "p1",
      kind: "photo" as const,
      relativePath: "desktop/guest/t/p1",
      fileName: "p.jpg",
      mimeType: "image/jpeg",
      byteSize: 10,
      createdAt: T1,
    };
    const mine = task({
      structure: { memo: { enabled: true } },
      attachments: [attachment],
      calendarAllDay: true,
    });
    const newer = row({ updatedAt: T2 }, { structure: null });
    delete newer.attachments;
    delete newer.calendar_all_day;
    const [merged] = mergeRemoteTasks([newer], [mine]);
    expect(merged).toMatchObject({
      title: "Remote",
      structure: { memo: { enabled: true } },
      attachments: [attachment],
      calendarAllDay: true,
    });
  });

  it("uses the hooks to read and adopt rows", () => {
    const mine = task();
    const skipped = mergeRemoteTasks([row({ updatedAt: T2 })], [mine], [mine], [], {
      fromRow: () => undefined,
    });
    expect(skipped[0]).toBe(mine);
    const adopted = mergeRemoteTasks([row({ updatedAt: T2 })], [mine], [mine], [], {
      adoptRemote: (merged) => ({ ...merged, note: "adopted" }),
    });
    expect(adopted[0].note).toBe("adopted");
  });

  it.each([
    ["the row is newer", T1, T2, "2025-05-02T10:00:00.001Z"],
    ["the local task is newer", T2, T1, "2025-05-02T10:00:00.001Z"],
  ])("two devices' check-ins are both kept when %s", (_, localTime, rowTime, updatedAt) => {
    const mine = task({
      updatedAt: localTime,
      structure: journal({ id: "a", at: "2025-05-05T08:00:00.000Z" }),
    });
    const theirs = row({
      updatedAt: rowTime,
      structure: journal({ id: "b", at: "2025-05-05T09:00:00.000Z" }),
    });
    const [merged] = mergeRemoteTasks([theirs], [mine]);
    expect(merged.structure?.checkIns?.entries.map((entry) => entry.id)).toEqual(["a", "b"]);
    expect(merged.updatedAt).toBe(updatedAt);
  });

  it("moves a daily task's completion with a check-in moved from Monday to Tuesday", () => {
    const monday = local(8, 5);
    const tuesday = local(8, 6);
    const mine = task({
      updatedAt: T2,
      startTime: "2025-05-05",
      recurrenceFrequency: "daily",
      completedDates: ["2025-05-05"],
      structure: { ...journal({ id: "x", at: monday }), completionTimes: { "2025-05-05": monday } },
    });
    const theirs = row({
      updatedAt: T1,
      structure: journal({ id: "x", at: tuesday, editedAt: T1 }),
    });
    const [merged] = mergeRemoteTasks([theirs], [mine]);
    expect(merged.completedDates).toEqual(["2025-05-06"]);
    expect(merged.structure?.completionTimes).toEqual({ "2025-05-06": tuesday });
    expect(merged.structure?.checkIns?.entries).toEqual([{ id: "x", at: tuesday, editedAt: T1 }]);
  });

  it("moves a one-off completion made by a check-in", () => {
    const mine = task({
      updatedAt: T2,
      isCompleted: true,
      completedDates: ["2025-05-05"],
      structure: {
        ...journal({ id: "completion-check-in:1", at: local(8) }),
        completionTimes: { "2025-05-05": local(8) },
      },
    });
    const moved = { id: "completion-check-in:1", at: local(8, 7), editedAt: T1 };
    const [merged] = mergeRemoteTasks([row({ updatedAt: T1, structure: journal(moved) })], [mine]);
    expect(merged.completedDates).toEqual(["2025-05-07"]);
    expect(merged.structure?.completionTimes).toEqual({ "2025-05-07": local(8, 7) });
  });

  it("gives a weekly target's freed place to another check-in of the old week", () => {
    const mine = task({
      updatedAt: T2,
      structure: {
        ...journal({ id: "x", at: local(8, 5) }, { id: "y", at: local(9, 6) }),
        periodTarget: {
          period: "week",
          count: 1,
          completions: [{ id: "x", completedAt: local(8, 5) }],
        },
      },
    });
    const theirs = row({
      updatedAt: T1,
      structure: journal({ id: "x", at: local(8, 12), editedAt: T1 }, { id: "y", at: local(9, 6) }),
    });
    const [merged] = mergeRemoteTasks([theirs], [mine]);
    expect(merged.structure?.periodTarget?.completions).toEqual([
      { id: "y", completedAt: local(9, 6) },
      { id: "x", completedAt: local(8, 12) },
    ]);
  });

  it("joins the focus sessions of both sides", () => {
    const session = (hour: number) => ({
      startedAt: `2025-05-05T0${hour}:00:00.000Z`,
      endedAt: `2025-05-05T0${hour}:30:00.000Z`,
    });
    const mine = task({ updatedAt: T2, structure: { focusHistory: [session(1)] } });
    const [merged] = mergeRemoteTasks(
      [row({ updatedAt: T1, structure: { focusHistory: [session(2)] } })],
      [mine],
    );
    expect(merged.structure?.focusHistory).toEqual([session(1), session(2)]);
    expect(merged.updatedAt).toBe("2025-05-02T10:00:00.001Z");
  });
});

describe("check-in journals", () => {
  it("merges archives by the larger count per day and the later bounds", () => {
    const merged = mergeCheckInJournals(
      {
        enabled: true,
        entries: [],
        archived: { before: "2025-01-02T00:00:00Z", count: 3, days: { "2025-01-01": 3 } },
      },
      {
        enabled: true,
        entries: [],
        removed: ["gone"],
        archived: {
          before: "2025-01-03T00:00:00Z",
          lastAt: "2025-01-02T12:00:00Z",
          count: 2,
          days: { "2025-01-01": 1, "2025-01-02": 1 },
        },
      },
    );
    expect(merged).toEqual({
      enabled: true,
      removed: ["gone"],
      archived: {
        before: "2025-01-03T00:00:00Z",
        lastAt: "2025-01-02T12:00:00Z",
        count: 4,
        days: { "2025-01-01": 3, "2025-01-02": 1 },
      },
      entries: [],
    });
  });

  it("answers the first journal alone when the other is off", () => {
    const first = { enabled: true, entries: [{ id: "a", at: T1 }] };
    expect(mergeCheckInJournals(first, { enabled: false, entries: [{ id: "b", at: T2 }] })).toEqual(
      first,
    );
    expect(mergeCheckInJournals(undefined, first)).toBeUndefined();
  });

  it("compares journals as sets", () => {
    const a = {
      enabled: true,
      entries: [
        { id: "a", at: T1 },
        { id: "b", at: T2 },
      ],
    };
    const b = {
      enabled: true,
      entries: [
        { id: "b", at: T2 },
        { id: "a", at: T1 },
      ],
    };
    expect(sameCheckInJournal(a, b)).toBe(true);
    expect(sameCheckInJournal(a, { ...b, removed: ["c"] })).toBe(false);
  });
});
