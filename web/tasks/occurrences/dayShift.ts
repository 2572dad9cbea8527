// Calendar-day arithmetic on task day keys. Task dates and rule starts reach far beyond the
// calendar page's 1900–2100 range (a series may run to 9998-12-31), so these work on any
// four-digit year.
import { civilOfDay, dayOfCivil } from "../../calendar/ruleExpander";
import { digits } from "../../shell/time/digits";
import { isDayKey } from "../dates";

/** Days since 1970-01-01 of a day key; NaN for anything else. */
function dayIndex(day: string): number {
  if (!isDayKey(day)) return Number.NaN;
  return dayOfCivil(Number(day.slice(0, 4)), Number(day.slice(5, 7)), Number(day.slice(8)));
}

const FIRST_DAY = dayOfCivil(0, 1, 1);
const LAST_DAY = dayOfCivil(9999, 12, 31);

function dayFromIndex(index: number): string {
  const { year, month, day } = civilOfDay(index);
  return `${digits(year, 4)}-${digits(month, 2)}-${digits(day, 2)}`;
}

/** The day `count` calendar days after `day` (before it for a negative count). */
export function shiftDay(day: string, count: number): string {
  const index = dayIndex(day);
  if (Number.isNaN(index) || !Number.isInteger(count)) return day;
  const shifted = index + count;
  // Four-digit years only: a shift past 0000-01-01 or 9999-12-31 leaves the day as it was.
  return shifted < FIRST_DAY || shifted > LAST_DAY ? day : dayFromIndex(shifted);
}

/** Whole calendar days from `from` to `to`; NaN when either is not a day key. */
export function daysBetween(from: string, to: string): number {
  return dayIndex(to) - dayIndex(from);
}

/** The weekday of a day key, 0 (Sunday) to 6. */
export function weekdayOf(day: string): number {
  return (((dayIndex(day) + 4) % 7) + 7) % 7;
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
