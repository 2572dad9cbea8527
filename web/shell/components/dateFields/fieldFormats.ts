// The text forms of the date and time fields: a day in the locale's numeric order, a clock
// time in the user's clock (24 or 12 hours), and the readers of what people type.
import { chineseTextTag } from "../../localisation";

export type ClockFormat = "12h" | "24h";

type DatePart = "year" | "month" | "day";

interface DatePattern {
  order: DatePart[];
  separator: string;
}

const patterns = new Map<string, DatePattern>();

/** The order of year, month and day and their separator as the locale writes a date. */
function datePattern(locale: string): DatePattern {
  let pattern = patterns.get(locale);
  if (pattern) return pattern;
  let parts: Intl.DateTimeFormatPart[];
  try {
    parts = new Intl.DateTimeFormat(locale, {
      year: "numeric",
      month: "2-digit",
      day: "2-digit",
    }).formatToParts(new Date(2026, 11, 16, 12));
  } catch {
    parts = [];
  }
  const order = parts
    .map((part) => part.type)
    .filter((type): type is DatePart => type === "year" || type === "month" || type === "day");
  const literal = parts.find((part) => part.type === "literal")?.value.trim() ?? "";
  pattern =
    order.length === 3
      ? { order, separator: literal === "" ? "/" : literal.slice(0, 1) }
      : { order: ["year", "month", "day"], separator: "-" };
  patterns.set(locale, pattern);
  return pattern;
}

const pad = (value: number) => String(value).padStart(2, "0");

function dayKeyOf(year: number, month: number, day: number): string | null {
  if (year < 1000 || year > 9999) return null;
  const date = new Date(year, month - 1, day, 12);
  if (date.getFullYear() !== year || date.getMonth() !== month - 1 || date.getDate() !== day) {
    return null;
  }
  return `${year}-${pad(month)}-${pad(day)}`;
}

const DAY_KEY = /^(\d{4})-(\d{2})-(\d{2})$/;

/** A day key ("2026-12-16") in the locale's numeric form ("12/16/2026", "2026/12/16"). */
export function formatDateField(day: string, locale: string): string {
  const match = DAY_KEY.exec(day);
  if (!match) return "";
  const values = { year: match[1], month: match[2], day: match[3] };
  const { order, separator } = datePattern(locale);
  return order.map((part) => values[part]).join(separator);
}

/** What the empty date field shows: the parts in the locale's order. */
export function datePlaceholder(locale: string): string {
  const zh = chineseTextTag(locale);
  const names = locale.toLowerCase().startsWith("zh")
    ? { year: zh`年`, month: zh`月`, day: zh`日` }
    : { year: "YYYY", month: "MM", day: "DD" };
  const { order, separator } = datePattern(locale);
  return order.map((part) => names[part]).join(separator);
}

/**
 * The day key of a typed date, or null when it names no day: three numbers in the locale's
 * order, or year first whenever the first number has four digits ("2026-12-16").
 */
export function parseDateField(text: string, locale: string): string | null {
  const numbers = text.trim().split(/\D+/).filter(Boolean);
  if (numbers.length !== 3) return null;
  const order: DatePart[] =
    numbers[0].length === 4 ? ["year", "month", "day"] : datePattern(locale).order;
  const values = Object.fromEntries(order.map((part, index) => [part, numbers[index]])) as Record<
    DatePart,
    string
  >;
  if (values.year.length !== 4 || values.month.length > 2 || values.day.length > 2) return null;
  return dayKeyOf(Number(values.year), Number(values.month), Number(values.day));
}

const CLOCK = /^(\d{2}):(\d{2})$/;

/** A clock value ("18:30") in the user's clock: "18:30", or "6:30 PM" in the locale's words. */
export function formatTimeField(time: string, clock: ClockFormat, locale: string): string {
  const match = CLOCK.exec(time);
  if (!match) return "";
  if (clock === "24h") return time;
  const date = new Date(2026, 0, 1, Number(match[1]), Number(match[2]));
  const options = { hour: "numeric", minute: "2-digit", hour12: true } as const;
  let text: string;
  try {
    text = date.toLocaleTimeString(locale, options);
  } catch {
    text = date.toLocaleTimeString("en", options);
  }
  // One plain space, whatever space the web view's tables put before "PM".
  return text.replace(/\s/gu, " ");
}

/** What the empty time field shows. */
export function timePlaceholder(clock: ClockFormat, locale: string): string {
  return clock === "24h" ? "--:--" : formatTimeField("09:00", clock, locale).replace(/\d/g, "-");
}

const AFTERNOON = /\b(pm|p)\b|下午|晚上|p\.m\./i;
const MORNING = /\b(am|a)\b|上午|早上|a\.m\./i;

/**
 * The clock value ("08:05") of a typed time, or null: "8", "8:5", "0805", "20.05", and with
 * a morning or afternoon word ("8:05 pm", "下午8:05") in either clock.
 */
export function parseTimeField(text: string): string | null {
  const trimmed = text.trim();
  const afternoon = AFTERNOON.test(trimmed);
  const morning = !afternoon && MORNING.test(trimmed);
  const numbers = trimmed.split(/\D+/).filter(Boolean);
  let hours: number;
  let minutes: number;
  if (numbers.length === 1 && numbers[0].length <= 2) {
    hours = Number(numbers[0]);
    minutes = 0;
  } else if (numbers.length === 1 && numbers[0].length <= 4) {
    hours = Number(numbers[0].slice(0, -2));
    minutes = Number(numbers[0].slice(-2));
  } else if (numbers.length === 2 && numbers[0].length <= 2 && numbers[1].length <= 2) {
    hours = Number(numbers[0]);
    minutes = Number(numbers[1]);
  } else {
    return null;
  }
  if (minutes > 59) return null;
  if (afternoon || morning) {
    if (hours < 1 || hours > 12) return null;
    hours = (hours % 12) + (afternoon ? 12 : 0);
  }
  if (hours > 23) return null;
  return `${pad(hours)}:${pad(minutes)}`;
}
