// How the editor and the cards see a task, and the order of agenda lists.
import { projectOccurrence, withSeriesProgress } from "../occurrences/project";
import { isRecurring } from "../recurring";
import type { Task } from "../taskTypes";

/**
 * A recurring task's occurrence on the date (keeping the series' id), the series with its
 * shared progress without a date, or the task itself.
 */
export function editorTaskView(task: Task, date?: string): Task {
  if (!isRecurring(task)) return task;
  if (date === undefined) return withSeriesProgress(task);
  return { ...projectOccurrence(task, date), id: task.id };
}

/** The text agenda lists compare: the reminder, else the start, else the deadline. */
export function agendaSortKey(task: Task): string {
  return task.reminderAt || task.scheduledStart || task.startTime || task.deadline || "";
}
