// Chinese numerals and clock phrases ("下午三點半", "3:30pm", "三點到五點") in chat texts.

export interface ClockTime {
  hour: number;
  minute: number;
}

export interface ClockPhrase {
  start: ClockTime;
  end?: ClockTime;
}

/** A clock as written, with whether a part of day (a period word, am or pm) came with it. */
export interface WrittenClock extends ClockTime {
  periodStated: boolean;
}

const DIGITS: Readonly<Record<string, number>> = {
  零: 0,
  〇: 0,
  一: 1,
  二: 2,
  兩: 2,
  两: 2,
  三: 3,
  四: 4,
  五: 5,
  六: 6,
  七: 7,
  八: 8,
  九: 9,
};

/** Decimal digits (with an optional fraction), or one to three Chinese numerals up to 99. */
export function parseChineseNumber(text: string): number | undefined {
  const trimmed = text.trim();
  if (/^\d+(?:\.\d+)?$/.test(trimmed)) return Number(trimmed);
  const characters = [...trimmed];
  if (characters.length === 0 || characters.length > 3) return undefined;
  if (!characters.every((character) => character === "十" || character in DIGITS)) {
    return undefined;
  }
  const ten = characters.indexOf("十");
  if (ten < 0) return characters.length === 1 ? DIGITS[characters[0]] : undefined;
  const before = characters.slice(0, ten);
  const after = characters.slice(ten + 1);
  if (before.length > 1 || after.length > 1 || before[0] === "十" || after[0] === "十") {
    return undefined;
  }
  return (before.length ? DIGITS[before[0]] : 1) * 10 + (after.length ? DIGITS[after[0]] : 0);
}

const PERIOD = "今晚|明晚|聽晚|晚上|夜晚|下午|下晝|早上|明早|朝早|凌晨|上午|中午";
const NUMBER =
  "\\d+(?:\\.\\d+)?|[零〇一二兩两三四五六七八九]?十[一二三四五六七八九]?|[零〇一二兩两三四五六七八九]";
const CLOCK = new RegExp(
  `(${PERIOD})?\\s*(${NUMBER})(?:[:：](\\d{2})|([點点時时])(?:(半)|(${NUMBER})(分)?)?)(?:\\s*(am|pm)\\b)?`,
  "gi",
);
const ENGLISH_HOUR = /\b(\d{1,2})\s*(am|pm)\b/gi;
const RANGE_WORD = /^\s*(?:到|至|[-‐‑‒–—―−~～〜]|to)\s*$/i;

const EVENING = new Set(["今晚", "明晚", "聽晚", "晚上", "夜晚"]);
const AFTERNOON = new Set(["下午", "下晝"]);

interface Found {
  index: number;
  end: number;
  hour: number;
  minute: number;
  period?: string;
}

function adjustHour(hour: number, period: string | undefined): number {
  if (!period) return hour;
  if (EVENING.has(period) || AFTERNOON.has(period) || period === "pm") {
    if (hour < 12) return hour + 12;
  }
  if ((EVENING.has(period) || period === "凌晨" || period === "am") && hour === 12) return 0;
  if (period === "中午" && hour >= 1 && hour <= 6) return hour + 12;
  return hour;
}

function isWholeNumber(value: number | undefined): value is number {
  return value !== undefined && Number.isInteger(value);
}

// The minutes after 點: 半 is thirty; a number with 分, of two written digits or above 11 is
// minutes; a bare count 1 to 11 after 點 or 点 counts five-minute marks (三點一 = :05).
function minutesAfterMark(
  mark: string,
  half: string | undefined,
  text: string | undefined,
  unit: string | undefined,
) {
  if (half) return 30;
  if (text === undefined) return 0;
  const value = parseChineseNumber(text);
  if (!isWholeNumber(value)) return undefined;
  const fiveMinuteMarks =
    (mark === "點" || mark === "点") && !unit && !/^\d\d/.test(text) && value >= 1 && value <= 11;
  return fiveMinuteMarks ? value * 5 : value;
}

// Every clock of the text in text order, or undefined when one cannot be read.
function findClocks(text: string): Found[] | undefined {
  const found: Found[] = [];
  for (const match of text.matchAll(CLOCK)) {
    const [whole, leading, hourText, colonMinutes, mark, half, minuteText, unit, suffix] = match;
    const hour = parseChineseNumber(hourText);
    const minute = colonMinutes
      ? Number(colonMinutes)
      : minutesAfterMark(mark, half, minuteText, unit);
    if (!isWholeNumber(hour) || !isWholeNumber(minute)) return undefined;
    const period = suffix ? suffix.toLowerCase() : leading;
    const adjusted = adjustHour(hour, period);
    if (adjusted > 23 || minute > 59) return undefined;
    const index = match.index + whole.length - whole.trimStart().length;
    found.push({ index, end: match.index + whole.length, hour: adjusted, minute, period });
  }
  for (const match of text.matchAll(ENGLISH_HOUR)) {
    const inside = found.some((clock) => match.index >= clock.index && match.index < clock.end);
    if (inside) continue;
    const hour = Number(match[1]);
    if (hour < 1 || hour > 12) return undefined;
    const period = match[2].toLowerCase();
    found.push({
      index: match.index,
      end: match.index + match[0].length,
      hour: adjustHour(hour, period),
      minute: 0,
      period,
    });
  }
  return found.sort((a, b) => a.index - b.index);
}

/** One clock or one range of two clocks, with whether each stated its part of day. */
export function readClockPhrase(
  text: string,
): { start: WrittenClock; end?: WrittenClock } | undefined {
  const clocks = findClocks(text);
  if (!clocks || clocks.length === 0 || clocks.length > 2) return undefined;
  const [first, second] = clocks;
  const start = { hour: first.hour, minute: first.minute, periodStated: Boolean(first.period) };
  if (!second) return { start };
  if (!RANGE_WORD.test(text.slice(first.end, second.index))) return undefined;
  if (second.period || !first.period) {
    return {
      start,
      end: { hour: second.hour, minute: second.minute, periodStated: Boolean(second.period) },
    };
  }
  const hour = adjustHour(second.hour, first.period);
  return hour > 23
    ? undefined
    : { start, end: { hour, minute: second.minute, periodStated: true } };
}

export function parseClockPhrase(text: string): ClockPhrase | undefined {
  const phrase = readClockPhrase(text);
  if (!phrase) return undefined;
  const plain = ({ hour, minute }: WrittenClock): ClockTime => ({ hour, minute });
  return phrase.end
    ? { start: plain(phrase.start), end: plain(phrase.end) }
    : { start: plain(phrase.start) };
}

/**
 * The hour of a clock on a named day. An hour 1 to 11 written without its part of day is the
 * earlier of the two half-day readings whose time of day is still ahead of `now`'s, else the
 * afternoon or evening one; on `now`'s own day, when both have passed, there is no answer.
 */
export function clockOnDay(clock: WrittenClock, day: Date, now: Date): ClockTime | undefined {
  if (clock.periodStated || clock.hour < 1 || clock.hour > 11) {
    return { hour: clock.hour, minute: clock.minute };
  }
  const candidates = [clock.hour, clock.hour + 12];
  const nowMinutes = now.getHours() * 60 + now.getMinutes();
  const sameDay =
    day.getFullYear() === now.getFullYear() &&
    day.getMonth() === now.getMonth() &&
    day.getDate() === now.getDate();
  const ahead = candidates.find((hour) => hour * 60 + clock.minute > nowMinutes);
  if (ahead !== undefined) return { hour: ahead, minute: clock.minute };
  return sameDay ? undefined : { hour: candidates[candidates.length - 1], minute: clock.minute };
}
