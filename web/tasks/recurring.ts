// Whether a task is a recurring series.
import type { Task } from "./taskTypes";

/** A task recurs when it has a rule, an older frequency, weekdays or at least one revision. */
export function isRecurring(task: Task): boolean {
  return (
    task.recurrenceRule !== undefined ||
    task.recurrenceFrequency !== undefined ||
    (Array.isArray(task.recurringDays) && task.recurringDays.length > 0) ||
    (Array.isArray(task.recurrenceState?.revisions) && task.recurrenceState.revisions.length > 0)
  );
}
