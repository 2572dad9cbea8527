import { describe, expect, it } from "vitest";
import { clampLifespan, exactAge, lifeClockState, readLifeClock } from "./lifeClock";

describe("lifeClockState", () => {
  it.each([
    ["the day before a 29 February birthday in a common year", "2025-02-27", 24],
    ["29 February counted as 28 February", "2025-02-28", 25],
    ["the day after", "2025-03-01", 25],
    ["a leap-year birthday", "2028-02-29", 28],
    ["the day before in a leap year", "2028-02-28", 27],
  ])("born 2000-02-29: %s", (_, today, age) => {
    expect(lifeClockState("2000-02-29", 80, today)).toMatchObject({ ageYears: age });
  });

  it("reads 12:00 and 50% on the 40th birthday of 80", () => {
    expect(lifeClockState("1985-06-15", 80, "2025-06-15")).toEqual({
      kind: "running",
      minutes: 720,
      hour: 12,
      minute: 0,
      period: "noon",
      lifePercent: 50,
      yearPercent: 45,
      ageYears: 40,
    });
  });

  it("counts the days since the last birthday over the length of that year of life", () => {
    // Age 20 plus 183 of 366 days (2024 is a leap year) of an 80-year life.
    const state = lifeClockState("2004-01-01", 80, "2024-07-02");
    expect(state).toMatchObject({ kind: "running", ageYears: 20, lifePercent: 25 });
    if (state.kind !== "running") throw new Error("not running");
    expect(state.minutes).toBe(Math.floor(((20 * 366 + 183) * 1440) / (80 * 366)));
    expect(state.yearPercent).toBe(Math.floor((183 * 100) / 366));
  });

  // On a birthday at age a of 60 years the clock reads a × 24 minutes.
  it.each([
    [14, 336, "dawn"],
    [15, 360, "morning"],
    [27, 648, "morning"],
    [28, 672, "noon"],
    [33, 792, "afternoon"],
    [42, 1008, "afternoon"],
    [43, 1032, "evening"],
    [48, 1152, "night"],
    [59, 1416, "night"],
  ])("at %i of 60 the clock reads minute %i, %s", (age, minutes, period) => {
    expect(lifeClockState("1950-03-01", 60, `${1950 + age}-03-01`)).toMatchObject({
      kind: "running",
      minutes,
      period,
    });
  });

  it.each([
    ["at the lifespan", "1945-06-15", "2025-06-15", 1, 80],
    ["a year past it", "1944-06-15", "2025-06-16", 2, 81],
  ])("is overtime %s", (_, birth, today, year, age) => {
    expect(lifeClockState(birth, 80, today)).toMatchObject({
      kind: "overtime",
      overtimeYear: year,
      ageYears: age,
    });
  });

  it.each([
    ["a birth after today", "2025-06-16", "2025-06-15"],
    ["a day that does not exist", "2001-02-29", "2025-06-15"],
    ["a year before 1900", "1899-12-31", "2025-06-15"],
    ["not a day key", "1990/01/01", "2025-06-15"],
  ])("is invalid for %s", (_, birth, today) => {
    expect(lifeClockState(birth, 80, today)).toEqual({ kind: "invalid" });
  });

  it("takes a birth date far in the future as valid once it has passed", () => {
    expect(lifeClockState("2500-01-01", 80, "2540-01-01")).toMatchObject({
      kind: "running",
      minutes: 720,
    });
  });
});

describe("lifespan and stored value", () => {
  it.each([
    [120, 100],
    [55, 60],
    [80.4, 80],
    [99.5, 100],
    ["90", 80],
    [Number.NaN, 80],
    [undefined, 80],
  ])("a lifespan of %s is stored as %i", (value, stored) => {
    expect(clampLifespan(value)).toBe(stored);
  });

  it.each([
    [undefined, { birthDate: "1995-01-01", lifespanYears: 80 }],
    [
      { birthDate: "1990-13-01", lifespanYears: 90 },
      { birthDate: "1995-01-01", lifespanYears: 80 },
    ],
    [
      { birthDate: "1990-05-01", lifespanYears: 150 },
      { birthDate: "1990-05-01", lifespanYears: 100 },
    ],
  ])("reads %j as %j", (stored, expected) => {
    expect(readLifeClock(stored)).toEqual(expected);
  });
});

describe("exactAge", () => {
  it("adds the share of the year of life between local midnights", () => {
    const age = exactAge("1990-01-01", new Date(2025, 6, 2, 12, 0));
    const last = new Date(2025, 0, 1).getTime();
    const next = new Date(2026, 0, 1).getTime();
    expect(age?.years).toBeCloseTo(
      35 + (new Date(2025, 6, 2, 12).getTime() - last) / (next - last),
      12,
    );
    expect(age?.msSinceMidnight).toBe(12 * 3_600_000);
  });

  it("counts the birth day as day 1", () => {
    expect(exactAge("2025-01-01", new Date(2025, 0, 1, 8))).toMatchObject({
      years: expect.any(Number),
      dayOfLife: 1,
    });
    expect(exactAge("2024-12-31", new Date(2025, 0, 1, 8))?.dayOfLife).toBe(2);
  });

  it("is exactly the age at the birthday's local midnight", () => {
    expect(exactAge("2000-02-29", new Date(2025, 1, 28))?.years).toBe(25);
  });

  it.each([
    ["a future birth date", "2025-01-02"],
    ["an invalid one", "2025-02-30"],
  ])("is none for %s", (_, birth) => {
    expect(exactAge(birth, new Date(2025, 0, 1, 23, 59))).toBeNull();
  });
});
