import { describe, expect, it } from "vitest";
import { createTask } from "./taskRecord";
import type { Task } from "./taskTypes";
import {
  isGoalTask,
  isOneOffDoneToday,
  isOverdue,
  taskTimeLabel,
  todayCounts,
  todayEntries,
  todayEntryKey,
} from "./todayQueries";

const TODAY = "2025-05-06";

function task(id: string, members: Partial<Task> = {}): Task {
  return createTask({ id, title: id, createdAt: "2025-01-01T00:00:00.000Z", ...members });
}

/** Daily from 1 May, completed on the given days. */
function daily(id: string, completedDates: string[] = [], members: Partial<Task> = {}): Task {
  return task(id, {
    startTime: "2025-05-01",
    recurrenceFrequency: "daily",
    completedDates,
    ...members,
  });
}

const done = (day: string): Partial<Task> => ({ isCompleted: true, completedDates: [day] });

describe("due days and overdue tasks", () => {
  it.each<[string, Partial<Task>, string, boolean]>([
    [
      "an end at midnight belongs to the day before",
      { endTime: "2025-05-06T00:00" },
      "2025-05-06",
      true,
    ],
    [
      "an end at midnight is not overdue on its own day",
      { endTime: "2025-05-06T00:00" },
      "2025-05-05",
      false,
    ],
    ["a date-only end", { scheduledEnd: "2025-05-05" }, TODAY, true],
    [
      "a deadline comes before the end",
      { deadline: "2025-05-07", endTime: "2025-05-05T10:00" },
      TODAY,
      false,
    ],
    [
      "a reminder is due on its reminder day",
      { taskType: "reminder", reminderAt: "2025-05-05T09:00", deadline: "2025-05-09" },
      TODAY,
      true,
    ],
    ["a start alone", { startTime: "2025-05-05T09:00" }, TODAY, true],
    ["a completed task", { startTime: "2025-05-05T09:00", ...done("2025-05-05") }, TODAY, false],
    ["a recurring task", { startTime: "2025-05-01", recurrenceFrequency: "daily" }, TODAY, false],
    ["no date at all", {}, TODAY, false],
    ["an unreadable first date", { deadline: "later", startTime: "2025-05-01" }, TODAY, false],
  ])("%s", (_, members, day, expected) => {
    expect(isOverdue(task("t", members), day)).toBe(expected);
  });

  it("knows one-off tasks done that day and goal tasks", () => {
    expect(
      isOneOffDoneToday(
        task("t", { isCompleted: true, completedDates: ["2025-05-01", TODAY] }),
        TODAY,
      ),
    ).toBe(true);
    expect(isOneOffDoneToday(task("t", done("2025-05-05")), TODAY)).toBe(false);
    expect(isOneOffDoneToday(daily("d", [TODAY], { isCompleted: true }), TODAY)).toBe(false);
    expect(isGoalTask(task("g", { structure: { goal: { target: " 5 km " } } }))).toBe(true);
    expect(isGoalTask(task("g", { structure: { goal: { target: "  " } } }))).toBe(false);
  });
});

describe("today's entries", () => {
  const tasks = [
    task("overdue", { deadline: "2025-05-04", priority: 10 }),
    task("later-today", { startTime: "2025-05-06T15:00", priority: 20 }),
    task("urgent-today", { startTime: "2025-05-06T08:00", priority: 90 }),
    task("done-today", { startTime: "2025-05-06T07:00", ...done(TODAY) }),
    task("done-undated", done(TODAY)),
    task("done-yesterday", done("2025-05-05")),
    task("tomorrow", { startTime: "2025-05-07" }),
    daily("walk", [TODAY]),
    daily("read", ["2025-05-05"]),
    task("goal", { startTime: "2025-05-06", structure: { goal: { target: "Run" } } }),
    task("archived", { startTime: "2025-05-06", archivedAt: "2025-05-06T00:00:00.000Z" }),
    task("parcel", { startTime: "2025-05-06", structure: { parcel: { codes: ["A1"] } } }),
    task("memo", { startTime: "2025-05-06", structure: { memo: { enabled: true } } }),
  ];

  it("counts what is left and done", () => {
    expect(todayCounts(tasks, TODAY)).toEqual({ left: 4, done: 3 });
  });

  it("puts open entries first, by anchor day, then priority; overdue one-off tasks lead", () => {
    const { pending, done: finished } = todayEntries(tasks, TODAY);
    expect(pending.map(todayEntryKey)).toEqual([
      "overdue",
      "read::2025-05-06",
      "urgent-today",
      "later-today",
    ]);
    expect(finished.map(todayEntryKey)).toEqual(["walk::2025-05-06", "done-today", "done-undated"]);
    const walk = finished[0];
    expect(walk.task.id).toBe("walk");
    expect(walk.projection?.id).toBe("walk::2025-05-06");
    expect(walk.projection?.isCompleted).toBe(true);
  });

  it("follows the user's order, with entries it lacks last", () => {
    const { pending } = todayEntries(tasks, TODAY, ["later-today", "read::2025-05-06", "gone"]);
    expect(pending.map(todayEntryKey)).toEqual([
      "later-today",
      "read::2025-05-06",
      "overdue",
      "urgent-today",
    ]);
  });
});

describe("taskTimeLabel", () => {
  it.each<[Partial<Task>, string]>([
    [{ reminderAt: "2025-05-06T09:05", startTime: "2025-05-06T08:00" }, "9:05 AM"],
    [{ scheduledStart: "2025-05-06T21:30:00", startTime: "2025-05-06T08:00" }, "9:30 PM"],
    [{ startTime: "2025-05-06T08:00" }, "8:00 AM"],
    [{ startTime: "2025-05-06" }, ""],
    [{ startTime: "2025-05-06T08:00", calendarAllDay: true }, ""],
    [{ startTime: "2025-05-06T25:00" }, ""],
    [{}, ""],
  ])("%j reads %j", (members, expected) => {
    expect(taskTimeLabel(task("t", members), "en")).toBe(expected);
  });

  it("writes the time in the locale's clock", () => {
    expect(taskTimeLabel(task("t", { startTime: "2025-05-06T09:05" }), "zh-TW")).toBe("上午9:05");
    expect(taskTimeLabel(task("t", { startTime: "2025-05-06T09:05" }), "de")).toBe("9:05");
  });
});
