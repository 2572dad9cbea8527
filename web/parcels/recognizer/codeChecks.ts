import { BARE_STATION_WORDS, NUMBER_LABEL, STATION_LABEL, STOP_WORDS } from "./vocabulary";

const JOINED_CODE = /^[A-Za-z0-9]+(?:[-_][A-Za-z0-9]+)*$/;
const MAINLAND_MOBILE = /^1[3-9][0-9]{9}$/;

/** The comparison key of a code: no white space, `-` or `_`, letters upper-cased. */
export function codeKey(code: string): string {
  return code
    .normalize("NFKC")
    .replace(/[\s\-_]/g, "")
    .toUpperCase();
}

/** A code with blanks removed, or null when it cannot be a pickup code. */
export function cleanCode(token: string): string | null {
  const code = token.replace(/[ \t]/g, "");
  if (code.length < 3 || code.length > 20 || !JOINED_CODE.test(code)) return null;
  if (STOP_WORDS.has(code.toUpperCase())) return null;
  const hasDigit = /[0-9]/.test(code);
  if (!hasDigit && code.length < 4) return null;
  if (MAINLAND_MOBILE.test(code)) return null;
  if (/^[0-9]+$/.test(code) && code.length < 4) return null;
  return code;
}

export function hasDigit(text: string): boolean {
  return /[0-9]/.test(text);
}

export function isYear(text: string): boolean {
  if (!/^[0-9]{4}$/.test(text)) return false;
  const year = Number(text);
  return year >= 1900 && year <= 2100;
}

function isCalendarDate(year: number, month: number, day: number): boolean {
  if (year < 1900 || year > 2100 || month < 1 || month > 12 || day < 1) return false;
  return day <= new Date(Date.UTC(year, month, 0)).getUTCDate();
}

/** Digits joined by `-` or `_` that read as a calendar date or a month and year. */
export function looksLikeDate(token: string): boolean {
  const parts = token.replace(/[ \t]/g, "").split(/[-_]/);
  if (!parts.every((part) => /^[0-9]+$/.test(part))) return false;
  if (parts.length === 3) {
    const [a, b, c] = parts.map(Number);
    return isCalendarDate(c, a, b) || isCalendarDate(c, b, a) || isCalendarDate(a, b, c);
  }
  if (parts.length === 2) {
    const month = Number(parts[0]);
    return month >= 1 && month <= 12 && parts[1].length === 4 && isYear(parts[1]);
  }
  return false;
}

export function isPhoneNumber(token: string): boolean {
  const digits = token.replace(/[-_\s]/g, "");
  return (
    MAINLAND_MOBILE.test(digits) ||
    /^(?:400|800)[0-9]{7}$/.test(digits) ||
    /^0[0-9]{9,11}$/.test(digits)
  );
}

/** Every letter as A, every digit as 9. */
export function codeShape(code: string): string {
  return code.replace(/[A-Za-z]/g, "A").replace(/[0-9]/g, "9");
}

export function isBareStationWord(text: string): boolean {
  return BARE_STATION_WORDS.has(text.replace(/\s/g, "").toUpperCase());
}

const COMPACT_DATE = /^(?:19|20)[0-9]{2}(?:0[1-9]|1[0-2])(?:0[1-9]|[12][0-9]|3[01])$/;
const ENDS_WITH_NUMBER_LABEL = new RegExp(`${NUMBER_LABEL}$`, "i");
const ENDS_WITH_TIME_LABEL = /(?:日期|時間|时间)[:：]?$/;
const LABELLED_STATION = new RegExp(`${STATION_LABEL}\\s{0,8}[^。；;，\\n！!]{2,40}`);

/**
 * Whether a run of digits without a label reads as a pickup code: short, not a year or a
 * date, not after a number label, in a text that names its station.
 */
export function plausibleDigitCode(
  token: string,
  before: string,
  stationOf: (text: string) => string | null,
): boolean {
  if (!/^[0-9]{4,8}$/.test(token) || isYear(token) || COMPACT_DATE.test(token)) return false;
  const recent = before.slice(-28).trimEnd();
  if (ENDS_WITH_NUMBER_LABEL.test(recent) || ENDS_WITH_TIME_LABEL.test(recent)) return false;
  const station = stationOf(before);
  return (station !== null && !isBareStationWord(station)) || LABELLED_STATION.test(before);
}
