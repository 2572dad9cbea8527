// The RFC 5545 expander of one recurrence rule, on wall times. Rules here carry no hours,
// minutes or seconds of their own, so every occurrence is a day at the start's time of day and
// the expansion works on day numbers: each period of the rule (a day, a week, a month or a year,
// in phase with the start) gives the days that pass every BY-part, then the set positions pick
// among them.
import type { Frequency, WeekdayEntry } from "./recurrenceRule";

const DAY_MS = 86_400_000;
/**
 * In-phase periods in one 400-year Gregorian cycle, after which the days and weekdays repeat:
 * that many empty periods in a row mean the rule never occurs again.
 */
const CYCLE_PERIODS: Record<Frequency, number> = {
  daily: 146_097,
  weekly: 20_871,
  monthly: 4_800,
  yearly: 400,
};

/** What the expander is asked: one rule with its start and end as wall times (milliseconds). */
export interface ExpanderOptions {
  frequency: Frequency;
  start: number;
  interval: number;
  /** 0 = Sunday to 6 = Saturday. */
  weekStart: number;
  byWeekday?: WeekdayEntry[];
  byMonthDay?: number[];
  byMonth?: number[];
  byYearDay?: number[];
  byWeekNo?: number[];
  bySetPosition?: number[];
  end?: number;
}

/** Answers false to stop a listing; the occurrence it refused is not listed. */
export type EachOccurrence = (wall: number) => boolean;

// ---------------------------------------------------------------------------------------------
// Day numbers: days from 1970-01-01

interface CivilDate {
  year: number;
  month: number;
  day: number;
}

export function civilOfDay(dayNumber: number): CivilDate {
  const shifted = dayNumber + 719_468;
  const era = Math.floor(shifted / 146_097);
  const dayOfEra = shifted - era * 146_097;
  const yearOfEra = Math.floor(
    (dayOfEra -
      Math.floor(dayOfEra / 1460) +
      Math.floor(dayOfEra / 36_524) -
      Math.floor(dayOfEra / 146_096)) /
      365,
  );
  const dayOfYear =
    dayOfEra - (365 * yearOfEra + Math.floor(yearOfEra / 4) - Math.floor(yearOfEra / 100));
  const monthFromMarch = Math.floor((5 * dayOfYear + 2) / 153);
  const day = dayOfYear - Math.floor((153 * monthFromMarch + 2) / 5) + 1;
  const month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
  return { year: yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day };
}

export function dayOfCivil(year: number, month: number, day: number): number {
  const marchYear = month <= 2 ? year - 1 : year;
  const era = Math.floor(marchYear / 400);
  const yearOfEra = marchYear - era * 400;
  const dayOfYear = Math.floor((153 * (month + (month > 2 ? -3 : 9)) + 2) / 5) + day - 1;
  const dayOfEra = yearOfEra * 365 + Math.floor(yearOfEra / 4) - Math.floor(yearOfEra / 100);
  return era * 146_097 + dayOfEra + dayOfYear - 719_468;
}

/** 0 = Sunday to 6 = Saturday. */
function weekdayOfDay(dayNumber: number): number {
  return (((dayNumber + 4) % 7) + 7) % 7;
}

function isLeapYear(year: number): boolean {
  return (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
}

function monthLength(year: number, month: number): number {
  if (month === 2) return isLeapYear(year) ? 29 : 28;
  return month === 4 || month === 6 || month === 9 || month === 11 ? 30 : 31;
}

/** The first day of week 1: the first week (from `weekStart`) with at least 4 days in the year. */
function firstWeekStart(year: number, weekStart: number): number {
  const january1 = dayOfCivil(year, 1, 1);
  const back = (weekdayOfDay(january1) - weekStart + 7) % 7;
  return back >= 4 ? january1 - back + 7 : january1 - back;
}

// ---------------------------------------------------------------------------------------------
// The day filter of one rule

/** Tests a day against every BY-part of a rule (all of them must pass). */
class DayFilter {
  private readonly months?: Set<number>;
  private readonly monthDays?: Set<number>;
  private readonly yearDays?: Set<number>;
  private readonly weekNumbers?: number[];
  private readonly plainWeekdays?: Set<number>;
  private readonly ordinalWeekdays: WeekdayEntry[];
  private readonly ordinalsInMonth: boolean;
  private readonly weekStart: number;
  private weekYear = Number.NaN;
  private weekStarts: [number, number, number] = [0, 0, 0];

  constructor(options: ExpanderOptions) {
    const set = (values?: number[]) => (values ? new Set(values) : undefined);
    this.months = set(options.byMonth);
    this.monthDays = set(options.byMonthDay);
    this.yearDays = set(options.byYearDay);
    this.weekNumbers = options.byWeekNo;
    this.weekStart = options.weekStart;
    const weekdays = options.byWeekday;
    this.ordinalWeekdays = weekdays?.filter((entry) => entry.ordinal !== undefined) ?? [];
    if (weekdays) {
      this.plainWeekdays = new Set(
        weekdays.filter((entry) => entry.ordinal === undefined).map((entry) => entry.day),
      );
    }
    this.ordinalsInMonth = options.frequency === "monthly" || options.byMonth !== undefined;
  }

  passes(dayNumber: number, year: number, month: number, day: number): boolean {
    if (this.months && !this.months.has(month)) return false;
    const monthDays = monthLength(year, month);
    if (this.monthDays && !this.monthDays.has(day) && !this.monthDays.has(day - monthDays - 1)) {
      return false;
    }
    const yearLength = isLeapYear(year) ? 366 : 365;
    const dayOfYear = dayNumber - dayOfCivil(year, 1, 1) + 1;
    if (
      this.yearDays &&
      !this.yearDays.has(dayOfYear) &&
      !this.yearDays.has(dayOfYear - yearLength - 1)
    ) {
      return false;
    }
    if (this.weekNumbers && !this.inWeekNumbers(dayNumber, year)) return false;
    if (this.plainWeekdays) {
      const weekday = weekdayOfDay(dayNumber);
      if (this.plainWeekdays.has(weekday)) return true;
      const [index, length] = this.ordinalsInMonth ? [day, monthDays] : [dayOfYear, yearLength];
      return this.ordinalWeekdays.some(
        (entry) =>
          entry.day === weekday &&
          (entry.ordinal! > 0
            ? Math.ceil(index / 7) === entry.ordinal
            : Math.floor((length - index) / 7) + 1 === -entry.ordinal!),
      );
    }
    return true;
  }

  /** Week numbers count in the week's own year: early January may lie in last year's last week. */
  private inWeekNumbers(dayNumber: number, year: number): boolean {
    if (this.weekYear !== year) {
      this.weekYear = year;
      this.weekStarts = [
        firstWeekStart(year - 1, this.weekStart),
        firstWeekStart(year, this.weekStart),
        firstWeekStart(year + 1, this.weekStart),
      ];
    }
    const [previous, current, next] = this.weekStarts;
    let yearStart = current;
    let yearEnd = next;
    if (dayNumber < current) [yearStart, yearEnd] = [previous, current];
    else if (dayNumber >= next)
      [yearStart, yearEnd] = [next, firstWeekStart(year + 2, this.weekStart)];
    const week = Math.floor((dayNumber - yearStart) / 7) + 1;
    const weeks = (yearEnd - yearStart) / 7;
    return this.weekNumbers!.some((number) =>
      number > 0 ? week === number : week === weeks + 1 + number,
    );
  }
}

// ---------------------------------------------------------------------------------------------
// Periods

/** The in-phase periods of a rule: each gives its first day and the day after its last. */
interface Periods {
  /** The index of the in-phase period that holds a day, or of the last one before it. */
  indexOf(dayNumber: number): number;
  firstDay(index: number): number;
  endDay(index: number): number;
}

function monthIndexOfDay(dayNumber: number): number {
  const { year, month } = civilOfDay(dayNumber);
  return year * 12 + month - 1;
}

function firstDayOfMonthIndex(index: number): number {
  return dayOfCivil(Math.floor(index / 12), (index % 12) + 1, 1);
}

function periodsOf(options: ExpanderOptions, startDay: number): Periods {
  const step = options.interval;
  const inPhase = (origin: number, unit: number, value: number) =>
    origin + Math.floor((value - origin) / (unit * step)) * unit * step;
  switch (options.frequency) {
    case "daily":
      return {
        indexOf: (day) => inPhase(startDay, 1, day),
        firstDay: (index) => index,
        endDay: (index) => index + 1,
      };
    case "weekly": {
      const weekOf = (day: number) => day - ((weekdayOfDay(day) - options.weekStart + 7) % 7);
      return {
        indexOf: (day) => inPhase(weekOf(startDay), 7, weekOf(day)),
        firstDay: (index) => index,
        endDay: (index) => index + 7,
      };
    }
    case "monthly":
      return {
        indexOf: (day) => inPhase(monthIndexOfDay(startDay), 1, monthIndexOfDay(day)),
        firstDay: firstDayOfMonthIndex,
        endDay: (index) => firstDayOfMonthIndex(index + 1),
      };
    case "yearly":
      return {
        indexOf: (day) => inPhase(civilOfDay(startDay).year, 1, civilOfDay(day).year),
        firstDay: (index) => dayOfCivil(index, 1, 1),
        endDay: (index) => dayOfCivil(index + 1, 1, 1),
      };
  }
}

function periodStep(options: ExpanderOptions): number {
  return options.frequency === "weekly" ? 7 * options.interval : options.interval;
}

/** The days of one period that pass the filter, then those at the set positions. */
function periodDays(filter: DayFilter, first: number, end: number, positions?: number[]): number[] {
  const days: number[] = [];
  let { year, month, day } = civilOfDay(first);
  let length = monthLength(year, month);
  for (let dayNumber = first; dayNumber < end; dayNumber += 1) {
    if (filter.passes(dayNumber, year, month, day)) days.push(dayNumber);
    day += 1;
    if (day > length) {
      day = 1;
      month += 1;
      if (month > 12) {
        month = 1;
        year += 1;
      }
      length = monthLength(year, month);
    }
  }
  if (!positions) return days;
  const picked = new Set<number>();
  for (const position of positions) {
    const value = position > 0 ? days[position - 1] : days[days.length + position];
    if (value !== undefined) picked.add(value);
  }
  return [...picked].sort((a, b) => a - b);
}

/**
 * The occurrences from `from` to `to` inclusive (and within the rule's start and end), in order;
 * `each` may stop the listing. A rule whose periods stay empty for a whole Gregorian cycle never
 * occurs again, and the listing ends there.
 */
export function listOccurrences(
  options: ExpanderOptions,
  from: number,
  to: number,
  each?: EachOccurrence,
): number[] {
  const listed: number[] = [];
  const first = Math.max(from, options.start);
  const last = Math.min(to, options.end ?? Infinity);
  if (first > last) return listed;
  const startDay = Math.floor(options.start / DAY_MS);
  const timeOfDay = options.start - startDay * DAY_MS;
  const filter = new DayFilter(options);
  const periods = periodsOf(options, startDay);
  const step = periodStep(options);
  let emptyPeriods = 0;
  for (
    let index = periods.indexOf(Math.floor(first / DAY_MS));
    periods.firstDay(index) * DAY_MS + timeOfDay <= last;
    index += step
  ) {
    const days = periodDays(
      filter,
      periods.firstDay(index),
      periods.endDay(index),
      options.bySetPosition,
    );
    if (days.length === 0) {
      emptyPeriods += 1;
      if (emptyPeriods >= CYCLE_PERIODS[options.frequency]) break;
      continue;
    }
    emptyPeriods = 0;
    for (const dayNumber of days) {
      const wall = dayNumber * DAY_MS + timeOfDay;
      if (wall < first) continue;
      if (wall > last || (each && !each(wall))) return listed;
      listed.push(wall);
    }
  }
  return listed;
}
