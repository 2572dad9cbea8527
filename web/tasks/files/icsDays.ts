// Day keys of calendar imports on the UTC calendar, limited to the years 1000 to 9999.
import { calendarError } from "./icsContext";

/** Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's civil algorithm). */
function daysFromCivil(year: number, month: number, day: number): number {
  const y = month <= 2 ? year - 1 : year;
  const era = Math.floor(y / 400);
  const yearOfEra = y - era * 400;
  const dayOfYear = Math.floor((153 * (month + (month > 2 ? -3 : 9)) + 2) / 5) + day - 1;
  const dayOfEra =
    yearOfEra * 365 + Math.floor(yearOfEra / 4) - Math.floor(yearOfEra / 100) + dayOfYear;
  return era * 146_097 + dayOfEra - 719_468;
}

function civilFromDays(days: number): [number, number, number] {
  const z = days + 719_468;
  const era = Math.floor(z / 146_097);
  const dayOfEra = z - era * 146_097;
  const yearOfEra = Math.floor(
    (dayOfEra -
      Math.floor(dayOfEra / 1460) +
      Math.floor(dayOfEra / 36_524) -
      Math.floor(dayOfEra / 146_096)) /
      365,
  );
  const dayOfYear =
    dayOfEra - (365 * yearOfEra + Math.floor(yearOfEra / 4) - Math.floor(yearOfEra / 100));
  const monthIndex = Math.floor((5 * dayOfYear + 2) / 153);
  const day = dayOfYear - Math.floor((153 * monthIndex + 2) / 5) + 1;
  const month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
  return [yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day];
}

function dayIndex(day: string): number {
  return daysFromCivil(Number(day.slice(0, 4)), Number(day.slice(5, 7)), Number(day.slice(8, 10)));
}

/** A day key moved by a number of days; fails outside the supported years. */
export function shiftIcsDay(day: string, count: number): string {
  const [year, month, date] = civilFromDays(dayIndex(day) + count);
  if (year < 1000 || year > 9999) {
    calendarError("too-large", "Date range exceeds the supported calendar.");
  }
  return `${year}-${String(month).padStart(2, "0")}-${String(date).padStart(2, "0")}`;
}

export function icsDaysBetween(from: string, to: string): number {
  return dayIndex(to) - dayIndex(from);
}

export function icsWeekday(day: string): number {
  return (((dayIndex(day) + 4) % 7) + 7) % 7;
}

/** The older recurrence fields of a task, as far as the occurrence test needs them. */
export interface LegacyRecurrence {
  recurrenceFrequency?: string;
  recurrenceStartDate?: string;
  recurrenceEndDate?: string;
  recurringDays?: number[];
  monthlyDay?: number;
  yearlyMonth?: number;
  yearlyDay?: number;
}

/** Whether a series in the older recurrence fields occurs on a day. */
export function legacyOccursOn(series: LegacyRecurrence, day: string): boolean {
  if (series.recurrenceStartDate !== undefined && day < series.recurrenceStartDate) return false;
  if (series.recurrenceEndDate !== undefined && day > series.recurrenceEndDate) return false;
  const month = Number(day.slice(5, 7));
  const date = Number(day.slice(8, 10));
  switch (series.recurrenceFrequency) {
    case "daily":
      return true;
    case "weekly":
      return (series.recurringDays ?? []).includes(icsWeekday(day));
    case "monthly":
      return date === series.monthlyDay;
    case "yearly":
      return month === series.yearlyMonth && date === series.yearlyDay;
    default:
      return false;
  }
}
