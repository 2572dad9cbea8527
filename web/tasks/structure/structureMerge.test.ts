import { describe, expect, it } from "vitest";
import { createTask } from "../taskRecord";
import type { Task } from "../taskTypes";
import { applyCompletionState, normalizeCompletionState } from "./completionState";
import {
  mergeStructureCompletion,
  mergeTaskCompletion,
  occurrenceStructure,
  usesCompletionRegister,
} from "./structureMerge";
import type { ChecklistItem, CompletionState, TaskStructure } from "./structureTypes";

function register(...completedBy: string[]): CompletionState {
  return normalizeCompletionState({
    version: 1,
    reset: { revision: 0, operationId: "initial", isCompleted: false },
    actors: completedBy.map((taskId) => ({
      taskId,
      revision: 1,
      operationId: "legacy",
      isCompleted: true,
    })),
  }) as CompletionState;
}

function item(id: string, completionState?: CompletionState): ChecklistItem {
  const plain: ChecklistItem = { id, title: id, isCompleted: false, source: "input" };
  return completionState ? applyCompletionState(plain, completionState) : plain;
}

function goalStructure(items: ChecklistItem[], goalStepOccurrences?: object): TaskStructure {
  return {
    goal: { target: "Renovate" },
    items,
    ...(goalStepOccurrences ? { goalStepOccurrences } : {}),
  } as TaskStructure;
}

describe("mergeStructureCompletion", () => {
  it("merges the registers of items with the same id and keeps untouched items as they are", () => {
    const untouched = item("b");
    const local = goalStructure([item("a", register("t1")), untouched]);
    const remote = goalStructure([item("a", register("t2")), item("b")]);
    const merged = mergeStructureCompletion(local, remote);
    expect(merged?.items?.[0]).toMatchObject({
      isCompleted: true,
      completionTaskIds: ["t1", "t2"],
    });
    expect(merged?.items?.[1]).toBe(untouched);
  });

  it("answers the local structure itself when nothing changes or it has no goal", () => {
    const local = goalStructure([item("a", register("t1"))], {
      "2025-03-01": { a: register("t1") },
    });
    expect(mergeStructureCompletion(local, local)).toBe(local);
    const plain = { items: [item("a")] };
    expect(mergeStructureCompletion(plain, goalStructure([item("a", register("t2"))]))).toBe(plain);
  });

  it("merges goal-step occurrences of both sides", () => {
    const local = goalStructure([], { "2025-03-01": { a: register("t1") } });
    const remote = goalStructure([], { "2025-03-02": { a: register("t2") } });
    expect(Object.keys(mergeStructureCompletion(local, remote)?.goalStepOccurrences ?? {})).toEqual(
      ["2025-03-01", "2025-03-02"],
    );
  });
});

describe("mergeTaskCompletion", () => {
  const snapshot = (structure: TaskStructure) => ({
    title: "Renovate",
    note: "",
    category: "",
    priority: 50,
    estimatedMinutes: 25,
    taskType: "schedule" as const,
    structure,
  });

  function seriesWith(completedBy: string): Task {
    return createTask({
      id: "s1",
      title: "Renovate",
      recurrenceFrequency: "daily",
      recurrenceState: {
        exceptions: {
          "2025-03-04": { task: snapshot(goalStructure([item("a", register(completedBy))])) },
        },
        revisions: [
          { from: "2025-03-10", task: snapshot(goalStructure([item("a", register(completedBy))])) },
        ],
      },
    });
  }

  it("merges exception days present on both sides and revisions matched by their first day", () => {
    const merged = mergeTaskCompletion(seriesWith("t1"), seriesWith("t2"));
    const state = merged.recurrenceState;
    expect(state?.exceptions["2025-03-04"].task?.structure?.items?.[0].completionTaskIds).toEqual([
      "t1",
      "t2",
    ]);
    expect(state?.revisions[0].task.structure?.items?.[0].completionTaskIds).toEqual(["t1", "t2"]);
  });

  it("answers the local task itself when nothing changes", () => {
    const local = seriesWith("t1");
    expect(mergeTaskCompletion(local, seriesWith("t1"))).toBe(local);
  });
});

describe("occurrenceStructure", () => {
  it("applies the day's registers and leaves out the occurrence map", () => {
    const structure = goalStructure([item("a"), item("b")], {
      "2025-03-01": { a: register("t1") },
    });
    const day = occurrenceStructure(structure, "2025-03-01");
    expect(day?.goalStepOccurrences).toBeUndefined();
    expect(day?.items?.map((entry) => entry.isCompleted)).toEqual([true, false]);
    expect(occurrenceStructure(structure, "2025-03-02")?.items?.[0].isCompleted).toBe(false);
    expect(occurrenceStructure({ goalStepOccurrences: {} }, "2025-03-01")).toBeUndefined();
  });
});

describe("usesCompletionRegister", () => {
  it("finds registers in the structure, in snapshots and in the row form", () => {
    expect(usesCompletionRegister(createTask({ title: "x" }))).toBe(false);
    expect(usesCompletionRegister({ structure: goalStructure([item("a", register())]) })).toBe(
      true,
    );
    expect(
      usesCompletionRegister({
        recurrence_state: {
          exceptions: {},
          revisions: [
            {
              from: "2025-03-01",
              task: { structure: { goalStepOccurrences: { "2025-03-01": { a: register() } } } },
            },
          ],
        },
      }),
    ).toBe(true);
  });
});
