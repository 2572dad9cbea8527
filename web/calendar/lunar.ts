// The Chinese lunisolar calendar for the lunar years 1900 to 2100: conversion both ways and the
// labels the calendar page shows under each day.
import { translate } from "../shell/localisation/locales";
import { LUNAR_YEAR_DATA } from "./lunarData";

export const LUNAR_BASE_YEAR = 1900;
const LUNAR_LAST_YEAR = LUNAR_BASE_YEAR + LUNAR_YEAR_DATA.length - 1;
const DAY_MS = 86_400_000;

export interface GregorianDate {
  year: number;
  month: number;
  day: number;
}

export interface LunarMonth {
  month: number;
  leap: boolean;
  days: number;
  start: number;
}

export interface LunarYear {
  year: number;
  start: number;
  end: number;
  months: LunarMonth[];
}

export interface LunarDate {
  year: number;
  month: number;
  day: number;
  leap: boolean;
}

export interface LunarLabel {
  compact: string;
  numericDay: string;
  full: string;
}

export function dayNumber(year: number, month: number, day: number): number {
  const date = new Date(0);
  date.setUTCFullYear(year, month - 1, day);
  return Math.round(date.getTime() / DAY_MS);
}

export function fromDayNumber(value: number): GregorianDate {
  const date = new Date(value * DAY_MS);
  return { year: date.getUTCFullYear(), month: date.getUTCMonth() + 1, day: date.getUTCDate() };
}

const decodedYears = new Map<number, LunarYear>();

export function lunarYearInfo(year: number): LunarYear | null {
  if (!Number.isInteger(year) || year < LUNAR_BASE_YEAR || year > LUNAR_LAST_YEAR) return null;
  const cached = decodedYears.get(year);
  if (cached) return cached;
  const value = LUNAR_YEAR_DATA[year - LUNAR_BASE_YEAR];
  const leapAfter = value & 0xf;
  const count = leapAfter === 0 ? 12 : 13;
  const start = dayNumber(year, 1, 1) + ((value >> 17) & 0x3f);
  const months: LunarMonth[] = [];
  let monthStart = start;
  let regular = 0;
  for (let position = 0; position < count; position += 1) {
    const leap = leapAfter !== 0 && position === leapAfter;
    if (!leap) regular += 1;
    const days = (value >> (4 + position)) & 1 ? 30 : 29;
    months.push({ month: leap ? leapAfter : regular, leap, days, start: monthStart });
    monthStart += days;
  }
  const info: LunarYear = { year, start, end: monthStart, months };
  decodedYears.set(year, info);
  return info;
}

export function toLunarDate(year: number, month: number, day: number): LunarDate | null {
  const number = dayNumber(year, month, day);
  for (const candidate of [year, year - 1]) {
    const info = lunarYearInfo(candidate);
    if (!info || number < info.start || number >= info.end) continue;
    const found = info.months.findLast((lunarMonth) => lunarMonth.start <= number)!;
    return {
      year: candidate,
      month: found.month,
      day: number - found.start + 1,
      leap: found.leap,
    };
  }
  return null;
}

function findMonth(year: number, month: number, leap: boolean): LunarMonth | undefined {
  return lunarYearInfo(year)?.months.find(
    (candidate) => candidate.month === month && candidate.leap === leap,
  );
}

export function fromLunarDate(date: LunarDate): GregorianDate | null {
  const found = findMonth(date.year, date.month, date.leap === true);
  if (!found || !Number.isInteger(date.day) || date.day < 1 || date.day > found.days) return null;
  return fromDayNumber(found.start + date.day - 1);
}

export function lunarMonthLength(year: number, month: number, leap = false): number {
  return findMonth(year, month, leap)?.days ?? 0;
}

const MONTH_NAMES = [
  "正月",
  "二月",
  "三月",
  "四月",
  "五月",
  "六月",
  "七月",
  "八月",
  "九月",
  "十月",
  "冬月",
  "臘月",
];
const SIMPLIFIED_TWELFTH_MONTH = "腊月";
const DIGITS = ["一", "二", "三", "四", "五", "六", "七", "八", "九", "十"];

export function lunarMonthName(month: number, simplified = false): string {
  if (!Number.isInteger(month) || month < 1 || month > 12) return String(month);
  return simplified && month === 12 ? SIMPLIFIED_TWELFTH_MONTH : MONTH_NAMES[month - 1];
}

export function lunarDayName(day: number): string {
  if (!Number.isInteger(day) || day < 1 || day > 30) return String(day);
  if (day <= 10) return `初${DIGITS[day - 1]}`;
  if (day < 20) return `十${DIGITS[day - 11]}`;
  if (day === 20) return "二十";
  if (day < 30) return `廿${DIGITS[day - 21]}`;
  return "三十";
}

const numberFormats = new Map<string, Intl.NumberFormat | null>();

function numberFormat(locale: string): Intl.NumberFormat | null {
  if (numberFormats.has(locale)) return numberFormats.get(locale)!;
  let format: Intl.NumberFormat | null = null;
  for (const tag of [locale, undefined]) {
    try {
      format = new Intl.NumberFormat(tag, { maximumFractionDigits: 0 });
      break;
    } catch {
      // A refused locale falls back to the default one.
    }
  }
  numberFormats.set(locale, format);
  return format;
}

export function formatWholeNumber(value: number, locale: string): string {
  if (!Number.isFinite(value)) return "";
  const format = numberFormat(locale);
  return format ? format.format(value) : String(Math.round(value));
}

const ZH_WITH_REGION = /^zh[-_]([a-z]{2}|\d{3})((?:[-_].*)?)$/i;

export function intlLocaleTag(locale: string): string {
  const match = ZH_WITH_REGION.exec(locale);
  if (!match) return locale;
  const region = match[1].toUpperCase();
  const script = ["TW", "HK", "MO"].includes(region) ? "Hant" : "Hans";
  return `zh-${script}-${region}${match[2].replace(/_/g, "-")}`;
}

export function isTrue(value: unknown): boolean {
  return value === true;
}

const yearFormats = new Map<string, Intl.DateTimeFormat | null>();

function yearFormat(locale: string): Intl.DateTimeFormat | null {
  if (yearFormats.has(locale)) return yearFormats.get(locale)!;
  let format: Intl.DateTimeFormat | null = null;
  for (const tag of [intlLocaleTag(locale), undefined]) {
    try {
      format = new Intl.DateTimeFormat(tag, { year: "numeric", calendar: "gregory" });
      break;
    } catch {
      // A refused locale falls back to the default one.
    }
  }
  yearFormats.set(locale, format);
  return format;
}

function yearText(year: number, locale: string): string {
  const format = yearFormat(locale);
  return format ? format.format(new Date(year, 6, 1, 12)) : `${year}年`;
}

/** Looks up a keyed locale text (placeholders left in place). */
export type LocaleText = (key: string) => string;

export function lunarLabel(dayKey: string, locale: string, text: LocaleText): LunarLabel | null {
  const noon = new Date(`${dayKey}T12:00:00Z`);
  if (Number.isNaN(noon.getTime()) || noon.toISOString().slice(0, 10) !== dayKey) return null;
  const lunar = toLunarDate(noon.getUTCFullYear(), noon.getUTCMonth() + 1, noon.getUTCDate());
  if (!lunar) return null;
  const chinese = /^zh(-|$)/i.test(locale);
  const simplified = /^zh-(cn|sg|hans)(\W|$)/i.test(locale);
  const monthText = chinese
    ? lunarMonthName(lunar.month, simplified)
    : formatWholeNumber(lunar.month, locale);
  const numericDay = formatWholeNumber(lunar.day, locale);
  const dayText = chinese ? lunarDayName(lunar.day) : numericDay;
  const monthDay = text(lunar.leap ? "anniversary.lunarLeapMonthDay" : "anniversary.lunarMonthDay")
    .replaceAll("{month}", monthText)
    .replaceAll("{day}", dayText);
  return {
    compact: chinese && lunar.day === 1 && !lunar.leap ? monthText : dayText,
    numericDay,
    full: `${yearText(lunar.year, locale)} · ${monthDay}`,
  };
}

export function lunarLabels(dayKeys: readonly string[], locale: string): Map<string, LunarLabel> {
  const text: LocaleText = (key) => translate(locale, key, "");
  const labels = new Map<string, LunarLabel>();
  for (const dayKey of dayKeys) {
    const label = lunarLabel(dayKey, locale, text);
    if (label) labels.set(dayKey, label);
  }
  return labels;
}
