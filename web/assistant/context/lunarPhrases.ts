// Lunar-calendar dates the user writes out: 農曆八月十五, 农历初三, 臘月初八.
import { toLunarDate, type GregorianDate } from "../../calendar/lunar";
import { addDays, compareDates, localDate } from "./calendarDays";
import { lunarDay } from "./holidayTable";

export interface NamedDate {
  name: string;
  date: GregorianDate;
}

const NUMERALS: Readonly<Record<string, number>> = {
  一: 1,
  二: 2,
  三: 3,
  四: 4,
  五: 5,
  六: 6,
  七: 7,
  八: 8,
  九: 9,
};
const MONTH = "(十二|十一|十|正|冬|臘|腊|[一二三四五六七八九]|1[0-2]|[1-9])";
const DAY =
  "(初十|初[一二三四五六七八九]|二十[一二三四五六七八九]?|廿[一二三四五六七八九]|十[一二三四五六七八九]|三十|[0-9]{1,2})";
const DAY_END = "(?![0-9月點点:])";
const PHRASE = new RegExp(
  `(?:農曆|农历|陰曆|阴历|舊曆|旧历)(?:${MONTH}月)?${DAY}${DAY_END}(?:日|號|号)?|(正|冬|臘|腊)月${DAY}${DAY_END}`,
  "g",
);

/** The number a lunar month or day word stands for, or null. */
export function lunarNumber(word: string): number | null {
  if (/^[0-9]+$/.test(word)) return Number(word);
  const named: Record<string, number> = {
    正: 1,
    冬: 11,
    臘: 12,
    腊: 12,
    十: 10,
    三十: 30,
    二十: 20,
    初十: 10,
  };
  if (word in named) return named[word];
  if (word.startsWith("初")) return NUMERALS[word.slice(1)] ?? null;
  if (word.startsWith("廿")) return 20 + (NUMERALS[word.slice(1)] ?? NaN);
  if (word.startsWith("二十")) return 20 + (NUMERALS[word.slice(2)] ?? NaN);
  if (word.startsWith("十")) return 10 + (NUMERALS[word.slice(1)] ?? NaN);
  return NUMERALS[word] ?? null;
}

function nextLunarDate(
  today: GregorianDate,
  month: number | null,
  day: number,
): GregorianDate | null {
  if (month === null) {
    for (let offset = 0; offset <= 62; offset += 1) {
      const candidate = addDays(today, offset);
      if (toLunarDate(candidate.year, candidate.month, candidate.day)?.day === day)
        return candidate;
    }
    return null;
  }
  const lunarYear = toLunarDate(today.year, today.month, today.day)?.year ?? today.year;
  for (const year of [lunarYear, lunarYear + 1]) {
    const date = lunarDay(year, month, day);
    if (date && compareDates(date, today) >= 0) return date;
  }
  return null;
}

export function lunarPhraseDates(text: string, now: Date): NamedDate[] {
  const today = localDate(now);
  const found: NamedDate[] = [];
  for (const match of text.normalize("NFKC").matchAll(PHRASE)) {
    const month = lunarNumber(match[1] ?? match[3] ?? "");
    const day = lunarNumber(match[2] ?? match[4]);
    const hasMonth = match[1] !== undefined || match[3] !== undefined;
    if (day === null || !Number.isFinite(day) || day < 1 || day > 30) continue;
    if (hasMonth && (month === null || month < 1 || month > 12)) continue;
    const name = match[0].trim();
    if (found.some((entry) => entry.name === name)) continue;
    const date = nextLunarDate(today, hasMonth ? month : null, day);
    if (date) found.push({ name, date });
  }
  return found;
}
