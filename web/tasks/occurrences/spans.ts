// The days on which a task shows: the span from its start to its end, and its deadline day.
import { dayKey, parseDateTime } from "../dates";
import type { Task } from "../taskTypes";
import { daysFrom } from "./dayShift";
import { dayOfText, isReminderTask, taskEnd, taskStart } from "./taskDays";

/** Days from `start` to `end` inclusive. */
export interface DaySpan {
  start: string;
  end: string;
}

function oneDay(day: string): DaySpan {
  return { start: day, end: day };
}

/** The day of the instant one millisecond before a time (an end at midnight ends the day before). */
function dayBefore(instant: Date): string {
  return dayKey(new Date(instant.getTime() - 1));
}

/** The last day a task that starts at `startText`, on `startDay`, covers. */
function lastCoveredDay(task: Task, startText: string, startDay: string): string {
  const endText = taskEnd(task);
  const end = endText === undefined ? undefined : parseDateTime(endText);
  if (!end || endText === undefined) return startDay;
  const allDay = task.calendarAllDay === true || startText.length === 10;
  let endDay: string;
  if (allDay) endDay = endText.length === 10 ? dayKey(end) : dayBefore(end);
  else endDay = end.getTime() > parseDateTime(startText)!.getTime() ? dayBefore(end) : startDay;
  return endDay > startDay ? endDay : startDay;
}

/** The spans of days a task shows on; the fallback day when it has no date at all. */
export function visibleSpans(task: Task, fallback?: string): DaySpan[] {
  if (isReminderTask(task)) {
    const day = dayOfText(task.reminderAt ?? taskStart(task));
    if (day !== undefined) return [oneDay(day)];
  }
  const spans: DaySpan[] = [];
  const startText = taskStart(task);
  // The start's day is read through the texts' day cache: most tasks have no end to compare.
  const startDay = dayOfText(startText);
  if (startDay !== undefined && startText !== undefined) {
    spans.push({ start: startDay, end: lastCoveredDay(task, startText, startDay) });
  }
  const deadlineDay = dayOfText(task.deadline);
  if (deadlineDay !== undefined) spans.push(oneDay(deadlineDay));
  if (spans.length === 0 && fallback !== undefined) spans.push(oneDay(fallback));
  return spans;
}

/** The sorted days from `first` to `last` on which the task shows. */
export function visibleDays(task: Task, first: string, last: string, fallback?: string): string[] {
  const spans = visibleSpans(task, fallback);
  // A single day, as the today list asks for every task: no walk through the spans' days.
  if (first === last) {
    return spans.some((span) => span.start <= first && first <= span.end) ? [first] : [];
  }
  const days = new Set<string>();
  for (const span of spans) {
    const from = span.start > first ? span.start : first;
    const to = span.end < last ? span.end : last;
    for (const day of daysFrom(from, to)) days.add(day);
  }
  return [...days].sort();
}

/** The first day on or after `day` on which the task shows, if any. */
export function firstVisibleDayFrom(
  task: Task,
  day: string,
  fallback?: string,
): string | undefined {
  let first: string | undefined;
  for (const span of visibleSpans(task, fallback)) {
    if (span.end < day) continue;
    const candidate = span.start > day ? span.start : day;
    if (first === undefined || candidate < first) first = candidate;
  }
  return first;
}
