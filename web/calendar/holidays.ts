// The mainland-China working calendar: official days off and the weekend days worked instead.

interface HolidayYear {
  daysOff: ReadonlyArray<readonly [string, string]>;
  makeUpWorkdays: readonly string[];
}

export const CHINA_HOLIDAYS: Readonly<Record<number, HolidayYear>> = {
  2025: {
    daysOff: [
      ["2025-01-01", "2025-01-01"],
      ["2025-01-28", "2025-02-04"],
      ["2025-04-04", "2025-04-06"],
      ["2025-05-01", "2025-05-05"],
      ["2025-05-31", "2025-06-02"],
      ["2025-10-01", "2025-10-08"],
    ],
    makeUpWorkdays: ["2025-01-26", "2025-02-08", "2025-04-27", "2025-09-28", "2025-10-11"],
  },
  2026: {
    daysOff: [
      ["2026-01-01", "2026-01-03"],
      ["2026-02-15", "2026-02-23"],
      ["2026-04-04", "2026-04-06"],
      ["2026-05-01", "2026-05-05"],
      ["2026-06-19", "2026-06-21"],
      ["2026-09-25", "2026-09-27"],
      ["2026-10-01", "2026-10-07"],
    ],
    makeUpWorkdays: [
      "2026-01-04",
      "2026-02-14",
      "2026-02-28",
      "2026-05-09",
      "2026-09-20",
      "2026-10-10",
    ],
  },
};

const DAY_MS = 86_400_000;

/** The days off and the make-up working days, as day numbers (days since 1970-01-01). */
let daySets: { off: Set<number>; makeUp: Set<number> } | null = null;

function dayNumberOf(dayKey: string): number {
  return Date.parse(`${dayKey.slice(0, 10)}T00:00:00Z`) / DAY_MS;
}

function holidaySets(): { off: Set<number>; makeUp: Set<number> } {
  if (daySets) return daySets;
  const off = new Set<number>();
  const makeUp = new Set<number>();
  for (const year of Object.values(CHINA_HOLIDAYS)) {
    for (const [first, last] of year.daysOff) {
      for (let day = dayNumberOf(first); day <= dayNumberOf(last); day += 1) off.add(day);
    }
    for (const day of year.makeUpWorkdays) makeUp.add(dayNumberOf(day));
  }
  daySets = { off, makeUp };
  return daySets;
}

export function hasChinaHolidayYear(year: number | string): boolean {
  const text = String(year);
  return /^\d+$/.test(text) && Object.hasOwn(CHINA_HOLIDAYS, Number(text));
}

function isHolidayNumber(day: number): boolean {
  return holidaySets().off.has(day);
}

function isWorkdayNumber(day: number): boolean {
  const { off, makeUp } = holidaySets();
  if (makeUp.has(day)) return true;
  if (off.has(day)) return false;
  // 1970-01-01 was a Thursday.
  const weekday = (((day + 4) % 7) + 7) % 7;
  return weekday >= 1 && weekday <= 5;
}

export function isChinaHoliday(dayKey: string): boolean {
  return isHolidayNumber(dayNumberOf(dayKey));
}

export function isChinaWorkday(dayKey: string): boolean {
  return isWorkdayNumber(dayNumberOf(dayKey));
}

/** Whether a day, as a day number (days since 1970-01-01), passes a working-calendar filter. */
export function matchesChinaDays(filter: string, day: number): boolean {
  return filter === "workday" ? isWorkdayNumber(day) : isHolidayNumber(day);
}
