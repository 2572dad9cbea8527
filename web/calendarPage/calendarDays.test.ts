import { describe, expect, it } from "vitest";
import { calendarDays, stepDate } from "./calendarDays";

describe("calendarDays", () => {
  it.each([
    ["2026-03-18", "month", "monday", "2026-02-23", "2026-04-05", 42],
    ["2026-03-18", "month", "sunday", "2026-03-01", "2026-04-04", 35],
    ["2026-02-10", "month", "sunday", "2026-02-01", "2026-02-28", 28],
    ["2026-03-18", "week", "monday", "2026-03-16", "2026-03-22", 7],
    ["2026-03-15", "week", "monday", "2026-03-09", "2026-03-15", 7],
    ["2026-03-15", "week", "sunday", "2026-03-15", "2026-03-21", 7],
    ["2026-03-18", "day", "monday", "2026-03-18", "2026-03-18", 1],
  ] as const)("%s in %s mode from %s", (date, mode, weekStart, first, last, count) => {
    const shown = calendarDays(date, mode, weekStart);
    expect([shown.first, shown.last, shown.days.length]).toEqual([first, last, count]);
    expect(shown.days[0]).toBe(first);
    expect(shown.days.at(-1)).toBe(last);
  });

  it("crosses the daylight-saving change day by day", () => {
    expect(calendarDays("2026-03-08", "week", "sunday").days).toEqual([
      "2026-03-08",
      "2026-03-09",
      "2026-03-10",
      "2026-03-11",
      "2026-03-12",
      "2026-03-13",
      "2026-03-14",
    ]);
  });
});

describe("stepDate", () => {
  it.each([
    ["2026-01-31", "month", 1, "2026-02-28"],
    ["2024-01-31", "month", 1, "2024-02-29"],
    ["2026-03-31", "month", -1, "2026-02-28"],
    ["2026-12-15", "month", 1, "2027-01-15"],
    ["2026-01-15", "month", -1, "2025-12-15"],
    ["2026-03-29", "week", 1, "2026-04-05"],
    ["2026-03-01", "day", -1, "2026-02-28"],
  ] as const)("%s %s %i → %s", (date, mode, direction, expected) => {
    expect(stepDate(date, mode, direction)).toBe(expected);
  });
});
