// The Today list's queries, shared by the Today page, the assistant and the widget summary.
import { parseDateTime, dayKey } from "./dates";
import { occurrencesInRange } from "./occurrences/range";
import {
  dayOfText,
  isCompletedOn,
  isMemoTask,
  isParcelTask,
  isReminderTask,
  taskAnchorDay,
} from "./occurrences/taskDays";
import { isRecurring } from "./recurring";
import type { Task } from "./taskTypes";

/** One entry of the Today list: a task, or one occurrence of a series on the day. */
export interface TodayEntry {
  task: Task;
  /** The occurrence's day, for an occurrence of a recurring task. */
  date?: string;
  /** The occurrence's own version of the task. */
  projection?: Task;
}

export function isGoalTask(task: Task): boolean {
  const target = task.structure?.goal?.target;
  return typeof target === "string" && target.trim() !== "";
}

function present(value: unknown): value is string {
  return typeof value === "string" && value !== "";
}

/** The day a task is due: its first date of reminder, deadline, end, start; an end at midnight counts for the day before. */
export function dueDay(task: Task): string | undefined {
  // Asked of every task whenever the day's list is counted: the candidates are looked at in
  // turn, without gathering them first.
  if (isReminderTask(task) && present(task.reminderAt)) return dayOfText(task.reminderAt);
  if (present(task.deadline)) return dayOfText(task.deadline);
  const end = task.endTime ?? task.scheduledEnd;
  if (present(end)) {
    if (end.length <= 10) return dayOfText(end);
    const date = parseDateTime(end);
    return date ? dayKey(new Date(date.getTime() - 1)) : undefined;
  }
  if (present(task.startTime)) return dayOfText(task.startTime);
  if (present(task.scheduledStart)) return dayOfText(task.scheduledStart);
  if (present(task.reminderAt)) return dayOfText(task.reminderAt);
  return undefined;
}

/** A task of the user's own: not archived, not assigned or shared by someone, not a parcel. */
export function isPersonalTask(task: Task): boolean {
  const shared = task as { assignmentId?: unknown; sharedTaskRole?: unknown };
  return (
    task.archivedAt === undefined &&
    !shared.assignmentId &&
    !shared.sharedTaskRole &&
    !isParcelTask(task)
  );
}

/** A one-off task that is not completed on the day and was due before it. */
export function isOverdue(task: Task, day: string): boolean {
  if (isRecurring(task)) return false;
  const due = dueDay(task);
  return due !== undefined && due < day && !isCompletedOn(task, day);
}

/** A one-off task completed on that day. */
export function isOneOffDoneToday(task: Task, day: string): boolean {
  return !isRecurring(task) && task.isCompleted === true && task.completedDates.at(-1) === day;
}

/** Tasks the Today list leaves out: goals, archived tasks, parcels and memos. */
function isListed(task: Task): boolean {
  return (
    !isGoalTask(task) && task.archivedAt === undefined && !isParcelTask(task) && !isMemoTask(task)
  );
}

/** How many of the day's entries are left and done. */
export function todayCounts(tasks: readonly Task[], day: string): { left: number; done: number } {
  let left = 0;
  let done = 0;
  for (const task of tasks) {
    if (!isListed(task)) continue;
    if (isOverdue(task, day)) {
      left += 1;
      continue;
    }
    const entries = occurrencesInRange(task, day, day);
    if (entries.length === 0) {
      if (isOneOffDoneToday(task, day)) done += 1;
      continue;
    }
    for (const entry of entries) {
      if (isCompletedOn(task, entry.date ?? day)) done += 1;
      else left += 1;
    }
  }
  return { left, done };
}

/** The key of an entry in the user's order: the occurrence id, else the task id. */
export function todayEntryKey(entry: TodayEntry): string {
  return entry.date === undefined ? entry.task.id : `${entry.task.id}::${entry.date}`;
}

function isEntryDone(entry: TodayEntry, day: string): boolean {
  return isCompletedOn(entry.task, entry.date ?? day);
}

/**
 * The day's entries, split into pending and done. Pending entries follow the user's order when
 * one is given (entries it lacks last), else overdue one-off tasks come first.
 */
export function todayEntries(
  tasks: readonly Task[],
  day: string,
  order?: readonly string[] | null,
): { pending: TodayEntry[]; done: TodayEntry[] } {
  const candidates: {
    entries: TodayEntry[];
    done: number;
    anchor: string;
    priority: number;
  }[] = [];
  const overdue = new Set<Task>();
  for (const task of tasks) {
    if (!isListed(task)) continue;
    const occurrences = occurrencesInRange(task, day, day);
    if (isOverdue(task, day)) overdue.add(task);
    else if (occurrences.length === 0 && !isOneOffDoneToday(task, day)) continue;
    const entries = occurrences.map((occurrence): TodayEntry =>
      occurrence.date === undefined
        ? { task }
        : { task, date: occurrence.date, projection: occurrence.task },
    );
    // The sort keys, worked out once per task rather than on every comparison.
    candidates.push({
      entries: entries.length > 0 ? entries : [{ task }],
      done: isCompletedOn(task, day) ? 1 : 0,
      anchor: taskAnchorDay(task) ?? "9999",
      priority: -(typeof task.priority === "number" ? task.priority : 0),
    });
  }
  candidates.sort((a, b) => {
    if (a.done !== b.done) return a.done - b.done;
    if (a.anchor !== b.anchor) return a.anchor < b.anchor ? -1 : 1;
    return a.priority - b.priority;
  });
  const all = candidates.flatMap((candidate) => candidate.entries);
  const done = all.filter((entry) => isEntryDone(entry, day));
  const pending = all.filter((entry) => !isEntryDone(entry, day));
  if (order) {
    const position = new Map(order.map((key, index) => [key, index]));
    const place = (entry: TodayEntry) => position.get(todayEntryKey(entry)) ?? Infinity;
    pending.sort((a, b) => place(a) - place(b));
  } else {
    const overdueFirst = (entry: TodayEntry) =>
      entry.date === undefined && overdue.has(entry.task) ? 0 : 1;
    pending.sort((a, b) => overdueFirst(a) - overdueFirst(b));
  }
  return { pending, done };
}

const timeFormats = new Map<string, Intl.DateTimeFormat>();

function timeFormat(locale: string): Intl.DateTimeFormat {
  let format = timeFormats.get(locale);
  if (!format) {
    const options: Intl.DateTimeFormatOptions = { hour: "numeric", minute: "2-digit" };
    try {
      format = new Intl.DateTimeFormat(locale, options);
    } catch {
      format = new Intl.DateTimeFormat(undefined, options);
    }
    timeFormats.set(locale, format);
  }
  return format;
}

/** The clock time of the task's reminder, else its start; empty for all-day and date-only values. */
export function taskTimeLabel(task: Task, locale: string): string {
  const value = [task.reminderAt, task.scheduledStart, task.startTime].find(present);
  if (value === undefined || task.calendarAllDay === true || value.length === 10) return "";
  const date = parseDateTime(value);
  return date ? timeFormat(locale).format(date) : "";
}
