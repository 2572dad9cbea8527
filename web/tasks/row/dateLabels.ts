// The date and time labels of the task views, in the web view's formats for the page's
// locale.
import { dayKey, parseDateTime } from "../dates";
import { isReminderTask, taskEnd, taskStart } from "../occurrences/taskDays";
import type { Task } from "../taskTypes";
import { taskTimeLabel } from "../todayQueries";

/** The user's clock preference; absent means the locale's own clock. */
export type TimeFormat = "12h" | "24h";

const formats = new Map<string, Intl.DateTimeFormat>();

/** The web view's date format for a locale and options, made once and kept. */
export function dateFormat(
  locale: string,
  options: Intl.DateTimeFormatOptions,
): Intl.DateTimeFormat {
  const id = `${locale}\u0000${JSON.stringify(options)}`;
  let format = formats.get(id);
  if (!format) {
    try {
      format = new Intl.DateTimeFormat(locale, options);
    } catch {
      format = new Intl.DateTimeFormat(undefined, options);
    }
    formats.set(id, format);
  }
  return format;
}

export function timeFormatOptions(timeFormat?: TimeFormat): Intl.DateTimeFormatOptions {
  if (timeFormat === "12h") return { hour: "numeric", minute: "2-digit", hour12: true };
  if (timeFormat === "24h") return { hour: "2-digit", minute: "2-digit", hourCycle: "h23" };
  return { hour: "numeric", minute: "2-digit" };
}

/** A clock time in the user's clock. */
export function clockTime(date: Date, locale: string, timeFormat?: TimeFormat): string {
  return dateFormat(locale, timeFormatOptions(timeFormat)).format(date);
}

/** A day key as short month and day, or in long form long month, day and weekday. */
export function dayLabel(day: string, locale: string, long = false): string {
  const midnight = parseDateTime(day.slice(0, 10));
  if (!midnight) return day;
  const noon = new Date(midnight);
  noon.setHours(12);
  const options: Intl.DateTimeFormatOptions = long
    ? { month: "long", day: "numeric", weekday: "long" }
    : { month: "short", day: "numeric" };
  return dateFormat(locale, options).format(noon);
}

/** Short month and day, with the year when it is not today's. */
export function shortDateLabel(instant: Date, today: Date, locale: string): string {
  const options: Intl.DateTimeFormatOptions =
    instant.getFullYear() === today.getFullYear()
      ? { month: "short", day: "numeric" }
      : { year: "numeric", month: "short", day: "numeric" };
  return dateFormat(locale, options).format(instant);
}

/** A date-time value of the task, parsed; none for date-only or unreadable values. */
function dateTimeOf(text: string | undefined): Date | undefined {
  return text !== undefined && text.length > 10 ? parseDateTime(text) : undefined;
}

/** The clock time of the task's reminder, else its start, in the user's clock. */
export function taskClockLabel(task: Task, locale: string, timeFormat?: TimeFormat): string {
  if (!timeFormat) return taskTimeLabel(task, locale);
  if (task.calendarAllDay === true) return "";
  const value = [task.reminderAt, task.scheduledStart, task.startTime].find(
    (text) => typeof text === "string" && text !== "",
  );
  const date = dateTimeOf(value);
  return date ? clockTime(date, locale, timeFormat) : "";
}

/**
 * The time span of a timed task: the range of the two times on one day, or the start time
 * and the end's day and time across days; else the task's clock time.
 */
export function taskTimeRange(task: Task, locale: string, timeFormat?: TimeFormat): string {
  const start = dateTimeOf(taskStart(task));
  const end = dateTimeOf(taskEnd(task));
  if (
    isReminderTask(task) ||
    task.calendarAllDay === true ||
    !start ||
    !end ||
    end.getTime() <= start.getTime()
  ) {
    return taskClockLabel(task, locale, timeFormat);
  }
  if (dayKey(start) === dayKey(end)) {
    return dateFormat(locale, timeFormatOptions(timeFormat)).formatRange(start, end);
  }
  return `${clockTime(start, locale, timeFormat)} – ${dayLabel(dayKey(end), locale)} ${clockTime(end, locale, timeFormat)}`;
}

/**
 * "Due {time}" for a timed deadline, with the deadline's day in front when it is not the
 * shown day; empty for all-day tasks and date-only deadlines.
 */
export function deadlineLabel(
  task: Task,
  dueAt: string,
  locale: string,
  shownDay?: string,
  timeFormat?: TimeFormat,
): string {
  const deadline = dateTimeOf(task.deadline);
  if (!deadline || task.calendarAllDay === true) return "";
  const text = dueAt.replace("{time}", clockTime(deadline, locale, timeFormat));
  const day = dayKey(deadline);
  return shownDay !== undefined && day !== shownDay ? `${dayLabel(day, locale)} ${text}` : text;
}
