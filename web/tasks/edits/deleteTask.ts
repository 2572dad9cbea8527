// Deleting a task, one occurrence of a series, or a series from one day on.
import { isDayKey } from "../dates";
import { parseOccurrenceId } from "../occurrences/taskDays";
import { snapshotOf } from "../occurrences/version";
import { isRecurring } from "../recurring";
import type { RecurrenceState, Task } from "../taskTypes";
import { validateTask } from "../validateTask";
import type { Account } from "../workspaceTypes";
import { assertWritable, findTaskIndex, withTaskAt, type EditScope } from "./accountTasks";

function stoppedFrom(task: Task, day: string, stamp: string): Task {
  const state: RecurrenceState = task.recurrenceState ?? { exceptions: {}, revisions: [] };
  const exceptions = Object.fromEntries(
    Object.entries(state.exceptions).filter(([exceptionDay]) => exceptionDay < day),
  );
  const revisions = [
    ...state.revisions.filter((revision) => revision.from < day),
    { from: day, task: snapshotOf(task), stopped: true },
  ];
  return { ...task, updatedAt: stamp, recurrenceState: { ...state, exceptions, revisions } };
}

function cancelled(task: Task, day: string, stamp: string): Task {
  const state: RecurrenceState = task.recurrenceState ?? { exceptions: {}, revisions: [] };
  const exceptions = { ...state.exceptions, [day]: { cancelled: true } };
  return { ...task, updatedAt: stamp, recurrenceState: { ...state, exceptions } };
}

/**
 * Deletes a task (its id may be an occurrence id). A whole task leaves the list and gets a
 * tombstone; "single" cancels one day of a series and "following" ends it on that day. An
 * unknown id answers the same account. A series that would become invalid (too large, too many
 * exceptions) throws the validator's code and the account stays as it was.
 */
export function deleteTask(
  account: Account,
  target: { id: string },
  scope: EditScope = "all",
  day?: string,
): Account {
  const { taskId, day: idDay } = parseOccurrenceId(target.id);
  const occurrenceDay = day ?? idDay;
  const index = findTaskIndex(account, taskId);
  if (index < 0) return account;
  const task = account.tasks[index];
  assertWritable(task);
  const now = new Date();
  const stamp = now.toISOString();
  if (isRecurring(task) && scope !== "all") {
    if (!isDayKey(occurrenceDay)) throw new Error("occurrence-date-required");
    const next =
      scope === "single"
        ? cancelled(task, occurrenceDay, stamp)
        : stoppedFrom(task, occurrenceDay, stamp);
    return withTaskAt(account, index, validateTask(next));
  }
  return {
    ...account,
    tasks: account.tasks.filter((_, position) => position !== index),
    deleted: { ...account.deleted, [taskId]: stamp },
  };
}
