// Replacing or adding a whole task (restore, undo, import, the assistant's proposals).
import {
  mergeOccurrenceProgress,
  type OccurrenceProgressUpdate,
} from "../goalProgress/occurrenceProgress";
import { recordProgressChange } from "../goalProgress/record";
import {
  goalOf,
  hasSharedProgress,
  progressFields,
  spreadSeriesProgress,
} from "../goalProgress/series";
import { projectOccurrence, withSeriesProgress } from "../occurrences/project";
import { occursOnDay } from "../occurrences/version";
import { isRecurring } from "../recurring";
import type { Task } from "../taskTypes";
import { validateTask } from "../validateTask";
import type { Account } from "../workspaceTypes";
import {
  assertNotDeleted,
  assertWritable,
  findTaskIndex,
  newEntryId,
  withStructure,
  withTaskAt,
} from "./accountTasks";

/** Per-day progress changes between two versions of a series whose occurrences keep their own. */
function occurrenceUpdates(
  existing: Task,
  next: Task,
  now: Date,
  stamp: string,
): OccurrenceProgressUpdate[] {
  const updates: OccurrenceProgressUpdate[] = [];
  for (const [day, exception] of Object.entries(next.recurrenceState?.exceptions ?? {})) {
    if (!goalOf(exception.task)?.progressHistory?.length) continue;
    if (!occursOnDay(existing, day) || !occursOnDay(next, day)) continue;
    const before = projectOccurrence(existing, day).structure;
    const after = projectOccurrence(next, day).structure;
    const recorded = recordProgressChange(before, after, newEntryId(), stamp, now);
    updates.push({ day, receipts: recorded?.goal?.progressHistory ?? [], authoritative: true });
  }
  return updates;
}

/**
 * Puts a whole task into the account: a new one is appended unchanged, an existing one is
 * replaced with its progress change recorded. Throws a validation code, "deleted-task-id" or
 * "shared-task-readonly".
 */
export function upsertTask(account: Account, task: Task): Account {
  validateTask(task);
  assertNotDeleted(account, task.id);
  const index = findTaskIndex(account, task.id);
  const existing = index >= 0 ? account.tasks[index] : undefined;
  assertWritable(existing);
  if (!existing) return withTaskAt(account, -1, task);

  const now = new Date();
  const stamp = now.toISOString();
  let result: Task;
  if (isRecurring(existing) && isRecurring(task) && hasSharedProgress(task)) {
    const recorded = recordProgressChange(
      withSeriesProgress(existing).structure,
      withSeriesProgress(task).structure,
      newEntryId(),
      stamp,
      now,
    );
    const goal = recorded?.goal;
    result = goal ? spreadSeriesProgress(task, progressFields(goal)) : task;
  } else if (isRecurring(existing)) {
    const updates = isRecurring(task) ? occurrenceUpdates(existing, task, now, stamp) : [];
    result = mergeOccurrenceProgress(existing, task, updates);
  } else {
    const structure = recordProgressChange(
      existing.structure,
      task.structure,
      newEntryId(),
      stamp,
      now,
    );
    result = withStructure(task, structure);
  }
  result = validateTask({ ...result, updatedAt: stamp });
  return withTaskAt(account, index, result);
}
