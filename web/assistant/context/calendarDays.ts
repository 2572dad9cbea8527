// Calendar-day arithmetic for the prompt context: days as day numbers, so nothing shifts
// with the time zone once today's local date is known.
import { dayNumber, fromDayNumber, type GregorianDate } from "../../calendar/lunar";

export const WEEKDAY_NAMES = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"] as const;

export function pad(value: number, width = 2): string {
  return String(value).padStart(width, "0");
}

export function dayKeyOf(date: GregorianDate): string {
  return `${pad(date.year, 4)}-${pad(date.month)}-${pad(date.day)}`;
}

export function weekdayOf(date: GregorianDate): number {
  return (((dayNumber(date.year, date.month, date.day) + 4) % 7) + 7) % 7;
}

export function addDays(date: GregorianDate, days: number): GregorianDate {
  return fromDayNumber(dayNumber(date.year, date.month, date.day) + days);
}

export function compareDates(a: GregorianDate, b: GregorianDate): number {
  return dayNumber(a.year, a.month, a.day) - dayNumber(b.year, b.month, b.day);
}

/** The local calendar date of an instant, in the process's time zone. */
export function localDate(now: Date): GregorianDate {
  return { year: now.getFullYear(), month: now.getMonth() + 1, day: now.getDate() };
}

/** The calendar date of a "YYYY-MM-DD…" text. */
export function dateOfKey(key: string): GregorianDate {
  return {
    year: Number(key.slice(0, 4)),
    month: Number(key.slice(5, 7)),
    day: Number(key.slice(8, 10)),
  };
}

function lastDayOfMonth(year: number, month: number): number {
  return fromDayNumber(dayNumber(year, month + 1, 1) - 1).day;
}

/** The n-th (n ≥ 1) or, for n < 0, the last given weekday of a month. */
export function nthWeekdayOfMonth(
  year: number,
  month: number,
  weekday: number,
  n: number,
): GregorianDate {
  if (n >= 1) {
    const first = weekdayOf({ year, month, day: 1 });
    return { year, month, day: 1 + ((weekday - first + 7) % 7) + 7 * (n - 1) };
  }
  const last = lastDayOfMonth(year, month);
  const lastWeekday = weekdayOf({ year, month, day: last });
  return { year, month, day: last - ((lastWeekday - weekday + 7) % 7) };
}
