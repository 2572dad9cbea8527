import fc from "fast-check";
import { describe, expect, it } from "vitest";
import {
  applyCompletionState,
  mergeCompletionState,
  mergeGoalStepOccurrences,
  normalizeCompletionState,
  normalizeGoalStepOccurrences,
} from "./completionState";
import type { ChecklistItem, CompletionState } from "./structureTypes";

const OP_A = "a".repeat(32);
const OP_B = "b".repeat(32);

function entry(revision: number, isCompleted: boolean, operationId = OP_A) {
  return { revision, operationId, isCompleted };
}

function register(reset = entry(0, false, "initial"), actors: object[] = []): CompletionState {
  const state = normalizeCompletionState({ version: 1, reset, actors });
  if (!state) throw new Error("fixture register is invalid");
  return state;
}

const entryArb = fc.record({
  revision: fc.integer({ min: 0, max: 3 }),
  operationId: fc.constantFrom(
    "initial",
    "legacy",
    OP_A,
    OP_B,
    "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0",
  ),
  isCompleted: fc.boolean(),
});

const registerArb = fc
  .record({
    reset: entryArb,
    actors: fc.uniqueArray(
      fc.record({ taskId: fc.constantFrom("t1", "t2", "t3", "t4"), entry: entryArb }),
      { selector: (actor) => actor.taskId, maxLength: 4 },
    ),
  })
  .map(({ reset, actors }) =>
    register(
      reset,
      actors.map(({ taskId, entry }) => ({ taskId, ...entry })),
    ),
  );

describe("mergeCompletionState", () => {
  it("is commutative, associative and idempotent", () => {
    fc.assert(
      fc.property(registerArb, registerArb, registerArb, (a, b, c) => {
        expect(mergeCompletionState(a, b)).toEqual(mergeCompletionState(b, a));
        expect(mergeCompletionState(a, mergeCompletionState(b, c))).toEqual(
          mergeCompletionState(mergeCompletionState(a, b), c),
        );
        expect(mergeCompletionState(a, a)).toEqual(a);
      }),
      { numRuns: 500 },
    );
  }, 60_000);

  it("lets the clearing mark win at equal revisions and the higher revision win otherwise", () => {
    const completing = register(undefined, [{ taskId: "t1", ...entry(2, true, OP_B) }]);
    const clearing = register(undefined, [{ taskId: "t1", ...entry(2, false, OP_A) }]);
    expect(mergeCompletionState(completing, clearing).actors[0].isCompleted).toBe(false);
    const later = register(undefined, [{ taskId: "t1", ...entry(3, true) }]);
    expect(mergeCompletionState(clearing, later).actors[0].isCompleted).toBe(true);
  });

  it("takes the register with the greater reset whole", () => {
    const old = register(entry(0, false, "initial"), [{ taskId: "t1", ...entry(5, true) }]);
    const reset = register(entry(1, false), [{ taskId: "t2", ...entry(0, true) }]);
    expect(mergeCompletionState(old, reset)).toBe(reset);
  });

  it("throws when a 257th contributor would join", () => {
    const actors = (from: number, count: number) =>
      Array.from({ length: count }, (_, i) => ({
        taskId: `task-${String(from + i).padStart(3, "0")}`,
        ...entry(1, true),
      }));
    const full = register(undefined, actors(0, 256));
    expect(mergeCompletionState(full, register(undefined, actors(255, 1))).actors).toHaveLength(
      256,
    );
    expect(() => mergeCompletionState(full, register(undefined, actors(256, 1)))).toThrow(
      "Goal step contributor limit reached",
    );
  });
});

describe("normalizeCompletionState", () => {
  it("sorts actors by task id", () => {
    const state = register(undefined, [
      { taskId: "b", ...entry(0, true) },
      { taskId: "a", ...entry(0, false) },
    ]);
    expect(state.actors.map((actor) => actor.taskId)).toEqual(["a", "b"]);
  });

  it.each<[string, unknown]>([
    ["version 2", { version: 2, reset: entry(0, false), actors: [] }],
    [
      "an upper-case operation id",
      { version: 1, reset: entry(0, false, "A".repeat(32)), actors: [] },
    ],
    ["a fractional revision", { version: 1, reset: entry(1.5, false), actors: [] }],
    [
      "one task id twice",
      {
        version: 1,
        reset: entry(0, false),
        actors: [
          { taskId: "a", ...entry(0, true) },
          { taskId: "a", ...entry(1, true) },
        ],
      },
    ],
    [
      "a padded task id",
      { version: 1, reset: entry(0, false), actors: [{ taskId: " a", ...entry(0, true) }] },
    ],
    [
      "257 actors",
      {
        version: 1,
        reset: entry(0, false),
        actors: Array.from({ length: 257 }, (_, i) => ({ taskId: `t${i}`, ...entry(0, true) })),
      },
    ],
  ])("refuses %s", (_, value) => {
    expect(normalizeCompletionState(value)).toBeUndefined();
  });
});

describe("applyCompletionState", () => {
  const item: ChecklistItem = {
    id: "step",
    title: "Buy paint",
    isCompleted: false,
    source: "input",
    focus: { startedAt: "2025-01-01T10:00:00Z" },
    completionTaskId: "stale",
  };

  it("credits the completing actors when the reset is open", () => {
    const state = register(undefined, [
      { taskId: "t2", ...entry(0, true) },
      { taskId: "t1", ...entry(0, true) },
      { taskId: "t3", ...entry(0, false) },
    ]);
    expect(applyCompletionState(item, state)).toEqual({
      id: "step",
      title: "Buy paint",
      isCompleted: true,
      source: "input",
      completionTaskId: "t1",
      completionTaskIds: ["t1", "t2"],
      completionState: state,
    });
  });

  it("completes without credit when the reset is completed, and keeps focus while open", () => {
    const done = applyCompletionState(item, register(entry(1, true)));
    expect([done.isCompleted, done.completionTaskId, done.focus]).toEqual([
      true,
      undefined,
      undefined,
    ]);
    const open = applyCompletionState(item, register());
    expect([open.isCompleted, open.completionTaskId, open.focus]).toEqual([
      false,
      undefined,
      item.focus,
    ]);
  });
});

describe("goal-step occurrences", () => {
  const state = register(undefined, [{ taskId: "t1", ...entry(0, true) }]);

  it("refuses the whole map for one bad day or item id", () => {
    expect(normalizeGoalStepOccurrences({ "2025-02-30": { a: state } })).toBeUndefined();
    expect(
      normalizeGoalStepOccurrences(
        JSON.parse(`{"2025-02-03":{"__proto__":${JSON.stringify(state)}}}`),
      ),
    ).toBeUndefined();
    expect(
      normalizeGoalStepOccurrences({ "2025-02-03": { a: state, b: { version: 1 } } }),
    ).toBeUndefined();
    expect(normalizeGoalStepOccurrences({ "2025-02-03": { a: state } })).toEqual({
      "2025-02-03": { a: state },
    });
  });

  it("merges per day and item, and throws at the day and item limits", () => {
    const other = register(undefined, [{ taskId: "t2", ...entry(0, true) }]);
    const merged = mergeGoalStepOccurrences(
      { "2025-02-03": { a: state } },
      { "2025-02-03": { a: other, b: other } },
    );
    expect(merged?.["2025-02-03"].a.actors.map((actor) => actor.taskId)).toEqual(["t1", "t2"]);
    expect(merged?.["2025-02-03"].b).toBe(other);

    const items = (prefix: string) =>
      Object.fromEntries(Array.from({ length: 51 }, (_, i) => [`${prefix}${i}`, state]));
    expect(() =>
      mergeGoalStepOccurrences({ "2025-02-03": items("x") }, { "2025-02-03": items("y") }),
    ).toThrow("Goal step occurrence item limit reached");

    const days = (start: number) =>
      Object.fromEntries(
        Array.from({ length: 513 }, (_, i) => {
          const day = new Date(Date.UTC(2020, 0, 1 + start + i)).toISOString().slice(0, 10);
          return [day, { a: state }];
        }),
      );
    expect(() => mergeGoalStepOccurrences(days(0), days(513))).toThrow(
      "Goal step occurrence limit reached",
    );
  });
});
