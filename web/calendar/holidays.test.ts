import { describe, expect, it } from "vitest";
import { hasChinaHolidayYear, isChinaHoliday, isChinaWorkday, matchesChinaDays } from "./holidays";

function daysOf(year: number): string[] {
  const days: string[] = [];
  for (let day = Date.UTC(year, 0, 1); day < Date.UTC(year + 1, 0, 1); day += 86_400_000) {
    days.push(new Date(day).toISOString().slice(0, 10));
  }
  return days;
}

const isWeekend = (day: string) => [0, 6].includes(new Date(`${day}T12:00:00Z`).getUTCDay());

describe("mainland-China working calendar", () => {
  it.each([
    [
      2025,
      [
        "2025-01-01",
        "2025-01-28",
        "2025-01-29",
        "2025-01-30",
        "2025-01-31",
        "2025-02-01",
        "2025-02-02",
        "2025-02-03",
        "2025-02-04",
        "2025-04-04",
        "2025-04-05",
        "2025-04-06",
        "2025-05-01",
        "2025-05-02",
        "2025-05-03",
        "2025-05-04",
        "2025-05-05",
        "2025-05-31",
        "2025-06-01",
        "2025-06-02",
        "2025-10-01",
        "2025-10-02",
        "2025-10-03",
        "2025-10-04",
        "2025-10-05",
        "2025-10-06",
        "2025-10-07",
        "2025-10-08",
      ],
      ["2025-01-26", "2025-02-08", "2025-04-27", "2025-09-28", "2025-10-11"],
    ],
    [
      2026,
      [
        "2026-01-01",
        "2026-01-02",
        "2026-01-03",
        "2026-02-15",
        "2026-02-16",
        "2026-02-17",
        "2026-02-18",
        "2026-02-19",
        "2026-02-20",
        "2026-02-21",
        "2026-02-22",
        "2026-02-23",
        "2026-04-04",
        "2026-04-05",
        "2026-04-06",
        "2026-05-01",
        "2026-05-02",
        "2026-05-03",
        "2026-05-04",
        "2026-05-05",
        "2026-06-19",
        "2026-06-20",
        "2026-06-21",
        "2026-09-25",
        "2026-09-26",
        "2026-09-27",
        "2026-10-01",
        "2026-10-02",
        "2026-10-03",
        "2026-10-04",
        "2026-10-05",
        "2026-10-06",
        "2026-10-07",
      ],
      ["2026-01-04", "2026-02-14", "2026-02-28", "2026-05-09", "2026-09-20", "2026-10-10"],
    ],
  ])("knows every day of %i", (year, daysOff, makeUpWorkdays) => {
    expect(hasChinaHolidayYear(year)).toBe(true);
    for (const day of daysOf(year)) {
      const off = daysOff.includes(day);
      const makeUp = makeUpWorkdays.includes(day);
      expect(isChinaHoliday(day), day).toBe(off);
      expect(isChinaWorkday(day), day).toBe(makeUp || (!off && !isWeekend(day)));
      const dayNumber = Date.parse(`${day}T00:00:00Z`) / 86_400_000;
      expect(matchesChinaDays("holiday", dayNumber)).toBe(off);
      expect(matchesChinaDays("workday", dayNumber)).toBe(isChinaWorkday(day));
    }
    // The make-up workdays are weekend days.
    expect(makeUpWorkdays.every(isWeekend)).toBe(true);
  });

  it("falls back to Monday to Friday, without holidays, in a year outside the table", () => {
    expect(hasChinaHolidayYear(2027)).toBe(false);
    expect(hasChinaHolidayYear("2027")).toBe(false);
    for (const day of daysOf(2027)) {
      expect(isChinaHoliday(day)).toBe(false);
      expect(isChinaWorkday(day)).toBe(!isWeekend(day));
    }
  });

  it("reads a year given as a number or as its decimal text", () => {
    expect(hasChinaHolidayYear("2026")).toBe(true);
    expect(hasChinaHolidayYear(2025)).toBe(true);
    expect(hasChinaHolidayYear("2026.0")).toBe(false);
    expect(hasChinaHolidayYear(2024)).toBe(false);
  });

  it("gives the same answers in every device zone", () => {
    // Monday 16 February 2026 is in the spring festival; Saturday 14 February is worked.
    expect(isChinaWorkday("2026-02-16")).toBe(false);
    expect(isChinaWorkday("2026-02-14")).toBe(true);
    expect(isChinaWorkday("2026-03-02")).toBe(true);
    expect(isChinaWorkday("2026-03-01")).toBe(false);
    expect(isChinaHoliday("2025-10-08")).toBe(true);
  });
});
