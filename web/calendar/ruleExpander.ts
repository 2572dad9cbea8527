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

const NO_DAYS: readonly number[] = [];

// ---------------------------------------------------------------------------------------------
// Day numbers: days from 1970-01-01

interface CivilDate {
  year: number;
  month: number;
  day: number;
}

export function civilOfDay(dayNumber: number): CivilDate {
  const date = { year: 0, month: 0, day: 0 };
  setCivilOfDay(date, dayNumber);
  return date;
}

/** Writes the calendar date of a day number into `date` (no allocation on the hot path). */
function setCivilOfDay(date: CivilDate, dayNumber: number): void {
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
  date.day = dayOfYear - Math.floor((153 * monthFromMarch + 2) / 5) + 1;
  date.month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
  date.year = yearOfEra + era * 400 + (date.month <= 2 ? 1 : 0);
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

/** A day with the calendar fields the filter reads, moved forward one day at a time. */
class DayCursor {
  dayNumber = 0;
  year = 0;
  month = 0;
  day = 0;
  weekday = 0;
  dayOfYear = 0;
  monthLength = 0;
  yearLength = 0;

  moveTo(dayNumber: number): void {
    setCivilOfDay(this, dayNumber);
    this.dayNumber = dayNumber;
    this.weekday = weekdayOfDay(dayNumber);
    this.dayOfYear = dayNumber - dayOfCivil(this.year, 1, 1) + 1;
    this.monthLength = monthLength(this.year, this.month);
    this.yearLength = isLeapYear(this.year) ? 366 : 365;
  }

  advance(): void {
    if (this.day < this.monthLength) {
      this.dayNumber += 1;
      this.day += 1;
      this.dayOfYear += 1;
      this.weekday = this.weekday === 6 ? 0 : this.weekday + 1;
    } else {
      this.moveTo(this.dayNumber + 1);
    }
  }

  /** Moves to the first day of the next month. */
  skipMonth(): void {
    this.moveTo(this.dayNumber + this.monthLength - this.day + 1);
  }
}

/** Tests a day against every BY-part of a rule (all of them must pass). */
class DayFilter {
  readonly months?: Set<number>;
  private readonly monthDays?: Set<number>;
  private readonly yearDays?: Set<number>;
  private readonly weekNumbers?: number[];
  private readonly plainWeekdays?: Set<number>;
  private readonly ordinalWeekdays: WeekdayEntry[];
  private readonly ordinalsInMonth: boolean;
  private readonly weekStart: number;
  /** Whether every day passes: a rule without BY-parts. */
  readonly passesAll: boolean;
  /** The days of a week that pass, from its first day, for a weekly rule of plain weekdays. */
  readonly weekOffsets?: number[];
  private weekYear = Number.NaN;
  private weekStarts = [0, 0, 0, 0];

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
    const daysOnly = !this.months && !this.monthDays && !this.yearDays && !this.weekNumbers;
    this.passesAll = daysOnly && !weekdays;
    if (daysOnly && weekdays && options.frequency === "weekly" && !this.ordinalWeekdays.length) {
      this.weekOffsets = [...this.plainWeekdays!]
        .map((day) => (day - options.weekStart + 7) % 7)
        .sort((a, b) => a - b);
    }
  }

  passes(at: DayCursor): boolean {
    if (this.months && !this.months.has(at.month)) return false;
    if (
      this.monthDays &&
      !this.monthDays.has(at.day) &&
      !this.monthDays.has(at.day - at.monthLength - 1)
    ) {
      return false;
    }
    if (
      this.yearDays &&
      !this.yearDays.has(at.dayOfYear) &&
      !this.yearDays.has(at.dayOfYear - at.yearLength - 1)
    ) {
      return false;
    }
    if (this.weekNumbers && !this.inWeekNumbers(at)) return false;
    if (this.plainWeekdays) {
      if (this.plainWeekdays.has(at.weekday)) return true;
      const [index, length] = this.ordinalsInMonth
        ? [at.day, at.monthLength]
        : [at.dayOfYear, at.yearLength];
      return this.ordinalWeekdays.some(
        (entry) =>
          entry.day === at.weekday &&
          (entry.ordinal! > 0
            ? Math.ceil(index / 7) === entry.ordinal
            : Math.floor((length - index) / 7) + 1 === -entry.ordinal!),
      );
    }
    return true;
  }

  /** Week numbers count in the week's own year: early January may lie in last year's last week. */
  private inWeekNumbers(at: DayCursor): boolean {
    if (this.weekYear !== at.year) {
      this.weekYear = at.year;
      this.weekStarts = [-1, 0, 1, 2].map((shift) =>
        firstWeekStart(at.year + shift, this.weekStart),
      );
    }
    const starts = this.weekStarts;
    const index = at.dayNumber < starts[1] ? 0 : at.dayNumber < starts[2] ? 1 : 2;
    const week = Math.floor((at.dayNumber - starts[index]) / 7) + 1;
    const weeks = (starts[index + 1] - starts[index]) / 7;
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

/**
 * The kind of a month or a year: periods of one kind hold the same days (the weekday of their
 * first day and the leap years that decide their length and their week numbers), so one empty
 * period tells that all of its kind are empty.
 */
function periodKind(frequency: Frequency, firstDay: number): number | undefined {
  if (frequency === "daily" || frequency === "weekly") return undefined;
  const { year, month } = civilOfDay(firstDay);
  const leap = (value: number) => (isLeapYear(value) ? 1 : 0);
  const weekday = weekdayOfDay(firstDay);
  if (frequency === "monthly") return (month * 7 + weekday) * 2 + leap(year);
  return weekday * 8 + leap(year - 1) * 4 + leap(year) * 2 + leap(year + 1);
}

/**
 * The days of one period that pass the filter, then those at the set positions. `days` is
 * emptied and filled, so that one array serves every period of a listing.
 */
function periodDays(
  filter: DayFilter,
  at: DayCursor,
  first: number,
  end: number,
  days: number[],
  positions?: number[],
): number[] {
  days.length = 0;
  if (filter.passesAll) {
    for (let day = first; day < end; day += 1) days.push(day);
  } else if (filter.weekOffsets) {
    for (const offset of filter.weekOffsets) days.push(first + offset);
  } else {
    at.moveTo(first);
    while (at.dayNumber < end) {
      if (filter.months && !filter.months.has(at.month)) {
        at.skipMonth();
        continue;
      }
      if (filter.passes(at)) days.push(at.dayNumber);
      at.advance();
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
 * The days of every period from its first day, for a rule whose periods all hold the same days
 * (daily without BY-parts, weekly on plain weekdays, no set positions); undefined for others.
 */
function regularOffsets(options: ExpanderOptions, filter: DayFilter): number[] | undefined {
  if (options.bySetPosition) return undefined;
  const offsets =
    options.frequency === "daily" && filter.passesAll
      ? [0]
      : options.frequency === "weekly"
        ? filter.weekOffsets
        : undefined;
  return offsets && offsets.length > 0 ? offsets : undefined;
}

/**
 * For a rule whose periods all hold the same days (daily without BY-parts, weekly on plain
 * weekdays): the first day of the period that holds `day` and how many occurrences lie before
 * it, so that a counted listing can begin there instead of at the start. Undefined for any
 * other rule, and for a day in the start's own period or before it.
 */
export function periodsBefore(
  options: ExpanderOptions,
  day: number,
): { firstDay: number; before: number } | undefined {
  const offsets = regularOffsets(options, new DayFilter(options));
  if (!offsets) return undefined;
  const startDay = Math.floor(options.start / DAY_MS);
  const periods = periodsOf(options, startDay);
  const first = periods.indexOf(startDay);
  const index = periods.indexOf(day);
  const passed = (index - first) / periodStep(options);
  if (passed < 1) return undefined;
  const inFirst = offsets.filter((offset) => periods.firstDay(first) + offset >= startDay).length;
  return { firstDay: periods.firstDay(index), before: inFirst + (passed - 1) * offsets.length };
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
  const offsets = regularOffsets(options, filter);
  if (offsets) {
    // The same days in every period: no period is looked into, and none is ever empty.
    for (
      let index = periods.indexOf(Math.floor(first / DAY_MS));
      index * DAY_MS + timeOfDay <= last;
      index += step
    ) {
      for (const offset of offsets) {
        const wall = (index + offset) * DAY_MS + timeOfDay;
        if (wall < first) continue;
        if (wall > last || (each && !each(wall))) return listed;
        listed.push(wall);
      }
    }
    return listed;
  }
  const cursor = new DayCursor();
  const buffer: number[] = [];
  const emptyKinds = new Set<number>();
  let emptyPeriods = 0;
  for (
    let index = periods.indexOf(Math.floor(first / DAY_MS));
    periods.firstDay(index) * DAY_MS + timeOfDay <= last;
    index += step
  ) {
    const firstDay = periods.firstDay(index);
    const kind = periodKind(options.frequency, firstDay);
    let days = NO_DAYS;
    if (kind === undefined || !emptyKinds.has(kind)) {
      const end = periods.endDay(index);
      days = periodDays(filter, cursor, firstDay, end, buffer, options.bySetPosition);
      if (days.length === 0 && kind !== undefined) emptyKinds.add(kind);
    }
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
