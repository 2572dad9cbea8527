// Logging the start or the end of a period on a chosen earlier day.
import {
  type PeriodLog,
  type PeriodSettings,
  dayKeyDistance,
  dayKeyIndex,
  endPeriodOn,
  logPeriodDay,
} from "../../calendar/dayMath";

/** An end must lie less than this many days after the latest start. */
export const END_WITHIN_DAYS = 15;

export type CustomDateResult =
  { log: PeriodLog } | { error: "choose-past-date" | "end-out-of-range" };

export function logCustomDate(
  log: PeriodLog,
  kind: "start" | "end",
  date: string,
  today: string,
  settings?: Partial<PeriodSettings>,
): CustomDateResult {
  if (dayKeyIndex(date) === null || date > today) return { error: "choose-past-date" };
  if (kind === "start") return { log: logPeriodDay(log, date, settings) };
  const latest = [...log.records].reverse().find((record) => record.start <= date);
  if (!latest || dayKeyDistance(latest.start, date) >= END_WITHIN_DAYS) {
    return { error: "end-out-of-range" };
  }
  return { log: endPeriodOn(log, date) };
}

/** The day read at local noon with the locale's short month and day (and year); else the key. */
export function formatShortDate(day: string, locale: string, withYear = false): string {
  const date = new Date(`${day}T12:00:00`);
  if (dayKeyIndex(day) === null || Number.isNaN(date.getTime())) return day;
  return date.toLocaleDateString(locale, {
    month: "short",
    day: "numeric",
    ...(withYear ? { year: "numeric" } : {}),
  });
}
