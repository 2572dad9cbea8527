// Anniversaries: dates the user counts towards (a countdown, once or every year by the solar or
// lunar calendar) or from (a count-up with milestone days), stored as an account preference.
import { dayKeyFromIndex, dayKeyIndex, readDayKey } from "./dayMath";
import { dayNumber, fromDayNumber, fromLunarDate, lunarMonthLength, toLunarDate } from "./lunar";

export const ANNIVERSARY_EMOJI_LIMIT = 16;
export const ANNIVERSARY_COLORS = ["mint", "pink", "coral", "amber", "sky", "violet"] as const;
export const SPECIAL_DAY_MILESTONES = [520, 1314] as const;

const ID_LIMIT = 128;
const TITLE_LIMIT = 60;
const EPOCH_TEXT = "1970-01-01T00:00:00.000Z";
const REMINDER_TIME = /^([01]\d|2[0-3]):[0-5]\d$/;

export type AnniversaryColor = (typeof ANNIVERSARY_COLORS)[number];
export type AnniversaryMode = "countdown" | "countUp";

export interface Anniversary {
  [field: string]: unknown;
  id: string;
  title: string;
  date: string;
  mode: AnniversaryMode;
  repeatsYearly: boolean;
  lunar: boolean;
  createdAt: string;
  updatedAt: string;
  emoji?: string;
  color?: AnniversaryColor;
  reminderTime?: string;
}

export interface AnniversaryOccurrence {
  dayNumber: number;
  years: number;
}

export interface AnniversaryMilestone {
  kind: "years" | "days";
  value: number;
}

export interface AnniversaryStatus {
  kind: "countdown" | "countUp" | "today" | "passed";
  days: number;
  nextDate: string | null;
  daysUntilNext: number | null;
  milestone: AnniversaryMilestone | null;
  nextMilestone: AnniversaryMilestone | null;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function readableTime(value: unknown): value is string {
  return typeof value === "string" && !Number.isNaN(Date.parse(value));
}

function lunarDateOfKey(key: string) {
  const day = readDayKey(key);
  return day ? toLunarDate(day.year, day.month, day.day) : null;
}

export function normalizeAnniversary(value: unknown): Anniversary | null {
  if (!isRecord(value)) return null;
  const id = typeof value.id === "string" ? value.id.trim() : "";
  const title = typeof value.title === "string" ? Array.from(value.title.trim()) : [];
  const date = value.date;
  if (id.length < 1 || id.length > ID_LIMIT || title.length === 0) return null;
  if (typeof date !== "string" || !readDayKey(date)) return null;

  const createdAt = readableTime(value.createdAt) ? value.createdAt : EPOCH_TEXT;
  const result: Anniversary = {
    ...value,
    id,
    title: title.slice(0, TITLE_LIMIT).join(""),
    date,
    mode: value.mode === "countdown" ? "countdown" : "countUp",
    repeatsYearly: value.repeatsYearly !== false,
    lunar: value.lunar === true && lunarDateOfKey(date) !== null,
    createdAt,
    updatedAt: readableTime(value.updatedAt) ? value.updatedAt : createdAt,
  };
  delete result.emoji;
  delete result.color;
  delete result.reminderTime;
  if (typeof value.emoji === "string") {
    const emoji = value.emoji.trim();
    if (emoji && Array.from(value.emoji).length <= ANNIVERSARY_EMOJI_LIMIT) result.emoji = emoji;
  }
  if ((ANNIVERSARY_COLORS as readonly unknown[]).includes(value.color)) {
    result.color = value.color as AnniversaryColor;
  }
  if (typeof value.reminderTime === "string" && REMINDER_TIME.test(value.reminderTime)) {
    result.reminderTime = value.reminderTime;
  }
  return result;
}

function compareText(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0;
}

export function normalizeAnniversaries(value: unknown): Anniversary[] {
  if (!Array.isArray(value)) return [];
  const byId = new Map<string, Anniversary>();
  for (const item of value) {
    const anniversary = normalizeAnniversary(item);
    if (!anniversary) continue;
    const kept = byId.get(anniversary.id);
    if (!kept || anniversary.updatedAt > kept.updatedAt) byId.set(anniversary.id, anniversary);
  }
  return [...byId.values()].sort(
    (a, b) => compareText(a.createdAt, b.createdAt) || compareText(a.id, b.id),
  );
}

function isLeapYear(year: number): boolean {
  return (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
}

function nextLunarReturn(date: string, start: number): AnniversaryOccurrence | null | undefined {
  const origin = lunarDateOfKey(date);
  const from = fromDayNumber(start);
  const startLunar = toLunarDate(from.year, from.month, from.day);
  if (!origin || !startLunar) return undefined;
  for (let year = Math.max(startLunar.year - 1, origin.year); year <= startLunar.year + 1; year++) {
    const length = lunarMonthLength(year, origin.month, false);
    if (length === 0) continue;
    const day = Math.min(origin.day, length);
    const found = fromLunarDate({ year, month: origin.month, day, leap: false });
    if (!found) continue;
    const number = dayNumber(found.year, found.month, found.day);
    if (number >= start) return { dayNumber: number, years: year - origin.year };
  }
  return null;
}

// The first yearly return of the anniversary's date on or after the given day number.
export function nextAnniversaryOccurrence(
  anniversary: Anniversary,
  fromDay: number,
): AnniversaryOccurrence | null {
  const origin = readDayKey(anniversary.date);
  if (!origin || !Number.isFinite(fromDay)) return null;
  const start = Math.max(Math.trunc(fromDay), dayNumber(origin.year, origin.month, origin.day));
  if (anniversary.lunar) {
    const lunar = nextLunarReturn(anniversary.date, start);
    if (lunar !== undefined) return lunar;
  }
  const startYear = fromDayNumber(start).year;
  for (let year = Math.max(startYear, origin.year); year <= startYear + 1; year++) {
    const day = origin.month === 2 && origin.day === 29 && !isLeapYear(year) ? 28 : origin.day;
    const number = dayNumber(year, origin.month, day);
    if (number >= start) return { dayNumber: number, years: year - origin.year };
  }
  return null;
}

export function isDayMilestone(days: number): boolean {
  return (
    (days > 0 && days % 100 === 0) || (SPECIAL_DAY_MILESTONES as readonly number[]).includes(days)
  );
}

export function nextDayMilestone(days: number): number {
  const candidates = [(Math.floor(days / 100) + 1) * 100];
  for (const special of SPECIAL_DAY_MILESTONES) if (special > days) candidates.push(special);
  return Math.min(...candidates);
}

function countUpStatus(anniversary: Anniversary, origin: number, today: number): AnniversaryStatus {
  const days = today - origin + 1;
  const yearly = nextAnniversaryOccurrence(anniversary, today);
  let milestone: AnniversaryMilestone | null = null;
  if (yearly && yearly.dayNumber === today && yearly.years >= 1) {
    milestone = { kind: "years", value: yearly.years };
  } else if (isDayMilestone(days)) {
    milestone = { kind: "days", value: days };
  }

  const nextDays = nextDayMilestone(days);
  let nextMilestone: AnniversaryMilestone = { kind: "days", value: nextDays };
  let nextDay = today + (nextDays - days);
  const nextYearly = nextAnniversaryOccurrence(anniversary, today + 1);
  if (nextYearly && nextYearly.years >= 1 && nextYearly.dayNumber <= nextDay) {
    nextMilestone = { kind: "years", value: nextYearly.years };
    nextDay = nextYearly.dayNumber;
  }
  const pointDay = milestone ? today : nextDay;
  return {
    kind: "countUp",
    days,
    nextDate: dayKeyFromIndex(pointDay),
    daysUntilNext: pointDay - today,
    milestone,
    nextMilestone,
  };
}

function passed(days: number): AnniversaryStatus {
  return {
    kind: "passed",
    days,
    nextDate: null,
    daysUntilNext: null,
    milestone: null,
    nextMilestone: null,
  };
}

function countdownTo(day: number, today: number): AnniversaryStatus {
  const days = day - today;
  return {
    kind: days === 0 ? "today" : "countdown",
    days,
    nextDate: dayKeyFromIndex(day),
    daysUntilNext: days,
    milestone: null,
    nextMilestone: null,
  };
}

export function anniversaryStatus(
  anniversary: Anniversary,
  todayKey: string,
): AnniversaryStatus | null {
  const origin = dayKeyIndex(anniversary.date);
  const today = dayKeyIndex(todayKey);
  if (origin === null || today === null) return null;
  if (anniversary.mode === "countUp") {
    return today < origin ? countdownTo(origin, today) : countUpStatus(anniversary, origin, today);
  }
  if (anniversary.repeatsYearly) {
    const next = nextAnniversaryOccurrence(anniversary, today);
    return next ? countdownTo(next.dayNumber, today) : passed(Math.max(1, today - origin));
  }
  return origin < today ? passed(today - origin) : countdownTo(origin, today);
}

// Soonest next date first; anniversaries without one (passed) last.
export function sortAnniversaries(list: readonly Anniversary[], todayKey: string): Anniversary[] {
  const untilNext = new Map(
    list.map((item) => [item, anniversaryStatus(item, todayKey)?.daysUntilNext ?? null]),
  );
  return [...list].sort((a, b) => {
    const left = untilNext.get(a) ?? null;
    const right = untilNext.get(b) ?? null;
    if (left !== right) {
      if (left === null) return 1;
      if (right === null) return -1;
      return left - right;
    }
    return compareText(a.createdAt, b.createdAt) || compareText(a.id, b.id);
  });
}
