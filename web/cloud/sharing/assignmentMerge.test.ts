import { describe, expect, it } from "vitest";
import { dayKey } from "../../tasks/dates";
import { createTask } from "../../tasks/taskRecord";
import type { Task } from "../../tasks/taskTypes";
import { createWorkspace } from "../../tasks/workspace";
import type { Account } from "../../tasks/workspaceTypes";
import { mergeAssignmentRows } from "./assignmentMerge";

const ME = "11111111-1111-4111-8111-111111111111";
const FRIEND = "22222222-2222-4222-8222-222222222222";
const T0 = "2026-05-01T08:00:00.000Z";
const T1 = "2026-05-01T09:00:00.000Z";
const T2 = "2026-05-01T10:00:00.000Z";
const NOW = "2026-05-02T12:00:00.000Z";

function account(tasks: Task[], deleted: Record<string, string> = {}): Account {
  const workspace = createWorkspace("en");
  return { ...workspace.accounts[workspace.owner], tasks, deleted };
}

function task(id: string, updatedAt = T1, extra: Partial<Task> = {}): Task {
  return createTask({ id, title: `task ${id}`, createdAt: T0, updatedAt, ...extra });
}

function row(extra: Record<string, unknown>) {
  return {
    id: "as-1",
    assigner_id: ME,
    assignee_id: FRIEND,
    status: "pending",
    task_snapshot: { title: "Water plants", collaborationMode: "together" },
    source_task_id: "src",
    accepted_task_id: null,
    completed_at: null,
    created_at: T0,
    updated_at: T2,
    ...extra,
  };
}

describe("the sharer's task", () => {
  it.each([
    ["pending", "together", { sharedTaskRole: "assigned", collaborationMode: "together" }],
    ["accepted", "help", { sharedTaskRole: "assigned", collaborationMode: "help" }],
    ["completed", "nonsense", { sharedTaskRole: "assigned", collaborationMode: "together" }],
  ])("a %s row (%s) links the source task", (status, mode, links) => {
    const before = account([task("src")]);
    const rows = [row({ status, task_snapshot: { title: "x", collaborationMode: mode } })];
    const [linked] = mergeAssignmentRows(before, rows, ME, NOW).tasks;
    expect(linked).toMatchObject({ id: "src", assignmentId: "as-1", ...links });
  });

  it.each(["rejected", "retracted", "abandoned"])("a %s row unlinks the task", (status) => {
    const before = account([
      task("src", T1, {
        assignmentId: "as-1",
        sharedTaskRole: "assigned",
        collaborationMode: "help",
      }),
    ]);
    const [unlinked] = mergeAssignmentRows(before, [row({ status })], ME, NOW).tasks;
    expect(unlinked.assignmentId).toBeUndefined();
    expect(unlinked.sharedTaskRole).toBeUndefined();
    expect(unlinked.collaborationMode).toBeUndefined();
  });

  it("leaves a task linked to another share alone", () => {
    const before = account([task("src", T1, { assignmentId: "as-other" })]);
    expect(mergeAssignmentRows(before, [row({ status: "accepted" })], ME, NOW)).toBe(before);
  });

  // Completion taken from the row: always in "help" mode, in "together" only when the row is newer.
  it.each([
    ["help", T2, true],
    ["help", T0, true],
    ["together", T2, true],
    ["together", T0, false],
  ])("a completed %s row updated at %s completes the task: %s", (mode, updated, completes) => {
    const local = task("src", T1);
    const rows = [
      row({
        status: "completed",
        updated_at: updated,
        completed_at: "2026-05-01T07:30:00.000Z",
        task_snapshot: { title: "x", collaborationMode: mode },
      }),
    ];
    const [merged] = mergeAssignmentRows(account([local]), rows, ME, NOW).tasks;
    expect(merged.isCompleted).toBe(completes);
    expect(merged.completedDates).toEqual(
      completes ? [dayKey(new Date("2026-05-01T07:30:00.000Z"))] : [],
    );
  });

  it("reopens a completed task when a help share is accepted again", () => {
    const local = task("src", T1, { isCompleted: true, completedDates: ["2026-05-01"] });
    const rows = [row({ status: "accepted", task_snapshot: { collaborationMode: "help" } })];
    const [merged] = mergeAssignmentRows(account([local]), rows, ME, NOW).tasks;
    expect(merged).toMatchObject({ isCompleted: false, completedDates: [] });
  });

  it("answers the same account when the rows change nothing", () => {
    const before = account([
      task("src", T1, {
        assignmentId: "as-1",
        sharedTaskRole: "assigned",
        collaborationMode: "together",
      }),
    ]);
    expect(mergeAssignmentRows(before, [row({ status: "pending" })], ME, NOW)).toBe(before);
    const stranger = row({ assigner_id: "x", assignee_id: "y" });
    expect(mergeAssignmentRows(before, [stranger], ME, NOW)).toBe(before);
  });
});

describe("the friend's copy", () => {
  const received = (extra: Record<string, unknown> = {}) =>
    row({
      assigner_id: FRIEND,
      assignee_id: ME,
      status: "accepted",
      accepted_task_id: "copy",
      task_snapshot: {
        title: "Water plants",
        note: "the balcony ones",
        collaborationMode: "help",
        structure: { alarm: { enabled: true }, kind: "other" },
      },
      ...extra,
    });

  it("creates the accepted copy from the snapshot, open, with the row's times", () => {
    const merged = mergeAssignmentRows(account([]), [received()], ME, NOW);
    expect(merged.tasks).toHaveLength(1);
    expect(merged.tasks[0]).toMatchObject({
      id: "copy",
      title: "Water plants",
      note: "the balcony ones",
      isCompleted: false,
      completedDates: [],
      createdAt: T0,
      updatedAt: T2,
      assignmentId: "as-1",
      sharedTaskRole: "delegated",
      collaborationMode: "help",
    });
    expect(merged.tasks[0].structure?.alarm).toBeUndefined();
  });

  it("rebuilds a copy from a newer row, keeping its own alarm and completion days", () => {
    const local = task("copy", T1, {
      title: "old",
      completedDates: ["2026-04-30"],
      structure: { alarm: { enabled: true } },
      assignmentId: "as-1",
      sharedTaskRole: "delegated",
    });
    const [copy] = mergeAssignmentRows(
      account([local]),
      [received({ status: "completed" })],
      ME,
      NOW,
    ).tasks;
    expect(copy).toMatchObject({ title: "Water plants", isCompleted: true, updatedAt: T2 });
    expect(copy.completedDates).toEqual(["2026-04-30"]);
    expect(copy.structure?.alarm).toEqual({ enabled: true });
  });

  it("only links a copy that is newer than its row", () => {
    const local = task("copy", "2026-05-01T11:00:00.000Z", { title: "my edit" });
    const [copy] = mergeAssignmentRows(account([local]), [received()], ME, NOW).tasks;
    expect(copy).toMatchObject({
      title: "my edit",
      assignmentId: "as-1",
      sharedTaskRole: "delegated",
    });
  });

  it.each(["retracted", "abandoned"])("a %s share removes the copy and records it", (status) => {
    const local = task("copy", T1, { assignmentId: "as-1", sharedTaskRole: "delegated" });
    const merged = mergeAssignmentRows(account([local]), [received({ status })], ME, NOW);
    expect(merged.tasks).toEqual([]);
    expect(merged.deleted).toEqual({ copy: NOW });
  });

  it.each(["pending", "rejected"])("a %s share makes no copy", (status) => {
    const before = account([]);
    expect(mergeAssignmentRows(before, [received({ status })], ME, NOW)).toBe(before);
  });

  it("does not bring back a copy the user deleted", () => {
    const before = account([], { copy: T1 });
    expect(mergeAssignmentRows(before, [received()], ME, NOW)).toBe(before);
  });
});
