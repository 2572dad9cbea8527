import { describe, expect, it } from "vitest";
import type { Goal, ProgressEntry, TaskStructure } from "../structure/structureTypes";
import { editProgressHistory } from "./edit";

const now = new Date("2025-03-10T12:00:00.000Z");

function receipt(id: string, hour: number, value: number, beforeValue?: number): ProgressEntry {
  const snapshot = (v: number) => ({ value: v, targetValue: 10, percent: v * 10 });
  return {
    id,
    recordedAt: `2025-03-10T0${hour}:00:00.000Z`,
    before: beforeValue === undefined ? {} : snapshot(beforeValue),
    after: snapshot(value),
  };
}

function counter(
  currentValue: number,
  history: ProgressEntry[],
  extra: Partial<Goal> = {},
): TaskStructure {
  return {
    goal: {
      target: "10 km",
      targetValue: 10,
      startValue: 0,
      currentValue,
      progressHistory: history,
      ...extra,
    },
  };
}

const three = [receipt("a", 1, 1), receipt("b", 2, 3, 1), receipt("c", 3, 5, 3)];

describe("editProgressHistory", () => {
  it("relinks the next receipt when the middle one is deleted", () => {
    const history = editProgressHistory(counter(5, three), { kind: "delete", entryId: "b" }, now)
      .goal?.progressHistory;
    expect(history?.map((entry) => entry.id)).toEqual(["a", "c"]);
    expect(history?.[1].before).toEqual(three[0].after);
  });

  it("moves a consistent goal's current value back when its last receipt is deleted", () => {
    const goal = editProgressHistory(
      counter(5, three, { updatedBy: "Mia" }),
      { kind: "delete", entryId: "c" },
      now,
    ).goal;
    expect([goal?.currentValue, goal?.updatedBy]).toEqual([3, undefined]);
    const drifted = editProgressHistory(
      counter(7, three),
      { kind: "delete", entryId: "c" },
      now,
    ).goal;
    expect(drifted?.currentValue).toBe(7);
  });

  it("refuses a correction more than 60,000 ms in the future", () => {
    const structure = counter(5, three);
    const edit = (offset: number) =>
      editProgressHistory(
        structure,
        {
          kind: "update",
          entryId: "b",
          recordedAt: new Date(now.getTime() + offset).toISOString(),
          currentValue: 4,
        },
        now,
      );
    expect(edit(120_000)).toBe(structure);
    expect(edit(60_000)).not.toBe(structure);
  });

  it("corrects a receipt, moves it by its new time and relinks its neighbours", () => {
    const goal = editProgressHistory(
      counter(5, three),
      { kind: "update", entryId: "a", recordedAt: "2025-03-10T04:00:00.000Z", currentValue: 6 },
      now,
    ).goal;
    expect(goal?.progressHistory).toEqual([
      { ...three[1], before: {} },
      { ...three[2] },
      {
        id: "a",
        recordedAt: "2025-03-10T04:00:00.000Z",
        before: three[2].after,
        after: { value: 6, targetValue: 10, percent: 60 },
      },
    ]);
    expect(goal?.currentValue).toBe(6);
  });

  it("moves the start value when the first receipt of a history that began empty is corrected", () => {
    const goal = editProgressHistory(
      counter(5, three, { startValue: 1 }),
      { kind: "update", entryId: "a", recordedAt: "2025-03-10T01:00:00.000Z", currentValue: 2 },
      now,
    ).goal;
    expect(goal?.startValue).toBe(2);
    expect(goal?.progressHistory?.[0]).toEqual({
      ...three[0],
      after: { value: 2, targetValue: 10, percent: 0 },
    });
    expect(goal?.progressHistory?.[1].before).toEqual({ value: 2, targetValue: 10, percent: 0 });
  });

  it("corrects a percentage receipt with a rounded, clamped percentage", () => {
    const structure: TaskStructure = {
      goal: {
        target: "Learn",
        progress: 40,
        progressHistory: [
          { id: "p", recordedAt: "2025-03-10T01:00:00.000Z", before: {}, after: { percent: 40 } },
        ],
      },
    };
    const goal = editProgressHistory(
      structure,
      { kind: "update", entryId: "p", recordedAt: "2025-03-10T01:00:00.000Z", progress: 140.4 },
      now,
    ).goal;
    expect([goal?.progress, goal?.progressHistory?.[0].after]).toEqual([100, { percent: 100 }]);
    const invalid = {
      kind: "update" as const,
      entryId: "p",
      recordedAt: "2025-03-10T01:00:00.000Z",
    };
    expect(editProgressHistory(structure, invalid, now)).toBe(structure);
  });

  it("restores a deleted receipt by its time and relinks the next one", () => {
    const without = editProgressHistory(counter(5, three), { kind: "delete", entryId: "b" }, now);
    const goal = editProgressHistory(without, { kind: "restore", entry: three[1] }, now).goal;
    expect(goal?.progressHistory).toEqual(three);
    expect(
      editProgressHistory(counter(5, three), { kind: "restore", entry: three[1] }, now).goal
        ?.progressHistory,
    ).toBe(three);
  });

  it("answers the structure itself for an unknown receipt or a structure without goal", () => {
    const structure = counter(5, three);
    expect(editProgressHistory(structure, { kind: "delete", entryId: "zz" }, now)).toBe(structure);
    const plain: TaskStructure = { memo: { enabled: true } };
    expect(editProgressHistory(plain, { kind: "delete", entryId: "a" }, now)).toBe(plain);
  });
});
