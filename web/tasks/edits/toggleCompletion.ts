// Completing a task or one occurrence of a series, and taking the completion back.
import { dayKey } from "../dates";
import { parseOccurrenceId } from "../occurrences/taskDays";
import { isRecurring } from "../recurring";
import { rebuildCompletionTimes } from "../structure/completionTimes";
import type { Task } from "../taskTypes";
import { validateTask } from "../validateTask";
import type { Account } from "../workspaceTypes";
import { assertWritable, findTaskIndex, withTaskAt } from "./accountTasks";

/**
 * Toggles the completion of a task, or of a series on one day (the occurrence's day, else the
 * given day, else today). An unknown id answers the same account.
 */
export function toggleTaskCompletion(
  account: Account,
  target: { id: string },
  day?: string,
): Account {
  const parsed = parseOccurrenceId(target.id);
  const index = findTaskIndex(account, parsed.taskId);
  if (index < 0) return account;
  const task = account.tasks[index];
  assertWritable(task);
  const now = new Date();
  const toggledDay = parsed.day ?? day ?? dayKey(now);
  let next: Task;
  if (isRecurring(task)) {
    const completedDates = task.completedDates.includes(toggledDay)
      ? task.completedDates.filter((completed) => completed !== toggledDay)
      : [...task.completedDates, toggledDay];
    next = { ...task, completedDates };
  } else if (task.isCompleted) {
    next = { ...task, isCompleted: false, completedDates: [] };
  } else {
    next = { ...task, isCompleted: true, completedDates: [toggledDay] };
  }
  next = rebuildCompletionTimes(task, next, { at: now });
  next = validateTask({ ...next, updatedAt: now.toISOString() });
  return withTaskAt(account, index, next);
}
