// Completion records of the tasks and the statistics of one year built from them.
import { dayKey, parseDateTime } from "../../tasks/dates";
import { projectOccurrence } from "../../tasks/occurrences/project";
import { exceptionOf, occursOnDay } from "../../tasks/occurrences/version";
import { dayOfText, isParcelTask, isReminderTask } from "../../tasks/occurrences/taskDays";
import { isRecurring } from "../../tasks/recurring";
import { sanitizeCompletionTimes } from "../../tasks/structure/completionTimes";
import type { Task } from "../../tasks/taskTypes";
import { formatDayKey, shiftDayKey } from "../../calendar/dayMath";

export const OCCURRENCE_ID_PATTERN = /^(.+)::(\d{4}-\d{2}-\d{2})$/s;

export interface CompletionRecord {
  id: string;
  date: string;
  category: string;
}

export interface YearStats {
  year: number;
  totalCompleted: number;
  daysActive: number;
  longestStreak: { days: number; start: string; end: string };
  months: { month: number; count: number }[];
  days: { date: string; count: number }[];
  categories: { category: string; count: number }[];
}

/** Goals and parcels are not completions of work and never count. */
export function countsForReview(task: Task): boolean {
  return task.structure?.goal === undefined && !isParcelTask(task);
}

function firstReadableDay(texts: (string | undefined)[]): string | undefined {
  for (const text of texts) {
    const day = dayOfText(text);
    if (day !== undefined) return day;
  }
  return undefined;
}

/**
 * The day a one-off task was completed: the days of its completion instants when it has any
 * (editing the task later leaves them alone), else its completed days, else its last change or
 * its dates.
 */
function oneOffDays(task: Task): string[] {
  const times = sanitizeCompletionTimes(task.structure?.completionTimes);
  if (times) return Object.values(times).map((instant) => dayKey(new Date(instant)));
  if (task.completedDates.length > 0) return task.completedDates;
  const reminder = isReminderTask(task) ? task.reminderAt : undefined;
  const day = firstReadableDay([
    task.updatedAt,
    reminder,
    task.deadline,
    task.endTime,
    task.scheduledEnd,
    task.startTime,
    task.scheduledStart,
    task.createdAt,
  ]);
  return day === undefined ? [] : [day];
}

function occurrenceDate(version: Task, day: string): string {
  const order = isReminderTask(version)
    ? [version.reminderAt ?? version.deadline]
    : [version.startTime, version.scheduledStart, version.deadline, version.reminderAt];
  return firstReadableDay(order) ?? day;
}

function localDay(text: string): string | undefined {
  const date = parseDateTime(text);
  return date ? dayKey(date) : undefined;
}

export function completionRecords(tasks: readonly Task[]): CompletionRecord[] {
  const ids = new Set(tasks.map((task) => task.id));
  const records = new Map<string, CompletionRecord>();
  const add = (record: CompletionRecord) => records.set(`${record.id}\u0000${record.date}`, record);
  for (const task of tasks) {
    const occurrence = OCCURRENCE_ID_PATTERN.exec(task.id);
    if (occurrence && ids.has(occurrence[1])) continue;
    const series = !occurrence && isRecurring(task);
    if (!series) {
      if (!task.isCompleted || !countsForReview(task)) continue;
      for (const date of oneOffDays(task)) {
        const day = localDay(date);
        if (day) add({ id: task.id, date: day, category: task.category });
      }
      continue;
    }
    for (const date of task.completedDates) {
      const day = localDay(date);
      if (!day || exceptionOf(task, day)?.cancelled === true) continue;
      const version = occursOnDay(task, day) ? projectOccurrence(task, day) : undefined;
      const counted = version ?? task;
      if (!countsForReview(counted)) continue;
      add({
        id: `${task.id}::${day}`,
        date: version ? occurrenceDate(version, day) : day,
        category: version?.category ?? task.category,
      });
    }
  }
  return [...records.values()];
}

function yearOf(text: string | undefined): number | undefined {
  const day = text === undefined ? undefined : localDay(text);
  return day === undefined ? undefined : Number(day.slice(0, 4));
}

export function earliestReviewYear(
  tasks: readonly Task[],
  records: readonly CompletionRecord[],
  fallbackYear: number,
): number {
  let earliest = fallbackYear;
  const consider = (year: number | undefined) => {
    if (year !== undefined && year >= 1900 && year < earliest) earliest = year;
  };
  for (const task of tasks) {
    if (!countsForReview(task)) continue;
    consider(yearOf(task.createdAt));
    consider(yearOf(task.recurrenceStartDate));
  }
  for (const record of records) consider(Number(record.date.slice(0, 4)));
  return Math.max(1900, earliest);
}

export function currentCompletionStreak(records: readonly CompletionRecord[], now: Date): number {
  const today = dayKey(now);
  const days = new Set(records.map((record) => record.date).filter((day) => day <= today));
  let day = days.has(today) ? today : shiftDayKey(today, -1);
  let streak = 0;
  while (days.has(day)) {
    streak += 1;
    const previous = shiftDayKey(day, -1);
    if (previous === day) break;
    day = previous;
  }
  return streak;
}

function daysOfYear(year: number): string[] {
  const days: string[] = [];
  const date = new Date(Date.UTC(2000, 0, 1));
  date.setUTCFullYear(year, 0, 1);
  while (date.getUTCFullYear() === year) {
    days.push(formatDayKey(year, date.getUTCMonth() + 1, date.getUTCDate()));
    date.setUTCDate(date.getUTCDate() + 1);
  }
  return days;
}

export function yearReviewStats(records: readonly CompletionRecord[], year: number): YearStats {
  if (!Number.isInteger(year) || year < 1900 || year > 9999) {
    throw new RangeError("Invalid review year");
  }
  const prefix = `${String(year).padStart(4, "0")}-`;
  const seen = new Set<string>();
  const dayCounts = new Map<string, number>();
  const months = Array.from({ length: 12 }, (_, month) => ({ month, count: 0 }));
  const categories = new Map<string, number>();
  for (const record of records) {
    if (!record.date.startsWith(prefix)) continue;
    const key = `${record.id}\u0000${record.date}`;
    if (seen.has(key)) continue;
    seen.add(key);
    dayCounts.set(record.date, (dayCounts.get(record.date) ?? 0) + 1);
    months[Number(record.date.slice(5, 7)) - 1].count += 1;
    categories.set(record.category, (categories.get(record.category) ?? 0) + 1);
  }
  const days = daysOfYear(year).map((date) => ({ date, count: dayCounts.get(date) ?? 0 }));
  const longestStreak = { days: 0, start: "", end: "" };
  let runStart = -1;
  days.forEach((day, index) => {
    if (day.count === 0) {
      runStart = -1;
      return;
    }
    if (runStart < 0) runStart = index;
    const length = index - runStart + 1;
    if (length > longestStreak.days) {
      Object.assign(longestStreak, { days: length, start: days[runStart].date, end: day.date });
    }
  });
  return {
    year,
    totalCompleted: seen.size,
    daysActive: dayCounts.size,
    longestStreak,
    months,
    days,
    categories: [...categories]
      .map(([category, count]) => ({ category, count }))
      .sort(
        (a, b) =>
          b.count - a.count || (a.category < b.category ? -1 : a.category > b.category ? 1 : 0),
      ),
  };
}

/** The heat level of a day: 0 without completions, else 1..4 by its share of the busiest day. */
export function heatLevel(count: number, max: number): number {
  if (count <= 0) return 0;
  return Math.min(4, Math.max(1, Math.ceil((count / Math.max(1, max)) * 4)));
}
