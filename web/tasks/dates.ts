// Date helpers shared by the whole front end: local day keys, the strict date parser and the
// time-stamp forms that task structures accept.
import { digits } from "../shell/time/digits";

const STRICT_INSTANT =
  /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(?:\.\d{1,6})?(?:Z|[+-](?:[01]\d|2[0-3]):[0-5]\d)$/;

/** The local calendar day of a date as `YYYY-MM-DD` (the year unpadded). */
export function dayKey(date: Date = new Date()): string {
  return `${date.getFullYear()}-${digits(date.getMonth() + 1)}-${digits(date.getDate())}`;
}

const MONTH_DAYS = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];

export function isRealDate(year: number, month: number, day: number): boolean {
  if (!Number.isInteger(month) || month < 1 || month > 12 || !Number.isInteger(day) || day < 1) {
    return false;
  }
  const leap = (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
  return day <= MONTH_DAYS[month - 1] + (month === 2 && leap ? 1 : 0);
}

/**
 * The fields of a text that `parseDateTime` accepts: a date, and a clock time unless it is a
 * date alone. One flat record, as it is read for every date of every task.
 */
interface DateTimeFields {
  year: number;
  month: number;
  day: number;
  /** False for a date alone, whose clock fields are zero. */
  timed: boolean;
  hour: number;
  minute: number;
  second: number;
  ms: number;
  /** Milliseconds east of UTC of the zone suffix; undefined for a local time. */
  offsetMs: number | undefined;
}

const ZERO = 48;

/** The number written by `count` ASCII digits of a text from `at`, or -1. */
function digitsAt(text: string, at: number, count: number): number {
  let value = 0;
  for (let index = at; index < at + count; index += 1) {
    const digit = text.charCodeAt(index) - ZERO;
    if (!(digit >= 0 && digit <= 9)) return -1;
    value = value * 10 + digit;
  }
  return value;
}

/**
 * The offset east of UTC, in milliseconds, of a zone suffix that runs from `at` to the end of
 * the text, or undefined: `Z`, or a sign, hours to 23 and minutes to 59 with or without a colon.
 * Zone offsets are limited to real ones, so that every accepted time is also one the web view's
 * own date parser reads.
 */
function zoneSuffixMs(text: string, at: number): number | undefined {
  if (text[at] === "Z") return at + 1 === text.length ? 0 : undefined;
  if (text[at] !== "+" && text[at] !== "-") return undefined;
  const hours = digitsAt(text, at + 1, 2);
  const colon = text[at + 3] === ":" ? 1 : 0;
  const minutes = digitsAt(text, at + 3 + colon, 2);
  const valid = hours >= 0 && hours <= 23 && minutes >= 0 && minutes <= 59;
  if (!valid || at + 5 + colon !== text.length) return undefined;
  return (text[at] === "-" ? -1 : 1) * (hours * 60 + minutes) * 60_000;
}

// The fields of a text that `parseDateTime` accepts, checked, before any Date is made: a date
// (`YYYY-MM-DD`), then optionally `T`, hours and minutes, seconds with a fraction of up to nine
// digits, and a zone. Read character by character: it is asked of every date of every task.
function dateTimeFields(text: string): DateTimeFields | undefined {
  const { length } = text;
  if (length < 10 || text[4] !== "-" || text[7] !== "-") return undefined;
  const year = digitsAt(text, 0, 4);
  const month = digitsAt(text, 5, 2);
  const day = digitsAt(text, 8, 2);
  if (year < 0 || !isRealDate(year, month, day)) return undefined;
  if (length === 10) {
    return {
      year,
      month,
      day,
      timed: false,
      hour: 0,
      minute: 0,
      second: 0,
      ms: 0,
      offsetMs: undefined,
    };
  }
  if (text[10] !== "T" || text[13] !== ":") return undefined;
  const hour = digitsAt(text, 11, 2);
  const minute = digitsAt(text, 14, 2);
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return undefined;
  let at = 16;
  let second = 0;
  let ms = 0;
  if (text[at] === ":") {
    second = digitsAt(text, at + 1, 2);
    if (second < 0 || second > 59) return undefined;
    at += 3;
    if (text[at] === ".") {
      let end = at + 1;
      while (end < length && end - at <= 10 && digitsAt(text, end, 1) >= 0) end += 1;
      const places = end - at - 1;
      if (places < 1 || places > 9) return undefined;
      const shown = Math.min(places, 3);
      ms = digitsAt(text, at + 1, shown) * 10 ** (3 - shown);
      at = end;
    }
  }
  const offsetMs = at < length ? zoneSuffixMs(text, at) : undefined;
  if (at < length && offsetMs === undefined) return undefined;
  return { year, month, day, timed: true, hour, minute, second, ms, offsetMs };
}

// The local date of fields, at midnight for a date alone. The Date constructor reads the years
// 0 to 99 as 1900 to 1999, so those are set field by field.
function localDate({ year, month, day, hour, minute, second, ms }: DateTimeFields): Date {
  if (year >= 100) return new Date(year, month - 1, day, hour, minute, second, ms);
  const date = new Date(2000, 0, 1);
  date.setFullYear(year, month - 1, day);
  date.setHours(hour, minute, second, ms);
  return date;
}

// The moment of a date and time in UTC, less the zone's offset.
function zonedDate(fields: DateTimeFields, offsetMs: number): Date {
  const { year, month, day, hour, minute, second, ms } = fields;
  let utc = Date.UTC(year, month - 1, day, hour, minute, second, ms);
  if (year < 100) {
    const date = new Date(Date.UTC(2000, 0, 1, hour, minute, second, ms));
    date.setUTCFullYear(year, month - 1, day);
    utc = date.getTime();
  }
  return new Date(utc - offsetMs);
}

// The Date of checked fields; undefined for a date without a midnight or a time out of range.
function dateOfFields(fields: DateTimeFields, text: string): Date | undefined {
  if (!fields.timed) {
    const midnight = localDate(fields);
    return dayKey(midnight) === text ? midnight : undefined;
  }
  const result =
    fields.offsetMs === undefined ? localDate(fields) : zonedDate(fields, fields.offsetMs);
  return Number.isFinite(result.getTime()) ? result : undefined;
}

/**
 * Strict parse of a date (`YYYY-MM-DD`, local midnight), a local date and time, or a date and
 * time with a zone. Answers undefined for anything else, including dates that do not exist.
 */
export function parseDateTime(text: string): Date | undefined {
  const fields = dateTimeFields(text);
  return fields && dateOfFields(fields, text);
}

/**
 * True for a text that `parseDateTime` accepts. A date and time of a four-digit year always
 * makes a Date, so only a date alone is made into one, to check that the day has a midnight.
 */
export function isDateTimeText(value: unknown): value is string {
  if (typeof value !== "string") return false;
  const fields = dateTimeFields(value);
  return fields !== undefined && (fields.timed || dateOfFields(fields, value) !== undefined);
}

/** Cuts a fraction of seconds longer than three digits to milliseconds, keeping the zone. */
export function toMillisecondPrecision<T>(value: T): T {
  // Every time of every stored task comes through here at load: only a text with a fourth
  // digit of fractions is matched against the full form.
  if (typeof value !== "string" || value[19] !== "." || digitsAt(value, 23, 1) < 0) {
    return value;
  }
  const match = /^(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3})\d+(.*)$/.exec(value);
  return (match ? match[1] + match[2] : value) as T;
}

/**
 * Whether a value is an exact day key (`YYYY-MM-DD`) of a real date. Asked many times of every
 * task whenever a list is worked out, so it reads the digits without making a record.
 */
export function isDayKey(value: unknown): value is string {
  if (typeof value !== "string" || value.length !== 10) return false;
  if (value[4] !== "-" || value[7] !== "-") return false;
  const year = digitsAt(value, 0, 4);
  return year >= 0 && isRealDate(year, digitsAt(value, 5, 2), digitsAt(value, 8, 2));
}

/**
 * A strict time stamp: at most 40 characters, date, `T`, hours, minutes and seconds, an optional
 * fraction of up to six digits and a zone (`Z` or `+hh:mm`).
 */
export function isStrictInstant(value: unknown): value is string {
  if (typeof value !== "string" || value.length > 40) return false;
  const match = STRICT_INSTANT.exec(value);
  if (!match) return false;
  return (
    isRealDate(Number(match[1]), Number(match[2]), Number(match[3])) &&
    Number(match[4]) <= 23 &&
    Number(match[5]) <= 59 &&
    Number(match[6]) <= 59
  );
}

/** Like `isStrictInstant`, but the seconds and the zone may be missing. */
export function isLooseInstant(value: unknown): value is string {
  if (typeof value !== "string") return false;
  const match = /^(\d{4}-\d{2}-\d{2}T\d{2}:\d{2})(:\d{2}(?:\.\d*)?)?(.*)$/.exec(value);
  if (!match) return false;
  return isStrictInstant(match[1] + (match[2] ?? ":00") + (match[3] || "Z"));
}

/** Milliseconds since the epoch of a text that `parseDateTime` accepts, else NaN. */
export function instantMs(text: string): number {
  return parseDateTime(text)?.getTime() ?? Number.NaN;
}
