// The days the calendar shows for a selected date and mode, and the step of its previous and
// next buttons.
import { isDayKey } from "../tasks/dates";
import { shiftDay, weekdayOf } from "../tasks/occurrences/dayShift";

export type CalendarMode = "month" | "week" | "day";
export type WeekStart = "monday" | "sunday";

export interface CalendarDays {
  first: string;
  last: string;
  days: string[];
}

/** A day's place in its week: 0 for the week's first day. */
export function weekOffset(day: string, weekStart: WeekStart): number {
  const weekday = weekdayOf(day);
  return weekStart === "monday" ? (weekday + 6) % 7 : weekday;
}

function monthLength(year: number, month: number): number {
  return new Date(Date.UTC(year, month, 0)).getUTCDate();
}

function daysFromStart(first: string, count: number): CalendarDays {
  const days = Array.from({ length: count }, (_, index) => shiftDay(first, index));
  return { first, last: days[days.length - 1], days };
}

export function calendarDays(date: string, mode: CalendarMode, weekStart: WeekStart): CalendarDays {
  if (!isDayKey(date)) return { first: date, last: date, days: [] };
  if (mode === "day") return { first: date, last: date, days: [date] };
  if (mode === "week") return daysFromStart(shiftDay(date, -weekOffset(date, weekStart)), 7);
  const firstOfMonth = `${date.slice(0, 8)}01`;
  const offset = weekOffset(firstOfMonth, weekStart);
  const length = monthLength(Number(date.slice(0, 4)), Number(date.slice(5, 7)));
  return daysFromStart(shiftDay(firstOfMonth, -offset), Math.ceil((offset + length) / 7) * 7);
}

/** The date one period before (-1) or after (1): a week, a day, or the same day of month. */
export function stepDate(date: string, mode: CalendarMode, direction: 1 | -1): string {
  if (!isDayKey(date)) return date;
  if (mode === "week") return shiftDay(date, 7 * direction);
  if (mode === "day") return shiftDay(date, direction);
  const index = Number(date.slice(0, 4)) * 12 + Number(date.slice(5, 7)) - 1 + direction;
  const year = Math.floor(index / 12);
  const month = (index % 12) + 1;
  const day = Math.min(Number(date.slice(8, 10)), monthLength(year, month));
  const text = `${String(year).padStart(4, "0")}-${String(month).padStart(2, "0")}-${String(day).padStart(2, "0")}`;
  return isDayKey(text) ? text : date;
}
