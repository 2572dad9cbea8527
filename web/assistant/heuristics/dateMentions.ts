// The dates a chat text mentions: written dates in several conventions, day counts,
// relative day words and weekday phrases. A date whose day and month order cannot be told,
// or one that is only half read, is reported as one unresolved entry instead of a guess.
import { parseChineseNumber } from "./clockPhrases";
import { formatDayKey, resolveDayWord } from "./dayWords";

/** Written in place of an all-digit date whose day and month order cannot be told. */
export const AMBIGUOUS_DATE_MARK = "\uFFFD";

const MONTHS = [
  "january",
  "february",
  "march",
  "april",
  "may",
  "june",
  "july",
  "august",
  "september",
  "october",
  "november",
  "december",
];
const MONTH_NAME = `(?:${MONTHS.map((name) => `${name}|${name.slice(0, 3)}`).join("|")})`;
const MONTH_FIRST = new RegExp(
  `\\b(${MONTH_NAME})\\.?\\s+(\\d{1,2})(?:st|nd|rd|th)?\\b(?:,?\\s+(\\d{4})\\b)?`,
  "gi",
);
const DAY_FIRST = new RegExp(
  `\\b(\\d{1,2})(?:st|nd|rd|th)?\\s+(${MONTH_NAME})\\b\\.?(?:,?\\s+(\\d{4})\\b)?`,
  "gi",
);
const NUMERIC_DATE = /(?<![\d/-])(\d{1,2})([/-])(\d{1,2})\2(\d{2,4})(?![\d/-])/g;

function monthNumber(name: string): number {
  const lower = name.toLowerCase();
  return MONTHS.findIndex((month) => month === lower || month.slice(0, 3) === lower) + 1;
}

function englishDate(year: string | undefined, month: string, day: string): string {
  return year ? `${year}/${monthNumber(month)}/${day}` : `${monthNumber(month)}/${day}`;
}

/** Brings written dates to the forms the mention pattern reads (year/month/day first). */
export function normalizeDateText(text: string): string {
  return text
    .normalize("NFKC")
    .replace(/(\d)\s*年\s*(?=\d)/g, "$1年")
    .replace(/(\d{1,2})\s*月\s*(\d{1,2})\s*(?=[日號号])/g, "$1月$2")
    .replace(NUMERIC_DATE, (_whole, first: string, _separator, second: string, year: string) => {
      const a = Number(first);
      const b = Number(second);
      if (year.length !== 4 || (a <= 12 && b <= 12 && a !== b)) return AMBIGUOUS_DATE_MARK;
      return a > 12 ? `${year}/${second}/${first}` : `${year}/${first}/${second}`;
    })
    .replace(MONTH_FIRST, (_whole, month: string, day: string, year?: string) =>
      englishDate(year, month, day),
    )
    .replace(DAY_FIRST, (_whole, day: string, month: string, year?: string) =>
      englishDate(year, month, day),
    );
}

const COUNT = "\\d+|[零〇一二兩两三四五六七八九十百]+";
const ENGLISH_COUNT = "\\d+|one|two|three|four|five|six|seven";
const WEEKDAY_NAME = "monday|tuesday|wednesday|thursday|friday|saturday|sunday";
const DATE_MENTION = new RegExp(
  [
    "\\d{4}[-/]\\d{1,2}[-/]\\d{1,2}",
    "(?:\\d{4}年)?(?:\\d{1,2}|[一二三四五六七八九十]{1,3})月(?:\\d{1,2}|[一二三四五六七八九十]{1,3})[日號号]?",
    "\\d{1,2}/\\d{1,2}",
    `過(?:${COUNT})[日天]`,
    `(?:${COUNT})[日天][後后]`,
    `\\bin\\s+(?:${ENGLISH_COUNT})\\s+days?\\b`,
    "大後天|大后天|明後日|後天|后天|聽日|明天|明日|今日|今天|今晚",
    "[下上這本]?個?(?:週|周|星期|禮拜)[一二三四五六日天]",
    `\\b(?:day after tomorrow|tomorrow|today|tonight|(?:(?:next|this|last)\\s+)?(?:${WEEKDAY_NAME}))\\b`,
  ].join("|"),
  "gi",
);

const ENGLISH_NUMBERS = ["one", "two", "three", "four", "five", "six", "seven"];

function dayCount(text: string): number | undefined {
  const english = ENGLISH_NUMBERS.indexOf(text.toLowerCase());
  if (english >= 0) return english + 1;
  const value = parseChineseNumber(text);
  return value !== undefined && Number.isInteger(value) && value >= 0 && value <= 365
    ? value
    : undefined;
}

function plusDays(reference: Date, days: number): string {
  return formatDayKey(
    new Date(reference.getFullYear(), reference.getMonth(), reference.getDate() + days),
  );
}

/** The day key of one date mention, or undefined when it cannot be read. */
export function resolveDateMention(mention: string, reference: Date): string | undefined {
  let text = mention.trim();
  if (text === "聽日") text = "明天";
  if (text === "今晚" || text.toLowerCase() === "tonight") text = "今天";
  text = text.replaceAll("-", "/");
  if (text === "大後天" || text === "大后天") return plusDays(reference, 3);
  const count =
    /^過(.+)[日天]$/.exec(text) ??
    /^(.+)[日天][後后]$/.exec(text) ??
    /^in\s+(\S+)\s+days?$/i.exec(text);
  if (count) {
    const days = dayCount(count[1]);
    return days === undefined ? undefined : plusDays(reference, days);
  }
  if (/^\d{1,2}\/\d{1,2}$/.test(text)) text = `${reference.getFullYear()}/${text}`;
  if (/月(?:\d{1,2}|[一二三四五六七八九十]{1,3})$/.test(text)) text += "日";
  const day = resolveDayWord(text, reference);
  return day ? formatDayKey(day.start) : undefined;
}

/** The distinct days a text mentions, read from `reference`; `undefined` marks an unresolved one. */
export function mentionedDates(text: string, reference: Date): (string | undefined)[] {
  const normalized = normalizeDateText(text);
  if (normalized.includes(AMBIGUOUS_DATE_MARK)) return [undefined];
  const mentions = [...normalized.matchAll(DATE_MENTION)].map((match) => match[0]);
  if (mentions.length === 0) return [];
  const rest = normalized.replace(DATE_MENTION, " ");
  if (/\b(?:19|20|21)\d{2}\b|\d[/-]|[/-]\d/.test(rest)) return [undefined];
  const days = mentions.map((mention) => resolveDateMention(mention, reference));
  return [...new Set(days)];
}

/** The date mentions of a text, in text order (the text is not normalised first). */
export function dateMentions(text: string): string[] {
  return [...text.matchAll(DATE_MENTION)].map((match) => match[0]);
}

/** The text with every date mention replaced by `filler`. */
export function withoutDateMentions(text: string, filler = " "): string {
  return text.replace(DATE_MENTION, filler);
}
