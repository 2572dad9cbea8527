import { describe, expect, it } from "vitest";
import type { Goal } from "../structure/structureTypes";
import {
  canBackdate,
  formatProgress,
  goalStartValue,
  isConsistent,
  progressSnapshot,
} from "./snapshot";

const now = new Date(2025, 2, 10, 15, 0);

function receiptAt(date: Date, after: object, before: object = {}) {
  return { id: `r${date.getTime()}`, recordedAt: date.toISOString(), before, after };
}

describe("goal start value and snapshot", () => {
  it("measures a weight goal from its earliest receipt", () => {
    const goal: Goal = {
      target: "70 kg",
      targetValue: 70,
      currentValue: 78,
      unit: "kg",
      progressHistory: [receiptAt(new Date(2025, 0, 1), { value: 80 })],
    };
    expect(goalStartValue(goal)).toBe(80);
    expect(progressSnapshot({ goal })).toEqual({
      value: 78,
      targetValue: 70,
      percent: 20,
      unit: "kg",
    });
  });

  it.each<[string, Goal, number]>([
    ["the stored start", { target: "x", targetValue: 10, currentValue: 4, startValue: 2 }, 2],
    ["a decreasing goal's current value", { target: "x", targetValue: 70, currentValue: 80 }, 80],
    [
      "zero for a rising goal without receipts",
      { target: "x", targetValue: 10, currentValue: 4 },
      0,
    ],
    ["zero without a number target", { target: "x", currentValue: 4 }, 0],
  ])("takes %s", (_, goal, start) => {
    expect(goalStartValue(goal)).toBe(start);
  });

  it("counts checklist items and takes their share as the percentage of a goal without one", () => {
    const items = [true, false, false, true].map((isCompleted, i) => ({
      id: `i${i}`,
      title: "x",
      isCompleted,
      source: "input" as const,
    }));
    expect(progressSnapshot({ goal: { target: "x" }, items })).toEqual({
      percent: 50,
      completedItems: 2,
      totalItems: 4,
    });
    expect(progressSnapshot({ goal: { target: "x", progress: 10 }, items }).percent).toBe(10);
  });

  it("gives 100 for a target equal to the start only when reached", () => {
    const goal: Goal = { target: "x", targetValue: 5, startValue: 5, currentValue: 5 };
    expect(progressSnapshot({ goal }).percent).toBe(100);
    expect(progressSnapshot({ goal: { ...goal, currentValue: 6 } }).percent).toBe(0);
  });
});

describe("consistency and back-dating", () => {
  const today = new Date(2025, 2, 10, 9, 0);
  const numberGoal: Goal = {
    target: "10 km",
    targetValue: 10,
    currentValue: 4,
    progressHistory: [receiptAt(today, { value: 4 })],
  };

  it("tells whether the latest receipt matches the goal", () => {
    expect(isConsistent(numberGoal)).toBe(true);
    expect(isConsistent({ ...numberGoal, currentValue: 5 })).toBe(false);
    expect(
      isConsistent({
        target: "x",
        progress: 40,
        progressHistory: [receiptAt(today, { percent: 40 })],
      }),
    ).toBe(true);
    expect(isConsistent({ target: "x" })).toBe(true);
  });

  it("lets a receipt move only before the latest receipt's day, or before today when out of step", () => {
    const yesterday = new Date(2025, 2, 9, 12).toISOString();
    const earlierToday = new Date(2025, 2, 10, 8).toISOString();
    expect(canBackdate(numberGoal, yesterday, now)).toBe(true);
    expect(canBackdate(numberGoal, earlierToday, now)).toBe(false);
    expect(canBackdate(numberGoal, "2025-03-09T12:00", now)).toBe(false);
    const lastWeek = {
      ...numberGoal,
      progressHistory: [receiptAt(new Date(2025, 2, 3, 9), { value: 3 })],
    };
    expect(canBackdate(lastWeek, new Date(2025, 2, 5, 12).toISOString(), now)).toBe(true);
    expect(canBackdate({ target: "x" }, yesterday, now)).toBe(false);
  });
});

describe("formatProgress", () => {
  it.each<[object, string | undefined]>([
    [{ value: 5000, unit: "steps" }, "5,000 steps"],
    [{ value: 2.456 }, "2.46"],
    [{ percent: 40 }, "40%"],
    [{}, undefined],
  ])("%j reads %s", (snapshot, text) => {
    expect(formatProgress(snapshot)).toBe(text);
  });
});
