import { describe, expect, it } from "vitest";
import { createTask } from "../../tasks/taskRecord";
import type { Task } from "../../tasks/taskTypes";
import { buildTaskContext, foldText, mentionedDays, relevanceScorer } from "./taskContext";

// Noon, so the reference day is 2026-03-03 in every zone the suite runs in.
const NOW = new Date(2026, 2, 3, 12, 0);

function task(id: string, members: Partial<Task> = {}): Task {
  return createTask({ id, title: id, createdAt: "2026-01-01T00:00:00.000Z", ...members });
}

const context = (tasks: Task[], query: string, budget = 12_000, prior = "") =>
  JSON.parse(buildTaskContext(tasks, query, prior, NOW, "en", budget).json);

describe("mentionedDays", () => {
  it.each([
    // Longer words are found first, so "day after tomorrow" does not count as "tomorrow" too.
    ["tomorrow and the day after tomorrow", "en", ["2026-03-05", "2026-03-04"]],
    ["2026/3/5 還有後天", "zh-TW", ["2026-03-05"]],
    ["2026年3月9日 和 後天", "zh-TW", ["2026-03-09", "2026-03-05"]],
    ["明天、昨天和今天，還有前天", "zh-TW", ["2026-03-01", "2026-03-02", "2026-03-03"]],
    ["2026-02-30 today", "en", ["2026-03-03"]],
    ["12026-03-09", "en", []],
    ["todays list", "en", []],
    ["what about yesterday?", "fr", ["2026-03-02"]],
    ["et demain ?", "fr", ["2026-03-04"]],
  ])("%j names %j", (query, locale, days) => {
    expect(mentionedDays(foldText(query), NOW, locale)).toEqual(days);
  });
});

describe("relevanceScorer", () => {
  const score = relevanceScorer(foldText("When is my Dentist appointment 看牙醫"));
  it.each([
    ["a title the query names", "dentist", 100],
    ["a Han title the query names", "牙醫", 100],
    ["a two-letter title inside a word", "is", 0],
    ["a title sharing one word", "dentist visit", 1],
    ["a title sharing a word and a Han pair", "Dentist 牙醫診所", 2],
    ["an unrelated title", "buy milk", 0],
    ["an empty title", "", 0],
  ])("scores %s", (_, title, expected) => {
    expect(score(title)).toBe(expected);
  });
});

describe("buildTaskContext", () => {
  it("lists only personal tasks and counts them by status", () => {
    const tasks = [
      task("open"),
      task("done", { isCompleted: true, completedDates: ["2026-03-01"] }),
      task("series", { startTime: "2026-03-01", recurrenceFrequency: "daily" }),
      task("archived", { archivedAt: "2026-03-01T00:00:00Z" }),
      task("assigned", { assignmentId: "a1" } as Partial<Task>),
      task("shared", { sharedTaskRole: "assigned" } as Partial<Task>),
      task("parcel", { structure: { parcel: { codes: ["8812-3301"] } } } as Partial<Task>),
    ];
    const json = context(tasks, "anything");
    expect(json.totalPersonalRecords).toBe(3);
    expect(json.statuses).toEqual({ openOneOff: 1, completedOneOff: 1, recurringSeries: 1 });
    expect(json.rows.map((row: { id: string }) => row.id).sort()).toEqual([
      "done",
      "open",
      "series",
    ]);
  });

  it("counts the named days and lists each task's entries on them", () => {
    const tasks = [
      task("late", { deadline: "2026-03-01" }),
      task("walk", {
        startTime: "2026-03-01T07:00",
        recurrenceFrequency: "daily",
        completedDates: ["2026-03-03"],
      }),
      task("meeting", { scheduledStart: "2026-03-04T10:00", scheduledEnd: "2026-03-04T11:00" }),
    ];
    const json = context(tasks, "what do I have today and tomorrow");
    expect(json.agenda).toEqual([
      { day: "2026-03-04", open: 2, completed: 0 },
      { day: "2026-03-03", open: 1, completed: 1 },
    ]);
    const rows = Object.fromEntries(json.rows.map((row: { id: string }) => [row.id, row]));
    expect(rows.late.agenda).toEqual([{ day: "2026-03-03", completed: false, overdue: true }]);
    expect(rows.meeting.agenda).toEqual([
      {
        day: "2026-03-04",
        occurrenceDay: "2026-03-04",
        completed: false,
        start: "2026-03-04T10:00",
        end: "2026-03-04T11:00",
      },
    ]);
    expect(rows.walk).toMatchObject({ recurring: true, seriesTemplate: { frequency: "daily" } });
    expect(rows.walk).not.toHaveProperty("isCompleted");
    expect(rows.walk.agenda.map((entry: { completed: boolean }) => entry.completed)).toEqual([
      false,
      true,
    ]);
  });

  it("puts the tasks the question names first, then those on the named days, then the nearest", () => {
    const tasks = [
      task("far", { deadline: "2026-06-01", priority: 90 }),
      task("near", { deadline: "2026-03-10" }),
      task("tomorrow's", { deadline: "2026-03-04" }),
      task("Dentist", { deadline: "2026-05-01" }),
    ];
    const ids = context(tasks, "dentist, and what is due tomorrow").rows.map(
      (row: { id: string }) => row.id,
    );
    expect(ids).toEqual(["Dentist", "tomorrow's", "near", "far"]);
  });

  it("breaks ties by the previous turn", () => {
    const tasks = [task("Call mum"), task("Pay rent")];
    const ids = context(tasks, "anything else?", 12_000, "I need to pay rent").rows.map(
      (row: { id: string }) => row.id,
    );
    expect(ids[0]).toBe("Pay rent");
  });

  it("stays within the budget, skipping a row too large for what is left", () => {
    const tasks = [
      task("First", { priority: 90, note: "" }),
      task("x".repeat(400), { priority: 80 }),
      task("Third", { priority: 70 }),
    ];
    const header = buildTaskContext([], "", "", NOW, "en", 12_000).json.length;
    const { json, rows } = buildTaskContext(tasks, "", "", NOW, "en", header + 300);
    expect(json.length).toBeLessThanOrEqual(header + 300);
    expect(rows.map((row) => row.id)).toEqual(["First", "Third"]);
  });

  it("gives a header without rows when no row fits", () => {
    const json = context([task("A")], "", 10);
    expect(json).toMatchObject({ listedRecords: 0, rows: [] });
  });

  it("lists at most 80 rows", () => {
    const tasks = Array.from({ length: 120 }, (_, index) => task(`t${index}`));
    expect(context(tasks, "", 1_000_000).listedRecords).toBe(80);
  });

  it("shortens a long category to 149 characters and an ellipsis", () => {
    const [row] = context([task("A", { category: "c".repeat(200) })], "").rows;
    expect(row.category).toBe(`${"c".repeat(149)}…`);
  });
});
