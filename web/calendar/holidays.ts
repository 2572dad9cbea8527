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

let daySets: { off: Set<string>; makeUp: Set<string> } | null = null;

function holidaySets(): { off: Set<string>; makeUp: Set<string> } {
  if (daySets) return daySets;
  const off = new Set<string>();
  const makeUp = new Set<string>();
  for (const year of Object.values(CHINA_HOLIDAYS)) {
    for (const [first, last] of year.daysOff) {
      const end = Date.parse(`${last}T00:00:00Z`);
      for (let day = Date.parse(`${first}T00:00:00Z`); day <= end; day += DAY_MS) {
        off.add(new Date(day).toISOString().slice(0, 10));
      }
    }
    for (const day of year.makeUpWorkdays) makeUp.add(day);
  }
  daySets = { off, makeUp };
  return daySets;
}

export function hasChinaHolidayYear(year: number | string): boolean {
  const text = String(year);
  return /^\d+$/.test(text) && Object.hasOwn(CHINA_HOLIDAYS, Number(text));
}

export function isChinaHoliday(dayKey: string): boolean {
  return holidaySets().off.has(dayKey);
}

export function isChinaWorkday(dayKey: string): boolean {
  const { off, makeUp } = holidaySets();
  if (makeUp.has(dayKey)) return true;
  if (off.has(dayKey)) return false;
  const weekday = new Date(`${dayKey.slice(0, 10)}T00:00:00Z`).getUTCDay();
  return weekday >= 1 && weekday <= 5;
}

export function matchesChinaDays(filter: string, dayKey: string): boolean {
  return filter === "workday" ? isChinaWorkday(dayKey) : isChinaHoliday(dayKey);
}
