import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { rowToTask } from "../cloudRows/rowToTask";
import { taskToRow } from "../cloudRows/taskToRow";
import { goalOf } from "../goalProgress/series";
import { shiftDay } from "../occurrences/dayShift";
import { projectOccurrence } from "../occurrences/project";
import { occurrencesInRange } from "../occurrences/range";
import { occursOnDay, snapshotOf } from "../occurrences/version";
import { repairTask } from "../repairTask";
import type { TaskStructure } from "../structure/structureTypes";
import { createTask } from "../taskRecord";
import type { Task, TaskSnapshot } from "../taskTypes";
import { validateTask } from "../validateTask";
import { createAccount } from "../workspace";
import type { Account } from "../workspaceTypes";
import { saveTask } from "./saveTask";
import { toggleTaskCompletion } from "./toggleCompletion";

const NOW = new Date("2026-03-01T12:00:00.000Z");

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(NOW);
});
afterEach(() => vi.useRealTimers());

/** Every day from 1 January 2025 at 17:00 in Taipei, half an hour long. */
function dailySeries(members: Partial<Task> = {}): Task {
  return createTask({
    id: "read",
    title: "Read",
    createdAt: "2024-12-31T08:00:00.000Z",
    updatedAt: "2024-12-31T08:00:00.000Z",
    startTime: "2025-01-01T09:00:00.000Z",
    endTime: "2025-01-01T09:30:00.000Z",
    recurrenceRule: {
      version: 1,
      dtstart: "2025-01-01T17:00:00",
      timeZone: "Asia/Taipei",
      rules: [{ frequency: "daily", interval: 1 }],
    },
    ...members,
  });
}

/** Mondays in the older form, all day. */
function weeklyOlderSeries(): Task {
  return createTask({
    id: "swim",
    title: "Swim",
    createdAt: "2024-12-31T08:00:00.000Z",
    startTime: "2025-03-03",
    recurrenceFrequency: "weekly",
    recurringDays: [1],
  });
}

function goal(currentValue: number): TaskStructure {
  return {
    goal: { target: "Read 100 pages", targetValue: 100, currentValue, recurrenceProgress: "each" },
  };
}

const accountWith = (task: Task): Account => ({ ...createAccount(), tasks: [task] });

/** The series after one occurrence was edited with scope "single". */
function editDay(task: Task, day: string, change: Partial<Task>): Task {
  const occurrence = projectOccurrence(task, day);
  return saveTask(accountWith(task), { ...occurrence, ...change }, "single").tasks[0];
}

function exceptionTask(task: Task, day: string): TaskSnapshot {
  return task.recurrenceState!.exceptions[day].task!;
}

/** The series with one day's exception holding the given snapshot instead. */
function withDaySnapshot(task: Task, day: string, snapshot: TaskSnapshot): Task {
  const state = task.recurrenceState!;
  return {
    ...task,
    recurrenceState: { ...state, exceptions: { ...state.exceptions, [day]: { task: snapshot } } },
  };
}

describe("a series edited day by day", () => {
  // Each day's exception is the one saveTask writes for it; the days do not depend on each other
  // here, so the year is put together from them instead of saved 366 times over a growing series.
  // It still takes about a second alone, and much longer beside the other suites.
  it("stays storable for a year of single-day edits, and keeps taking saves and toggles", () => {
    const series = dailySeries();
    const exceptions: Record<string, { task: TaskSnapshot }> = {};
    let day = "2025-01-01";
    for (let count = 0; count < 366; count += 1) {
      const edited = editDay(series, day, { note: `Chapter ${count + 1}` });
      exceptions[day] = { task: exceptionTask(edited, day) };
      day = shiftDay(day, 1);
    }
    const year: Task = { ...series, recurrenceState: { exceptions, revisions: [] } };
    expect(validateTask(year)).toBe(year);
    expect(repairTask(JSON.parse(JSON.stringify(year)))).toBeDefined();

    const occurrence = projectOccurrence(year, day);
    let account = saveTask(accountWith(year), { ...occurrence, note: "Last" }, "single");
    account = toggleTaskCompletion(account, { id: occurrence.id });
    expect(account.tasks[0].completedDates).toEqual([day]);
    expect(projectOccurrence(account.tasks[0], "2025-07-02").note).toBe("Chapter 183");
  }, 30_000);

  it("keeps a shared goal's history once when its progress is recorded on every day", () => {
    const shared: TaskStructure = { goal: { target: "Read 1,000 pages", targetValue: 1000 } };
    let account = accountWith(dailySeries({ structure: shared }));
    let day = "2025-01-01";
    for (let value = 1; value <= 60; value += 1) {
      const occurrence = projectOccurrence(account.tasks[0], day);
      const goal = { ...occurrence.structure!.goal!, currentValue: value * 10 };
      account = saveTask(account, { ...occurrence, structure: { goal } }, "single");
      account = toggleTaskCompletion(account, { id: occurrence.id });
      day = shiftDay(day, 1);
      vi.advanceTimersByTime(86_400_000);
    }
    const series = account.tasks[0];
    expect(goalOf(series)?.progressHistory).toHaveLength(60);
    const days = Object.values(series.recurrenceState!.exceptions);
    expect(days).toHaveLength(60);
    for (const { task } of days) {
      expect(goalOf(task)).not.toHaveProperty("progressHistory");
      expect(goalOf(task)?.currentValue).toBe(600);
    }
    const shown = goalOf(projectOccurrence(series, "2025-01-15"));
    expect([shown?.currentValue, shown?.progressHistory?.length]).toEqual([600, 60]);
  }, 30_000);

  it.each<[string, () => Task, string, Partial<Task>, boolean]>([
    ["a note on a timed daily series", () => dailySeries(), "2025-03-14", { note: "Long" }, false],
    [
      "a title on an older weekly series",
      weeklyOlderSeries,
      "2025-03-17",
      { title: "Swim far" },
      false,
    ],
    [
      "progress on a goal kept per day",
      () => dailySeries({ structure: goal(0) }),
      "2025-03-14",
      { structure: goal(3) },
      false,
    ],
    [
      "a later start on that day",
      () => dailySeries(),
      "2025-03-14",
      { startTime: "2025-03-14T10:00:00.000Z", endTime: "2025-03-14T10:30:00.000Z" },
      true,
    ],
  ])("%s: the day shows its edit and the series' recurrence", (_, build, day, change, ownRule) => {
    const series = build();
    const before = projectOccurrence(series, day);
    const edited = editDay(series, day, change);
    const stored = exceptionTask(edited, day);
    const after = projectOccurrence(edited, day);

    expect(after).toMatchObject(change);
    const recurrence = ["recurrenceRule", "recurrenceFrequency", "recurringDays"] as const;
    expect(recurrence.some((key) => Object.hasOwn(stored, key))).toBe(ownRule);
    if (!ownRule) {
      for (const key of recurrence) {
        expect(after[key]).toEqual(before[key]);
      }
      // The day shows what the same edit stored with the recurrence members shows.
      const full = withDaySnapshot(edited, day, snapshotOf({ ...before, ...stored }));
      expect(snapshotOf(projectOccurrence(full, day))).toEqual(snapshotOf(after));
    }
    // The other days are untouched.
    const next = shiftDay(day, 7);
    expect(snapshotOf(projectOccurrence(edited, next))).toEqual(
      snapshotOf(projectOccurrence(series, next)),
    );
    expect(occursOnDay(edited, day)).toBe(true);
  });

  it("keeps a day's own recurrence stored by an earlier version", () => {
    const series = dailySeries();
    const day = "2025-03-14";
    const own = {
      ...snapshotOf(projectOccurrence(series, day)),
      recurrenceRule: { ...series.recurrenceRule!, rules: [{ frequency: "weekly", interval: 2 }] },
    } as TaskSnapshot;
    const stored = withDaySnapshot(
      { ...series, recurrenceState: { exceptions: {}, revisions: [] } },
      day,
      own,
    );
    expect(projectOccurrence(stored, day).recurrenceRule).toEqual(own.recurrenceRule);
    const resaved = editDay(stored, day, { note: "Again" });
    expect(exceptionTask(resaved, day).recurrenceRule).toEqual(own.recurrenceRule);
  });

  it("a following edit made on an edited day moves the later days as it would from any day", () => {
    const series = dailySeries();
    const day = "2025-03-14";
    const later = { startTime: "2025-03-14T11:00:00.000Z", endTime: "2025-03-14T11:30:00.000Z" };
    const follow = (task: Task) => {
      const occurrence = projectOccurrence(task, day);
      const account = saveTask(accountWith(task), { ...occurrence, ...later }, "following");
      return occurrencesInRange(account.tasks[0], "2025-03-13", "2025-03-17").map((entry) => [
        entry.date,
        entry.task.startTime,
      ]);
    };
    const edited = editDay(series, day, { note: "Long" });
    expect(follow(edited)).toEqual(follow(series));
    expect(follow(edited)).toEqual([
      ["2025-03-13", "2025-03-13T09:00:00.000Z"],
      ["2025-03-14", "2025-03-14T11:00:00.000Z"],
      ["2025-03-15", "2025-03-15T11:00:00.000Z"],
      ["2025-03-16", "2025-03-16T11:00:00.000Z"],
      ["2025-03-17", "2025-03-17T11:00:00.000Z"],
    ]);
  });

  it("reads an edited day back the same from the cloud row", () => {
    const day = "2025-03-14";
    const edited = editDay(dailySeries(), day, { note: "Long" });
    const read = rowToTask(taskToRow(edited, "0e7a2a8e-3b1c-4d2e-9f00-1234567890ab"));
    expect(exceptionTask(read, day)).toEqual(exceptionTask(edited, day));
    expect(projectOccurrence(read, day)).toEqual(projectOccurrence(edited, day));
  });
});
