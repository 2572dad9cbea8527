// The days a task belongs to, occurrence ids, and the small predicates the views ask of a task.
import { dayKey, parseDateTime } from "../dates";
import { isRecurring } from "../recurring";
import { isObject } from "../structure/text";
import type { Task } from "../taskTypes";

export const OCCURRENCE_SEPARATOR = "::";

// The days of recently read texts: a list view reads the same few thousand texts on every
// render. Emptied when full.
const textDays = new Map<string, string | undefined>();
const TEXT_DAYS_SIZE = 20_000;

/** The local day of a date or date-time text, or undefined when it does not parse. */
export function dayOfText(text: unknown): string | undefined {
  if (typeof text !== "string") return undefined;
  if (textDays.has(text)) return textDays.get(text);
  const date = parseDateTime(text);
  const day = date ? dayKey(date) : undefined;
  if (textDays.size >= TEXT_DAYS_SIZE) textDays.clear();
  textDays.set(text, day);
  return day;
}

/** A reminder task: its type or its category is "reminder". */
export function isReminderTask(task: Pick<Task, "taskType" | "taskCategory">): boolean {
  return task.taskType === "reminder" || task.taskCategory === "reminder";
}

export function taskStart(task: Partial<Task>): string | undefined {
  return task.scheduledStart ?? task.startTime;
}

export function taskEnd(task: Partial<Task>): string | undefined {
  return task.scheduledEnd ?? task.endTime;
}

/**
 * The day a task belongs to: a reminder's reminder day, else its start or deadline; other tasks
 * their start, else deadline, else reminder.
 */
export function taskAnchorDay(task: Partial<Task>): string | undefined {
  const order = isReminderTask(task as Task)
    ? [task.reminderAt, taskStart(task), task.deadline]
    : [taskStart(task), task.deadline, task.reminderAt];
  for (const text of order) {
    const day = dayOfText(text);
    if (day !== undefined) return day;
  }
  return undefined;
}

export function occurrenceId(taskId: string, day: string): string {
  return `${taskId}${OCCURRENCE_SEPARATOR}${day}`;
}

/** Splits an occurrence id into the series id and the day; a plain id has no day. */
export function parseOccurrenceId(id: string): { taskId: string; day?: string } {
  const match = /^(.*)::(\d{4}-\d{2}-\d{2})$/s.exec(id);
  return match ? { taskId: match[1], day: match[2] } : { taskId: id };
}

export function isParcelTask(task: Task): boolean {
  const parcel = task.structure?.parcel;
  return isObject(parcel) && Array.isArray(parcel.codes) && parcel.codes.length > 0;
}

export function isMemoTask(task: Task): boolean {
  const memo = task.structure?.memo;
  return isObject(memo) && memo.enabled === true;
}

/** A recurring task is completed on the days in `completedDates`, any other by `isCompleted`. */
export function isCompletedOn(task: Task, day: string = dayKey()): boolean {
  if (isRecurring(task)) {
    return Array.isArray(task.completedDates) && task.completedDates.includes(day);
  }
  return task.isCompleted === true;
}
