// Calendar-day arithmetic on task day keys. Task dates and rule starts reach far beyond the
// calendar page's 1900–2100 range (a series may run to 9998-12-31), so these work on any
// four-digit year.
import { isDayKey } from "../dates";

const DAY_MS = 86_400_000;

/** Days since 1970-01-01 of a day key, counted on UTC midnights; NaN for anything else. */
function dayIndex(day: string): number {
  if (!isDayKey(day)) return Number.NaN;
  const date = new Date(0);
  date.setUTCFullYear(Number(day.slice(0, 4)), Number(day.slice(5, 7)) - 1, Number(day.slice(8)));
  return date.getTime() / DAY_MS;
}

function dayFromIndex(index: number): string {
  const date = new Date(index * DAY_MS);
  const year = String(date.getUTCFullYear()).padStart(4, "0");
  const month = String(date.getUTCMonth() + 1).padStart(2, "0");
  return `${year}-${month}-${String(date.getUTCDate()).padStart(2, "0")}`;
}

/** The day `count` calendar days after `day` (before it for a negative count). */
export function shiftDay(day: string, count: number): string {
  const index = dayIndex(day);
  if (Number.isNaN(index) || !Number.isInteger(count)) return day;
  const shifted = dayFromIndex(index + count);
  return isDayKey(shifted) ? shifted : day;
}

/** Whole calendar days from `from` to `to`; NaN when either is not a day key. */
export function daysBetween(from: string, to: string): number {
  return dayIndex(to) - dayIndex(from);
}

/** The weekday of a day key, 0 (Sunday) to 6. */
export function weekdayOf(day: string): number {
  return new Date(dayIndex(day) * DAY_MS).getUTCDay();
}

/** Each day from `first` to `last` inclusive. */
export function* daysFrom(first: string, last: string): Generator<string> {
  let day = first;
  while (day <= last) {
    yield day;
    const next = shiftDay(day, 1);
    if (next === day) return;
    day = next;
  }
}
