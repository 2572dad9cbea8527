import { describe, expect, it } from "vitest";
import type { Goal } from "../structure/structureTypes";
import { createTask } from "../taskRecord";
import type { Task } from "../taskTypes";
import {
  applySeriesProgress,
  goalOf,
  hasSharedProgress,
  seriesProgress,
  spreadSeriesProgress,
} from "./series";
import { mergeOccurrenceProgress } from "./occurrenceProgress";

function receipt(id: string, day: number, value: number) {
  return {
    id,
    recordedAt: `2025-03-${String(day).padStart(2, "0")}T10:00:00.000Z`,
    before: {},
    after: { value, targetValue: 10, percent: value * 10 },
  };
}

function snapshot(goal: Goal) {
  return {
    title: "Run",
    note: "",
    category: "",
    priority: 50,
    estimatedMinutes: 25,
    taskType: "schedule" as const,
    structure: { goal },
  };
}

const goal = (currentValue: number, history: ReturnType<typeof receipt>[]): Goal => ({
  target: "10 km",
  targetValue: 10,
  currentValue,
  progressHistory: history,
});

function series(): Task {
  return createTask({
    id: "s1",
    title: "Run",
    recurrenceFrequency: "daily",
    structure: { goal: goal(2, [receipt("a", 1, 2)]) },
    recurrenceState: {
      exceptions: { "2025-03-05": { task: snapshot(goal(6, [receipt("c", 5, 6)])) } },
      revisions: [{ from: "2025-03-03", task: snapshot(goal(4, [receipt("b", 3, 4)])) }],
    },
  });
}

describe("series progress", () => {
  it("takes the progress of the goal with the newest receipt and the union of all histories", () => {
    const task = series();
    const fields = seriesProgress(task);
    expect(fields?.currentValue).toBe(6);
    expect(fields?.progressHistory?.map((entry) => entry.id)).toEqual(["a", "b", "c"]);
    expect(seriesProgress(task)).toBe(fields);
  });

  it("shares progress only for a recurring goal that does not keep it per occurrence", () => {
    expect(hasSharedProgress(series())).toBe(true);
    const each = series();
    each.structure = { goal: { ...(each.structure?.goal as Goal), recurrenceProgress: "each" } };
    expect(hasSharedProgress(each)).toBe(false);
    expect(
      hasSharedProgress(createTask({ title: "x", structure: { goal: { target: "x" } } })),
    ).toBe(false);
  });

  it("puts the series progress on the task's goal", () => {
    const task = series();
    const applied = applySeriesProgress(task, seriesProgress(task) ?? {});
    expect([applied?.target, applied?.currentValue, applied?.progressHistory?.length]).toEqual([
      "10 km",
      6,
      3,
    ]);
  });

  it("spreads progress over every snapshot's goal and keeps the history once, on the task", () => {
    const spread = spreadSeriesProgress(series(), {
      currentValue: 7,
      progressHistory: [receipt("d", 7, 7)],
    });
    expect(spread.structure?.goal?.currentValue).toBe(7);
    expect(spread.structure?.goal?.progressHistory?.map((entry) => entry.id)).toEqual([
      "b",
      "c",
      "d",
    ]);
    const exceptionGoal = spread.recurrenceState?.exceptions["2025-03-05"].task?.structure?.goal;
    expect(exceptionGoal).toEqual({ target: "10 km", targetValue: 10, currentValue: 7 });
    const revisionGoal = spread.recurrenceState?.revisions[0].task.structure?.goal;
    expect(revisionGoal).toEqual({ target: "10 km", targetValue: 10, currentValue: 7 });
  });
});

describe("per-occurrence progress", () => {
  /** A daily series from 1 March whose occurrences keep their own progress. */
  function eachSeries(members: Partial<Task> = {}): Task {
    const each = (goal: Goal): Goal => ({ ...goal, recurrenceProgress: "each" });
    const task = series();
    return {
      ...task,
      recurrenceStartDate: "2025-03-01",
      structure: { goal: each(task.structure!.goal!) },
      recurrenceState: {
        exceptions: {
          "2025-03-05": { task: snapshot(each(goal(6, [receipt("c", 5, 6), receipt("a", 5, 9)]))) },
        },
        revisions: [
          {
            from: "2025-03-03",
            task: {
              ...snapshot(each(goal(4, [receipt("b", 3, 4)]))),
              recurrenceFrequency: "daily",
              recurrenceStartDate: "2025-03-03",
            },
          },
        ],
      },
      ...members,
    };
  }

  const historyIds = (task: Task, day: string) =>
    goalOf(task.recurrenceState?.exceptions[day]?.task)?.progressHistory?.map((entry) => entry.id);

  it("keeps each day's receipts in that day's exception, a receipt under its first claimant", () => {
    const merged = mergeOccurrenceProgress(eachSeries(), eachSeries(), []);
    expect(goalOf(merged)?.progressHistory).toBeUndefined();
    expect(goalOf(merged.recurrenceState!.revisions[0].task)?.progressHistory).toBeUndefined();
    expect(historyIds(merged, "2025-03-01")).toEqual(["a"]);
    expect(historyIds(merged, "2025-03-03")).toEqual(["b"]);
    expect(historyIds(merged, "2025-03-05")).toEqual(["c"]);
    expect(merged.recurrenceState!.exceptions["2025-03-03"].task?.title).toBe("Run");
  });

  it("adds, replaces and removes a day's receipts by the updates", () => {
    const merged = mergeOccurrenceProgress(eachSeries(), eachSeries(), [
      { day: "2025-03-07", receipts: [receipt("d", 7, 7)], authoritative: false },
      { day: "2025-03-03", receipts: [receipt("e", 4, 5)], authoritative: true },
      { day: "2025-03-05", receipts: [], authoritative: true },
    ]);
    expect(historyIds(merged, "2025-03-07")).toEqual(["d"]);
    expect(historyIds(merged, "2025-03-03")).toEqual(["e"]);
    expect(historyIds(merged, "2025-03-05")).toBeUndefined();
  });

  it("drops the receipts of days on which the next version no longer occurs", () => {
    const merged = mergeOccurrenceProgress(eachSeries(), eachSeries(), [
      { day: "2025-02-20", receipts: [receipt("d", 9, 7)], authoritative: false },
    ]);
    expect(merged.recurrenceState!.exceptions["2025-02-20"]).toBeUndefined();
    expect(historyIds(merged, "2025-03-01")).toEqual(["a"]);
  });

  it("keeps the latest 300 receipts over all days", () => {
    const many = Array.from({ length: 301 }, (_, n) => ({
      ...receipt(`r${n}`, 8, 1),
      recordedAt: new Date(Date.UTC(2025, 2, 8, 0, 0, n)).toISOString(),
    }));
    const merged = mergeOccurrenceProgress(eachSeries(), eachSeries(), [
      { day: "2025-03-08", receipts: many, authoritative: true },
    ]);
    expect(historyIds(merged, "2025-03-08")).toHaveLength(300);
    expect(historyIds(merged, "2025-03-08")?.[0]).toBe("r1");
    expect(historyIds(merged, "2025-03-05")).toBeUndefined();
  });
});
