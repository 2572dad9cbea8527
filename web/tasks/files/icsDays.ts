// Day keys of calendar imports on the UTC calendar, limited to the years 1000 to 9999.
import { civilOfDay, dayOfCivil } from "../../calendar/ruleExpander";
import { calendarError } from "./icsContext";

function dayIndex(day: string): number {
  return dayOfCivil(Number(day.slice(0, 4)), Number(day.slice(5, 7)), Number(day.slice(8, 10)));
}

/** A day key moved by a number of days; fails outside the supported years. */
export function shiftIcsDay(day: string, count: number): string {
  const { year, month, day: date } = civilOfDay(dayIndex(day) + count);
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
