// Holidays people name by word, with the rule that gives their date in a year.
import { fromLunarDate, type GregorianDate } from "../../calendar/lunar";
import { addDays, nthWeekdayOfMonth } from "./calendarDays";

export interface HolidayRow {
  name: string;
  pattern: RegExp;
  dateIn(year: number): GregorianDate | null;
}

/** Easter Sunday by the anonymous Gregorian computus. */
export function easterSunday(year: number): GregorianDate {
  const a = year % 19;
  const b = Math.floor(year / 100);
  const c = year % 100;
  const d = Math.floor(b / 4);
  const e = b % 4;
  const f = Math.floor((b + 8) / 25);
  const g = Math.floor((b - f + 1) / 3);
  const h = (19 * a + b - d - g + 15) % 30;
  const i = Math.floor(c / 4);
  const k = c % 4;
  const l = (32 + 2 * e + 2 * i - h - k) % 7;
  const m = Math.floor((a + 11 * h + 22 * l) / 451);
  const month = Math.floor((h + l - 7 * m + 114) / 31);
  const day = ((h + l - 7 * m + 114) % 31) + 1;
  return { year, month, day };
}

/** The Qingming day in April for 2000 to 2099; no date outside those years. */
export function qingmingDate(year: number): GregorianDate | null {
  if (year < 2000 || year > 2099) return null;
  const y = year % 100;
  return { year, month: 4, day: Math.floor(y * 0.2422 + 4.81) - Math.floor(y / 4) };
}

export function lunarDay(year: number, month: number, day: number): GregorianDate | null {
  return fromLunarDate({ year, month, day, leap: false });
}

const thanksgiving = (year: number) => nthWeekdayOfMonth(year, 11, 4, 4);

export const HOLIDAY_TABLE: readonly HolidayRow[] = [
  { name: "Thanksgiving", pattern: /thanksgiving|感恩節|感恩节/i, dateIn: thanksgiving },
  {
    name: "Black Friday",
    pattern: /black\s*friday|黑色星期五|黑五/i,
    dateIn: (year) => addDays(thanksgiving(year), 1),
  },
  {
    name: "Mother's Day",
    pattern: /mother['’]s day|mothers day|母[親亲][節节]|母の日/i,
    dateIn: (year) => nthWeekdayOfMonth(year, 5, 0, 2),
  },
  {
    name: "Father's Day",
    pattern: /father['’]s day|fathers day|父親節|父亲节|父の日/i,
    dateIn: (year) => nthWeekdayOfMonth(year, 6, 0, 3),
  },
  {
    name: "Memorial Day",
    pattern: /memorial day/i,
    dateIn: (year) => nthWeekdayOfMonth(year, 5, 1, -1),
  },
  {
    name: "Labor Day",
    pattern: /\blabor day\b/i,
    dateIn: (year) => nthWeekdayOfMonth(year, 9, 1, 1),
  },
  { name: "Easter", pattern: /easter|復活節|復活节|复活节/i, dateIn: easterSunday },
  {
    name: "Good Friday",
    pattern: /good friday|受難日|受難節|受难日|受难节/i,
    dateIn: (year) => addDays(easterSunday(year), -2),
  },
  { name: "清明 Qingming", pattern: /清明|qingming|tomb[-\s]*sweeping/i, dateIn: qingmingDate },
  {
    name: "除夕 Lunar New Year's Eve",
    pattern: /除夕|大年夜|年三十|lunar new year['’]s eve/i,
    dateIn: (year) => {
      const newYear = lunarDay(year, 1, 1);
      return newYear ? addDays(newYear, -1) : null;
    },
  },
  {
    name: "春節 Lunar New Year",
    pattern:
      /春節|春节|農曆新年|农历新年|大年初一|chinese new year|lunar new year(?!['’]s eve)|설날/i,
    dateIn: (year) => lunarDay(year, 1, 1),
  },
  { name: "元宵", pattern: /元宵|lantern festival/i, dateIn: (year) => lunarDay(year, 1, 15) },
  { name: "端午", pattern: /端午|dragon boat/i, dateIn: (year) => lunarDay(year, 5, 5) },
  { name: "七夕", pattern: /七夕|qixi/i, dateIn: (year) => lunarDay(year, 7, 7) },
  { name: "中秋", pattern: /中秋|mid[-\s]*autumn|추석/i, dateIn: (year) => lunarDay(year, 8, 15) },
  { name: "重陽", pattern: /重陽|重阳|double ninth/i, dateIn: (year) => lunarDay(year, 9, 9) },
  { name: "腊八 (lunar 12/8)", pattern: /腊八|臘八/, dateIn: (year) => lunarDay(year, 12, 8) },
];
