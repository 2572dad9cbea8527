// The recurrence record stored on recurring tasks and its canonical form.
import { isValidTimeZone, parseWallMs, wallMsInZone } from "./wallTime";

export const CLOCK_FIELDS = [
  "startTime",
  "endTime",
  "scheduledStart",
  "scheduledEnd",
  "deadline",
  "reminderAt",
] as const;

export type ClockField = (typeof CLOCK_FIELDS)[number];
export type Frequency = "daily" | "weekly" | "monthly" | "yearly";
export type ChinaDaysFilter = "workday" | "holiday";

/** A weekday, 0 = Sunday to 6 = Saturday, optionally the n-th of its month or year. */
export interface WeekdayEntry {
  day: number;
  ordinal?: number;
}

export interface RuleItem {
  frequency: Frequency;
  interval: number;
  weekStart?: number;
  byMonthDay?: number[];
  byMonth?: number[];
  byYearDay?: number[];
  byWeekNo?: number[];
  bySetPosition?: number[];
  byWeekday?: WeekdayEntry[];
  until?: string;
  count?: number;
  chinaDays?: ChinaDaysFilter;
}

export interface ClockHint {
  value: string;
  wall: string;
}

export type ClockHints = Partial<Record<ClockField, ClockHint>>;

export interface RecurrenceRule {
  version: 1 | 2;
  dtstart: string;
  timeZone?: string;
  allDay?: true;
  clockAnchor?: string;
  clockHints?: ClockHints;
  rules: RuleItem[];
}

const FREQUENCIES: readonly Frequency[] = ["daily", "weekly", "monthly", "yearly"];
const MAX_RULES = 16;
const MAX_WEEKDAY_ENTRIES = 371;
const MAX_COUNT = 100_000;
const MAX_HINT_VALUE_LENGTH = 64;
const OFFSET_SUFFIX = /[+-]\d{2}:\d{2}$/;

const NUMBER_LISTS = [
  ["byMonthDay", -31, 31],
  ["byMonth", 1, 12],
  ["byYearDay", -366, 366],
  ["byWeekNo", -53, 53],
  ["bySetPosition", -366, 366],
] as const;

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function integerIn(value: unknown, min: number, max: number): value is number {
  return Number.isInteger(value) && (value as number) >= min && (value as number) <= max;
}

/** A non-empty list of integers within the bounds and not 0, without repeats, ascending. */
function normalizeNumberList(value: unknown, min: number, max: number): number[] | null {
  const bound = Math.max(Math.abs(min), max);
  if (!Array.isArray(value) || value.length === 0 || value.length > 2 * bound + 1) return null;
  if (!value.every((item) => integerIn(item, min, max) && item !== 0)) return null;
  return [...new Set(value as number[])].sort((a, b) => a - b);
}

function normalizeWeekdays(value: unknown, ordinalsAllowed: boolean): WeekdayEntry[] | null {
  if (!Array.isArray(value) || value.length === 0 || value.length > MAX_WEEKDAY_ENTRIES) {
    return null;
  }
  const entries = new Map<string, WeekdayEntry>();
  for (const item of value) {
    if (!isPlainObject(item) || !integerIn(item.day, 0, 6)) return null;
    if (item.ordinal === undefined) {
      entries.set(`${item.day}`, { day: item.day });
      continue;
    }
    if (!ordinalsAllowed || !integerIn(item.ordinal, -53, 53) || item.ordinal === 0) return null;
    entries.set(`${item.day}:${item.ordinal}`, { day: item.day, ordinal: item.ordinal });
  }
  return [...entries.values()].sort((a, b) => a.day - b.day || (a.ordinal ?? 0) - (b.ordinal ?? 0));
}

/** Whether a text is an absolute moment: a date and time ending in "Z" or "+HH:MM". */
function isUntilMoment(text: string): boolean {
  return (
    text.length > 10 &&
    text[10] === "T" &&
    (text.endsWith("Z") || OFFSET_SUFFIX.test(text)) &&
    parseWallMs(text.slice(0, 10)) !== null &&
    !Number.isNaN(Date.parse(text))
  );
}

function isValidUntil(value: unknown): value is string {
  if (typeof value !== "string") return false;
  return value.length === 10 ? parseWallMs(value) !== null : isUntilMoment(value);
}

export function normalizeRuleItem(value: unknown): RuleItem | null {
  if (!isPlainObject(value)) return null;
  const { frequency } = value;
  if (!FREQUENCIES.includes(frequency as Frequency) || !integerIn(value.interval, 1, 999)) {
    return null;
  }
  const rule: RuleItem = { frequency: frequency as Frequency, interval: value.interval };
  if (value.weekStart !== undefined) {
    if (!integerIn(value.weekStart, 0, 6)) return null;
    rule.weekStart = value.weekStart;
  }
  for (const [key, min, max] of NUMBER_LISTS) {
    if (value[key] === undefined) continue;
    const list = normalizeNumberList(value[key], min, max);
    if (!list) return null;
    rule[key] = list;
  }
  if (value.byWeekday !== undefined) {
    const ordinalsAllowed = frequency === "monthly" || frequency === "yearly";
    const weekdays = normalizeWeekdays(value.byWeekday, ordinalsAllowed);
    if (!weekdays) return null;
    rule.byWeekday = weekdays;
  }
  const hasOrdinal = rule.byWeekday?.some((entry) => entry.ordinal !== undefined) ?? false;
  if ((rule.byWeekNo || rule.byYearDay) && frequency !== "yearly") return null;
  if (rule.byMonthDay && frequency === "weekly") return null;
  if (rule.byWeekNo && hasOrdinal) return null;
  const hasSetBase =
    rule.byWeekday || rule.byMonthDay || rule.byMonth || rule.byYearDay || rule.byWeekNo;
  if (rule.bySetPosition && !hasSetBase) return null;
  if (value.until !== undefined) {
    if (!isValidUntil(value.until)) return null;
    rule.until = value.until;
  }
  if (value.count !== undefined) {
    if (!integerIn(value.count, 1, MAX_COUNT) || rule.until !== undefined) return null;
    rule.count = value.count;
  }
  if (value.chinaDays !== undefined) {
    if ((value.chinaDays !== "workday" && value.chinaDays !== "holiday") || frequency !== "daily") {
      return null;
    }
    rule.chinaDays = value.chinaDays;
  }
  return rule;
}

/**
 * The wall time at which a moment `until` ends a rule: in the rule set's zone; an all-day set
 * without a zone reads it in UTC, a timed set without a zone in the device's zone.
 */
export function untilMomentWall(
  ruleSet: Pick<RecurrenceRule, "timeZone" | "allDay">,
  until: string,
): number {
  const zone = ruleSet.timeZone ?? (ruleSet.allDay ? "UTC" : undefined);
  return wallMsInZone(Date.parse(until), zone);
}

function isValidHints(value: unknown): value is ClockHints {
  if (!isPlainObject(value)) return false;
  const entries = Object.entries(value);
  return (
    entries.length <= CLOCK_FIELDS.length &&
    entries.every(
      ([key, hint]) =>
        (CLOCK_FIELDS as readonly string[]).includes(key) &&
        isPlainObject(hint) &&
        typeof hint.value === "string" &&
        hint.value.length <= MAX_HINT_VALUE_LENGTH &&
        !Number.isNaN(Date.parse(hint.value)) &&
        parseWallMs(hint.wall) !== null,
    )
  );
}

export function normalizeRecurrenceRule(value: unknown): RecurrenceRule | null {
  if (!isPlainObject(value)) return null;
  const { dtstart, timeZone, allDay, clockAnchor, clockHints } = value;
  const start = parseWallMs(dtstart);
  if (start === null || typeof dtstart !== "string") return null;
  const year = Number(dtstart.slice(0, 4));
  if (year < 1000 || year > 9998) return null;
  if (value.version !== 1 && value.version !== 2) return null;
  if (!Array.isArray(value.rules) || value.rules.length < 1 || value.rules.length > MAX_RULES) {
    return null;
  }
  if (allDay !== undefined && typeof allDay !== "boolean") return null;
  if (timeZone !== undefined && !isValidTimeZone(timeZone)) return null;
  const dateOnly = dtstart.length === 10;
  if ((allDay === true) !== dateOnly) return null;

  const rules: RuleItem[] = [];
  for (const item of value.rules) {
    const rule = normalizeRuleItem(item);
    if (!rule) return null;
    rules.push(rule);
  }
  for (const rule of rules) {
    if (rule.until === undefined) continue;
    const endsBeforeStart =
      rule.until.length === 10
        ? rule.until < dtstart.slice(0, 10)
        : untilMomentWall({ timeZone, allDay: dateOnly || undefined }, rule.until) < start;
    if (endsBeforeStart) return null;
  }
  if (clockAnchor !== undefined) {
    if (parseWallMs(clockAnchor) === null || (clockAnchor as string).length !== dtstart.length) {
      return null;
    }
  }
  if (clockHints !== undefined && !isValidHints(clockHints)) return null;

  const hints = clockHints === undefined ? [] : Object.entries(clockHints as ClockHints);
  return {
    version: rules.some((rule) => rule.chinaDays !== undefined) ? 2 : 1,
    dtstart,
    ...(timeZone !== undefined && { timeZone: timeZone as string }),
    ...(dateOnly && { allDay: true as const }),
    ...(clockAnchor !== undefined && { clockAnchor: clockAnchor as string }),
    ...(hints.length > 0 && {
      clockHints: Object.fromEntries(
        hints.map(([field, hint]) => [field, { value: hint.value, wall: hint.wall }]),
      ),
    }),
    rules,
  };
}
