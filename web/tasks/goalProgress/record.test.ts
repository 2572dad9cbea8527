import { describe, expect, it } from "vitest";
import { parseDateTime } from "../dates";
import type { Goal, TaskStructure } from "../structure/structureTypes";
import { backdatedRecordedAt, recordProgressChange, seedProgressHistory } from "./record";

const now = new Date(2025, 2, 10, 15, 0);
const morning = new Date(2025, 2, 10, 9, 0).toISOString();

function counter(currentValue: number, extra: Partial<Goal> = {}): TaskStructure {
  return { goal: { target: "10 km", targetValue: 10, startValue: 0, currentValue, ...extra } };
}

const firstReceipt = {
  id: "r0",
  recordedAt: morning,
  before: {},
  after: { value: 3, targetValue: 10, percent: 30 },
};

describe("recordProgressChange", () => {
  it("appends one receipt for a changed value and removes the goal's updatedBy", () => {
    const previous = counter(3, { progressHistory: [firstReceipt], updatedBy: "Mia" });
    const next = counter(5, { updatedBy: "Mia" });
    const goal = recordProgressChange(previous, next, "r1", now.toISOString(), now)?.goal;
    expect(goal?.progressHistory).toEqual([
      firstReceipt,
      {
        id: "r1",
        recordedAt: now.toISOString(),
        before: firstReceipt.after,
        after: { value: 5, targetValue: 10, percent: 50 },
      },
    ]);
    expect(goal?.updatedBy).toBeUndefined();
  });

  it("records nothing when only the title changed, but carries the previous history over", () => {
    const previous = counter(3, { progressHistory: [firstReceipt] });
    const next = { ...counter(3), title: "renamed" };
    expect(
      recordProgressChange(previous, next, "r1", now.toISOString(), now)?.goal?.progressHistory,
    ).toEqual([firstReceipt]);
  });

  it("records a checklist item's completion as a change of the item counts", () => {
    const items = (done: boolean) => [
      { id: "a", title: "Call", isCompleted: done, source: "input" as const },
    ];
    const previous: TaskStructure = { goal: { target: "Move" }, items: items(false) };
    const next: TaskStructure = { goal: { target: "Move" }, items: items(true) };
    const [entry] =
      recordProgressChange(previous, next, "r1", now.toISOString(), now)?.goal?.progressHistory ??
      [];
    expect([entry.before, entry.after]).toEqual([
      { percent: 0, completedItems: 0, totalItems: 1 },
      { percent: 100, completedItems: 1, totalItems: 1 },
    ]);
  });

  it("inserts a change dated yesterday before today's receipt and leaves the current value", () => {
    const yesterday = new Date(2025, 2, 9, 12).toISOString();
    const previous = counter(3, { progressHistory: [firstReceipt] });
    const goal = recordProgressChange(previous, counter(2), "r1", yesterday, now)?.goal;
    expect(goal?.currentValue).toBe(3);
    expect(goal?.progressHistory).toEqual([
      {
        id: "r1",
        recordedAt: yesterday,
        before: {},
        after: { value: 2, targetValue: 10, percent: 20 },
      },
      { ...firstReceipt, before: { value: 2, targetValue: 10, percent: 20 } },
    ]);
  });

  it("stops after carrying the history when the time is not a strict time stamp", () => {
    const previous = counter(3, { progressHistory: [firstReceipt] });
    const goal = recordProgressChange(previous, counter(5), "r1", "2025-03-10T15:00", now)?.goal;
    expect([goal?.currentValue, goal?.progressHistory]).toEqual([5, [firstReceipt]]);
  });

  it("keeps the latest 300 receipts", () => {
    const history = Array.from({ length: 300 }, (_, i) => ({
      id: `r${i}`,
      recordedAt: new Date(2025, 2, 10, 10, 0, i).toISOString(),
      before: {},
      after: { value: 3, targetValue: 10, percent: 30 },
    }));
    const goal = recordProgressChange(
      counter(3, { progressHistory: history }),
      counter(4),
      "new",
      now.toISOString(),
      now,
    )?.goal;
    expect(goal?.progressHistory).toHaveLength(300);
    expect(goal?.progressHistory?.at(-1)?.id).toBe("new");
    expect(goal?.progressHistory?.[0].id).toBe("r1");
  });
});

describe("seedProgressHistory", () => {
  it("sets the start value and adds the first receipt of a new number goal", () => {
    const structure: TaskStructure = {
      goal: { target: "10 km", targetValue: 10, currentValue: 2 },
    };
    expect(seedProgressHistory(structure, "r0", morning).goal).toEqual({
      target: "10 km",
      targetValue: 10,
      currentValue: 2,
      startValue: 2,
      progressHistory: [
        {
          id: "r0",
          recordedAt: morning,
          before: {},
          after: { value: 2, targetValue: 10, percent: 0 },
        },
      ],
    });
    expect(
      seedProgressHistory(structure, "r0", morning, { history: false }).goal?.progressHistory,
    ).toBeUndefined();
    const percentGoal: TaskStructure = { goal: { target: "x", progress: 5 } };
    expect(seedProgressHistory(percentGoal, "r0", morning)).toBe(percentGoal);
  });
});

describe("backdatedRecordedAt", () => {
  it("dates a past day at local noon with that day's offset", () => {
    const text = backdatedRecordedAt("2025-03-10", new Date(2025, 2, 12));
    expect(text).toMatch(/^2025-03-10T12:00:00\.000[+-]\d{2}:\d{2}$/);
    expect(parseDateTime(text)?.getTime()).toBe(new Date(2025, 2, 10, 12).getTime());
  });

  it.runIf(Intl.DateTimeFormat().resolvedOptions().timeZone === "Asia/Taipei")(
    "writes +08:00 in a zone at UTC+08:00",
    () => {
      expect(backdatedRecordedAt("2025-03-10", new Date(2025, 2, 12))).toBe(
        "2025-03-10T12:00:00.000+08:00",
      );
    },
  );

  it("answers now for today, a later day or no real day", () => {
    for (const day of ["2025-03-12", "2025-03-20", "2025-02-30"]) {
      expect(backdatedRecordedAt(day, now)).toBe(now.toISOString());
    }
  });
});
