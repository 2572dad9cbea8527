// Expansion of recurrence rule sets into occurrence days. The raw expansion of one rule is done
// by the RFC 5545 expander of ./ruleExpander, which starts at the period of the requested range;
// around it live the defaults, the keep test (working calendar, daylight-saving gaps, moment
// ends), counts, the mixed ordinal weekdays and the search for the next occurrence.
import { CHINA_HOLIDAYS, matchesChinaDays } from "./holidays";
import { untilMomentWall, type RecurrenceRule, type RuleItem } from "./recurrenceRule";
import {
  listOccurrences,
  periodsBefore,
  type EachOccurrence,
  type ExpanderOptions,
} from "./ruleExpander";
import {
  deviceZoneKey,
  formatWallText,
  parseWallMs,
  wallGaps,
  wallMoments,
  wallMsInZone,
} from "./wallTime";

export {
  CLOCK_FIELDS,
  normalizeRecurrenceRule,
  normalizeRuleItem,
  type ChinaDaysFilter,
  type ClockField,
  type ClockHint,
  type ClockHints,
  type RecurrenceRule,
  type RuleItem,
  type WeekdayEntry,
} from "./recurrenceRule";
export {
  instantOfWallTime,
  isValidTimeZone,
  localWallTime,
  parseWallTime,
  wallDayKey,
  wallTimeInZone,
} from "./wallTime";

const SECOND_MS = 1000;
const DAY_MS = 86_400_000;
const LAST_WALL = Date.UTC(9999, 11, 31, 23, 59, 59);
const NEXT_SEARCH_LIMIT = 370;
const MONDAY = 1;
/** The end of the last year of the holiday table: no official day off is known after it. */
const HOLIDAY_TABLE_END =
  Date.UTC(Math.max(...Object.keys(CHINA_HOLIDAYS).map(Number)) + 1, 0, 1) - 1;
const MONTH_LENGTHS = [31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];

// ---------------------------------------------------------------------------------------------
// Options and defaults

function ruleSetStart(ruleSet: RecurrenceRule): number {
  return parseWallMs(ruleSet.dtstart)!;
}

function ruleEnd(ruleSet: RecurrenceRule, rule: RuleItem): number | undefined {
  if (rule.until === undefined) return undefined;
  if (rule.until.length === 10) return parseWallMs(rule.until)! + DAY_MS - SECOND_MS;
  return untilMomentWall(ruleSet, rule.until);
}

function monthIndex(wall: number): number {
  const date = new Date(wall);
  return date.getUTCFullYear() * 12 + date.getUTCMonth();
}

function firstDayOfMonth(index: number): number {
  const date = new Date(0);
  date.setUTCFullYear(Math.floor(index / 12), index % 12, 1);
  return date.getTime();
}

function expanderOptions(ruleSet: RecurrenceRule, rule: RuleItem): ExpanderOptions {
  const start = ruleSetStart(ruleSet);
  const startDate = new Date(start);
  const options: ExpanderOptions = {
    frequency: rule.frequency,
    start,
    interval: rule.interval,
    weekStart: rule.weekStart ?? MONDAY,
    byWeekday: rule.byWeekday,
    byMonthDay: rule.byMonthDay,
    byMonth: rule.byMonth,
    byYearDay: rule.byYearDay,
    byWeekNo: rule.byWeekNo,
    bySetPosition: rule.bySetPosition,
    end: ruleEnd(ruleSet, rule),
  };
  const dayPicked = rule.byMonthDay || rule.byWeekday || rule.byYearDay || rule.byWeekNo;
  if (rule.frequency === "weekly" && !rule.byWeekday) {
    options.byWeekday = [{ day: startDate.getUTCDay() }];
  }
  if ((rule.frequency === "monthly" || rule.frequency === "yearly") && !dayPicked) {
    options.byMonthDay = [startDate.getUTCDate()];
  }
  if (rule.frequency === "yearly" && !rule.byMonth && !dayPicked) {
    options.byMonth = [startDate.getUTCMonth() + 1];
  }
  return options;
}

// ---------------------------------------------------------------------------------------------
// Impossible rules and the keep test

function largestSetSize(rule: RuleItem): number {
  const { frequency, byWeekday, byMonthDay, byMonth, byYearDay } = rule;
  if (frequency === "daily") return 1;
  if (frequency === "weekly") {
    return byWeekday ? new Set(byWeekday.map((entry) => entry.day)).size : 7;
  }
  let size = frequency === "monthly" ? 31 : 366;
  if (byWeekday) {
    const plain = new Set(
      byWeekday.filter((entry) => entry.ordinal === undefined).map((entry) => entry.day),
    ).size;
    const ordinals = byWeekday.filter((entry) => entry.ordinal !== undefined).length;
    const months = byMonth?.length ?? 0;
    const weekdaySize =
      frequency === "monthly"
        ? plain * 5 + ordinals
        : months > 0
          ? plain * 5 * months + ordinals * months
          : plain * 53 + ordinals;
    size = Math.min(size, weekdaySize);
  }
  if (byMonthDay) {
    const months = frequency === "monthly" ? 1 : (byMonth?.length ?? 12);
    size = Math.min(size, byMonthDay.length * months);
  }
  if (byYearDay) size = Math.min(size, byYearDay.length);
  return size;
}

/** Rules that can never occur, recognised before the expander is asked. */
function ruleNeverOccurs(rule: RuleItem): boolean {
  if (rule.bySetPosition) {
    const size = largestSetSize(rule);
    if (rule.bySetPosition.every((position) => Math.abs(position) > size)) return true;
  }
  const { byMonth, byMonthDay } = rule;
  return (
    byMonth !== undefined &&
    byMonthDay !== undefined &&
    byMonth.every((month) => byMonthDay.every((day) => Math.abs(day) > MONTH_LENGTHS[month - 1]))
  );
}

/**
 * The keep test of one rule (working calendar, daylight-saving gaps, moment ends), made once for
 * a walk through its wall times.
 */
function keepTest(ruleSet: RecurrenceRule, rule: RuleItem): (wall: number) => boolean {
  const { chinaDays, until } = rule;
  const momentOf = ruleSet.allDay ? null : wallMoments(ruleSet.timeZone);
  const lastMoment = until === undefined || until.length === 10 ? Infinity : Date.parse(until);
  return (wall) => {
    if (chinaDays && !matchesChinaDays(chinaDays, Math.floor(wall / DAY_MS))) return false;
    if (!momentOf) return true;
    const moment = momentOf(wall);
    return moment !== null && moment <= lastMoment;
  };
}

// ---------------------------------------------------------------------------------------------
// Expanding one rule

function hasMixedWeekdays(rule: RuleItem): boolean {
  const entries = rule.byWeekday ?? [];
  return (
    entries.some((entry) => entry.ordinal === undefined) &&
    entries.some((entry) => entry.ordinal !== undefined)
  );
}

/** Whether a wall day is the n-th of its weekday in its month or year (negative: from the end). */
function isNthWeekday(wall: number, ordinal: number, inMonth: boolean): boolean {
  const date = new Date(wall);
  const year = date.getUTCFullYear();
  const dayInPeriod = inMonth
    ? date.getUTCDate()
    : Math.floor(wall / DAY_MS) - Date.UTC(year, 0, 1) / DAY_MS + 1;
  const periodLength = inMonth
    ? new Date(Date.UTC(year, date.getUTCMonth() + 1, 0)).getUTCDate()
    : (Date.UTC(year + 1, 0, 1) - Date.UTC(year, 0, 1)) / DAY_MS;
  return ordinal > 0
    ? Math.ceil(dayInPeriod / 7) === ordinal
    : Math.floor((periodLength - dayInPeriod) / 7) + 1 === -ordinal;
}

function pickSetPositions(values: number[], positions: number[]): number[] {
  const picked = new Set<number>();
  for (const position of positions) {
    const value = position > 0 ? values[position - 1] : values[values.length + position];
    if (value !== undefined) picked.add(value);
  }
  return [...picked].sort((a, b) => a - b);
}

/**
 * A monthly or yearly rule that mixes ordinal and plain weekdays, which the expander cannot
 * express: each period in phase is expanded with plain weekdays and then filtered.
 */
function expandMixedWeekdays(
  ruleSet: RecurrenceRule,
  rule: RuleItem,
  from: number,
  to: number,
  each?: EachOccurrence,
): number[] {
  const options = expanderOptions(ruleSet, rule);
  const { start } = options;
  const last = Math.min(options.end ?? Infinity, to);
  if (from > last) return [];
  const monthly = rule.frequency === "monthly";
  const unit = monthly ? 1 : 12;
  const inMonth = monthly || rule.byMonth !== undefined;
  const timeOfDay = start - Math.floor(start / DAY_MS) * DAY_MS;
  const entries = rule.byWeekday!;
  const period = (wall: number) => Math.floor(monthIndex(wall) / unit);
  const reduced: ExpanderOptions = {
    ...options,
    end: undefined,
    bySetPosition: undefined,
    byWeekday: [...new Set(entries.map((entry) => entry.day))].map((day) => ({ day })),
  };
  const emitted: number[] = [];
  for (let index = period(from); index <= period(last); index += 1) {
    const distance = index - period(start);
    if (distance < 0 || distance % rule.interval !== 0) continue;
    const periodStart = firstDayOfMonth(index * unit);
    const periodEnd = firstDayOfMonth((index + 1) * unit) - 1;
    const candidates = listOccurrences(
      { ...reduced, start: periodStart + timeOfDay },
      periodStart,
      periodEnd,
    );
    let matched = candidates.filter((wall) =>
      entries.some((entry) =>
        entry.ordinal === undefined
          ? new Date(wall).getUTCDay() === entry.day
          : new Date(wall).getUTCDay() === entry.day && isNthWeekday(wall, entry.ordinal, inMonth),
      ),
    );
    if (rule.bySetPosition) matched = pickSetPositions(matched, rule.bySetPosition);
    for (const wall of matched) {
      if (wall < start || wall < from || wall > to || wall > last) continue;
      if (each && !each(wall)) return emitted;
      emitted.push(wall);
    }
  }
  return emitted;
}

function expandRuleItem(
  ruleSet: RecurrenceRule,
  rule: RuleItem,
  from: number,
  to: number,
  each?: EachOccurrence,
): number[] {
  if (hasMixedWeekdays(rule)) return expandMixedWeekdays(ruleSet, rule, from, to, each);
  return listOccurrences(expanderOptions(ruleSet, rule), from, to, each);
}

// ---------------------------------------------------------------------------------------------
// Counts

interface CountRecord {
  signature: string;
  values: number[];
  through: number;
  complete: boolean;
}

const countRecords = new WeakMap<RecurrenceRule, WeakMap<RuleItem, CountRecord>>();

function countSignature(ruleSet: RecurrenceRule, rule: RuleItem): string {
  return JSON.stringify([
    ruleSet.dtstart,
    ruleSet.allDay,
    ruleSet.timeZone ?? deviceZoneKey(),
    rule,
  ]);
}

function within(values: number[], from: number, to: number): number[] {
  return values.filter((value) => value >= from && value <= to);
}

/** Whether a wall time at `timeOfDay` on some day lies from `from` to `to`. */
function holdsTimeOfDay(from: number, to: number, timeOfDay: number): boolean {
  let first = Math.floor((from - timeOfDay) / DAY_MS) * DAY_MS + timeOfDay;
  if (first < from) first += DAY_MS;
  return first <= to;
}

/**
 * The counted occurrences between two wall times of a rule whose periods all hold the same days
 * and that no working calendar filters: the periods before `from` are counted, not listed, less
 * the occurrences among them that fall in a daylight-saving gap. Undefined when the rule is not
 * such a rule.
 */
function countedBySkipping(
  ruleSet: RecurrenceRule,
  rule: RuleItem,
  count: number,
  from: number,
  to: number,
  firstOnly: boolean,
): number[] | undefined {
  if (rule.chinaDays || hasMixedWeekdays(rule)) return undefined;
  const options = expanderOptions(ruleSet, rule);
  const skip = periodsBefore(options, Math.floor(from / DAY_MS));
  if (!skip) return undefined;
  const skipEnd = skip.firstDay * DAY_MS;
  let listed = skip.before;
  if (!ruleSet.allDay) {
    const timeOfDay = options.start - Math.floor(options.start / DAY_MS) * DAY_MS;
    for (const [gapStart, gapEnd] of wallGaps(ruleSet.timeZone, options.start, skipEnd - 1)) {
      const last = Math.min(gapEnd, skipEnd) - 1;
      // Every occurrence is at the start's time of day: most gaps hold no such time.
      if (!holdsTimeOfDay(gapStart, last, timeOfDay)) continue;
      listed -= listOccurrences(options, gapStart, last).length;
    }
  }
  const found: number[] = [];
  if (listed >= count) return found;
  const keep = keepTest(ruleSet, rule);
  listOccurrences(options, skipEnd, to, (wall) => {
    if (!keep(wall)) return true;
    listed += 1;
    if (wall >= from) found.push(wall);
    return listed < count && !(firstOnly && found.length > 0);
  });
  return found;
}

/** The first `count` kept occurrences from the start, searched as far as a query needs. */
function countedOccurrences(
  ruleSet: RecurrenceRule,
  rule: RuleItem,
  count: number,
  from: number,
  to: number,
  firstOnly: boolean,
): number[] {
  const skipped = countedBySkipping(ruleSet, rule, count, from, to, firstOnly);
  if (skipped) return skipped;
  let records = countRecords.get(ruleSet);
  if (!records) countRecords.set(ruleSet, (records = new WeakMap()));
  const signature = countSignature(ruleSet, rule);
  let record = records.get(rule);
  if (record && record.signature !== signature) record = undefined;
  if (record) {
    if (firstOnly) {
      const stored = record.values.find((value) => value >= from && value <= to);
      if (stored !== undefined) return [stored];
    }
    if (record.complete || record.through >= to) {
      const stored = within(record.values, from, to);
      return firstOnly ? stored.slice(0, 1) : stored;
    }
  }
  const values = record ? record.values.slice() : [];
  let hit: number | undefined;
  const searchFrom = record ? record.through + 1 : ruleSetStart(ruleSet);
  // Days off are known only as far as the holiday table goes: a holiday rule that has not
  // reached its count by then never will, and the search stops there instead of at year 9999.
  const searchTo = rule.chinaDays === "holiday" ? Math.min(to, HOLIDAY_TABLE_END) : to;
  const keep = keepTest(ruleSet, rule);
  expandRuleItem(ruleSet, rule, searchFrom, searchTo, (wall) => {
    if (!keep(wall)) return true;
    values.push(wall);
    if (firstOnly && wall >= from) {
      hit = wall;
      return false;
    }
    return values.length < count;
  });
  records.set(rule, {
    signature,
    values,
    through: hit ?? to,
    complete: values.length >= count || (hit === undefined && (to >= LAST_WALL || searchTo < to)),
  });
  if (firstOnly) return hit === undefined ? [] : [hit];
  return within(values, from, to);
}

/** Whether the rule, its count aside, has a kept occurrence between two wall times. */
function occursWithin(ruleSet: RecurrenceRule, rule: RuleItem, from: number, to: number): boolean {
  const keep = keepTest(ruleSet, rule);
  let found = false;
  expandRuleItem(ruleSet, rule, Math.max(from, ruleSetStart(ruleSet)), to, (wall) => {
    found = keep(wall);
    return !found;
  });
  return found;
}

/** The kept occurrences of one rule between two wall times. */
function ruleItemOccurrences(
  ruleSet: RecurrenceRule,
  rule: RuleItem,
  from: number,
  to: number,
): number[] {
  if (ruleNeverOccurs(rule)) return [];
  if (rule.count !== undefined) {
    // A count only drops occurrences: a window that the rule's own days miss needs no count.
    if (!occursWithin(ruleSet, rule, from, to)) return [];
    return countedOccurrences(ruleSet, rule, rule.count, from, to, false);
  }
  return expandRuleItem(ruleSet, rule, Math.max(from, ruleSetStart(ruleSet)), to).filter(
    keepTest(ruleSet, rule),
  );
}

// ---------------------------------------------------------------------------------------------
// Queries

function dayStart(dayKey: string): number | null {
  return typeof dayKey === "string" && dayKey.length === 10 ? parseWallMs(dayKey) : null;
}

export function occurrenceDays(ruleSet: RecurrenceRule, fromDay: string, toDay: string): string[] {
  const from = dayStart(fromDay);
  const lastDay = dayStart(toDay);
  if (from === null || lastDay === null || lastDay < from) return [];
  const to = lastDay + DAY_MS - 1;
  const days = new Set<string>();
  for (const rule of ruleSet.rules) {
    for (const wall of ruleItemOccurrences(ruleSet, rule, from, to)) {
      days.add(formatWallText(wall, true));
    }
  }
  return [...days].sort();
}

export function ruleOccursOn(ruleSet: RecurrenceRule, day: string): boolean {
  return occurrenceDays(ruleSet, day, day).length > 0;
}

/**
 * For each rule object, the latest search that found nothing: `from` is where it began, and
 * `final` tells that the rule has no occurrence at all from there on (it ended, or it never
 * occurs), not only none that passed the keep test within the tries.
 */
const fruitlessSearches = new WeakMap<
  RuleItem,
  { signature: string; from: number; final: boolean }
>();

function nextPlainOccurrence(ruleSet: RecurrenceRule, rule: RuleItem, from: number): number | null {
  const signature = countSignature(ruleSet, rule);
  const fruitless = fruitlessSearches.get(rule);
  if (
    fruitless?.signature === signature &&
    (fruitless.from === from || (fruitless.final && from >= fruitless.from))
  ) {
    return null;
  }
  let found: number | null = null;
  let tries = 0;
  const keep = keepTest(ruleSet, rule);
  listOccurrences(expanderOptions(ruleSet, rule), from, LAST_WALL, (wall) => {
    tries += 1;
    if (keep(wall)) found = wall;
    return found === null && tries < NEXT_SEARCH_LIMIT;
  });
  if (found === null) {
    fruitlessSearches.set(rule, { signature, from, final: tries < NEXT_SEARCH_LIMIT });
  }
  return found;
}

function nextRuleOccurrence(ruleSet: RecurrenceRule, rule: RuleItem, from: number): number | null {
  if (rule.count !== undefined) {
    return countedOccurrences(ruleSet, rule, rule.count, from, LAST_WALL, true)[0] ?? null;
  }
  if (hasMixedWeekdays(rule)) {
    let found: number | null = null;
    const keep = keepTest(ruleSet, rule);
    expandMixedWeekdays(ruleSet, rule, from, LAST_WALL, (wall) => {
      if (!keep(wall)) return true;
      found = wall;
      return false;
    });
    return found;
  }
  return nextPlainOccurrence(ruleSet, rule, from);
}

export function nextOccurrenceDay(ruleSet: RecurrenceRule, day: string): string | null {
  const from = dayStart(day);
  if (from === null) return null;
  let earliest: number | null = null;
  for (const rule of ruleSet.rules) {
    if (ruleNeverOccurs(rule)) continue;
    const found = nextRuleOccurrence(ruleSet, rule, from);
    if (found !== null && (earliest === null || found < earliest)) earliest = found;
  }
  return earliest === null ? null : formatWallText(earliest, true);
}

export function ruleDayKey(moment: Date | number, ruleSet: RecurrenceRule): string {
  const time = typeof moment === "number" ? moment : moment.getTime();
  const zone = ruleSet.allDay ? undefined : ruleSet.timeZone;
  return formatWallText(wallMsInZone(time, zone), true);
}
