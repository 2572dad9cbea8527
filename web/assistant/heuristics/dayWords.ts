// Day words of chat texts: relative days, written dates and weekday phrases, read from a
// reference date in local time.
import { parseChineseNumber } from "./clockPhrases";

export interface DaySpan {
  start: Date;
  end: Date;
  label?: "today" | "tomorrow";
}

const pad = (value: number) => String(value).padStart(2, "0");

/** The local calendar day of a date, "YYYY-MM-DD". */
export function formatDayKey(date: Date): string {
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

/** "YYYY-MM-DD" as local midnight of a real day; any other text by the platform's parser. */
export function parseDateLoose(text: string): Date | null {
  if (!text) return null;
  const day = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
  if (day) {
    const date = new Date(Number(day[1]), Number(day[2]) - 1, Number(day[3]));
    return formatDayKey(date) === text ? date : null;
  }
  const date = new Date(text);
  return Number.isNaN(date.getTime()) ? null : date;
}

function localDay(reference: Date, offset: number): Date {
  return new Date(reference.getFullYear(), reference.getMonth(), reference.getDate() + offset);
}

const RELATIVE: ReadonlyArray<[RegExp, number, DaySpan["label"]?]> = [
  [/^(?:前天|一昨日|the day before yesterday)$/, -2],
  [/^(?:昨天|昨日|yesterday)$/, -1],
  [/^(?:今天|今日|today)$/, 0, "today"],
  [/^(?:明天|明日|tomorrow)$/, 1, "tomorrow"],
  [/^(?:後天|后天|明後日|(?:the )?day after tomorrow)$/, 2],
];

const DAY_NUMBER = "\\d{1,2}|[一二三四五六七八九十]{1,3}";
const CHINESE_DATE = new RegExp(`^(?:(\\d{4})年)?(${DAY_NUMBER})月(${DAY_NUMBER})[日號号]$`);
const SLASH_DATE = /^(\d{4})\/(\d{1,2})\/(\d{1,2})$/;

function writtenDate(year: number, month?: number, day?: number): Date | undefined {
  if (month === undefined || day === undefined) return undefined;
  const date = new Date(year, month - 1, day);
  const real =
    date.getFullYear() === year && date.getMonth() === month - 1 && date.getDate() === day;
  return real && Number.isInteger(month) && Number.isInteger(day) ? date : undefined;
}

const CHINESE_WEEKDAY =
  /^(上上|上|下下|下|這|这|本|今)?[個个]?(?:週|周|星期|禮拜|礼拜)([一二三四五六日天])$/;
const ENGLISH_WEEKDAY =
  /^(?:(last|this|next|coming)\s+)?(monday|tuesday|wednesday|thursday|friday|saturday|sunday)$/;
const CHINESE_DAYS = "一二三四五六";
const ENGLISH_DAYS = ["monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"];

const WEEK_SHIFT: Readonly<Record<string, number>> = {
  上上: -2,
  上: -1,
  下下: 2,
  下: 1,
  next: 1,
  本: 0,
  這: 0,
  这: 0,
  今: 0,
  this: 0,
};

// Weeks start on Monday; weekday 0 is Monday.
function weekdayDate(reference: Date, weekday: number, prefix: string | undefined): Date {
  const today = (reference.getDay() + 6) % 7;
  const difference = weekday - today;
  let weeks: number;
  if (prefix === "last") weeks = difference < 0 ? 0 : -1;
  else if (prefix === undefined || prefix === "coming") weeks = difference < 0 ? 1 : 0;
  else weeks = WEEK_SHIFT[prefix];
  return localDay(reference, difference + 7 * weeks);
}

function span(date: Date, label?: DaySpan["label"]): DaySpan {
  return label ? { start: date, end: date, label } : { start: date, end: date };
}

/** The day a whole day word names, or undefined. */
export function resolveDayWord(text: string, reference: Date): DaySpan | undefined {
  const word = text.trim().toLowerCase();
  for (const [pattern, offset, label] of RELATIVE) {
    if (pattern.test(word)) return span(localDay(reference, offset), label);
  }
  const chinese = CHINESE_DATE.exec(word);
  if (chinese) {
    const year = chinese[1] ? Number(chinese[1]) : reference.getFullYear();
    const date = writtenDate(year, parseChineseNumber(chinese[2]), parseChineseNumber(chinese[3]));
    return date && span(date);
  }
  const slashed = SLASH_DATE.exec(word);
  if (slashed) {
    const date = writtenDate(Number(slashed[1]), Number(slashed[2]), Number(slashed[3]));
    return date && span(date);
  }
  if (/^\d{4}-\d{2}-\d{2}$/.test(word)) {
    const date = parseDateLoose(word);
    return date ? span(date) : undefined;
  }
  const chineseWeekday = CHINESE_WEEKDAY.exec(word);
  if (chineseWeekday) {
    const index = CHINESE_DAYS.indexOf(chineseWeekday[2]);
    return span(weekdayDate(reference, index < 0 ? 6 : index, chineseWeekday[1]));
  }
  const englishWeekday = ENGLISH_WEEKDAY.exec(word);
  if (englishWeekday) {
    return span(weekdayDate(reference, ENGLISH_DAYS.indexOf(englishWeekday[2]), englishWeekday[1]));
  }
  return undefined;
}
