import { describe, expect, it } from "vitest";
import {
  dayKey,
  isLooseInstant,
  isStrictInstant,
  parseDateTime,
  toMillisecondPrecision,
} from "./dates";

describe("dayKey", () => {
  it("gives the local calendar day whatever the zone", () => {
    expect(dayKey(new Date(2025, 0, 9, 0, 30))).toBe("2025-01-09");
    expect(dayKey(new Date(2025, 11, 31, 23, 59))).toBe("2025-12-31");
  });
});

describe("parseDateTime", () => {
  it.each([
    ["2024-02-29", true],
    ["2024-03-10T02:30", true],
    ["2024-01-01T10:00:00.123456789Z", true],
    ["2024-01-01T10:00+0800", true],
    ["2024-01-01T23:59:59-05:30", true],
    ["2023-02-29", false],
    ["2024-04-31", false],
    ["2024-01-01T24:00", false],
    ["2024-01-01T10:60", false],
    ["2024-01-01T10:00:60", false],
    ["2024-1-01", false],
    ["2024-01-01T10", false],
    ["2024-01-01Z", false],
    ["2024-01-01T10:00:00.1234567890Z", false],
    ["2024-01-01T10:00+24:00", false],
    ["2024-01-01T10:00+08:60", false],
    ["2024-01-01 10:00", false],
    ["", false],
  ])("%s accepted: %s", (text, accepted) => {
    expect(parseDateTime(text) !== undefined).toBe(accepted);
  });

  it("reads a date alone as local midnight of that day", () => {
    const date = parseDateTime("2024-03-10") as Date;
    expect([dayKey(date), date.getHours(), date.getMinutes()]).toEqual(["2024-03-10", 0, 0]);
  });

  it("reads a date and time without zone as local wall time", () => {
    const date = parseDateTime("2024-06-01T09:30:15") as Date;
    expect([dayKey(date), date.getHours(), date.getMinutes(), date.getSeconds()]).toEqual([
      "2024-06-01",
      9,
      30,
      15,
    ]);
  });

  it("reads a zone as that instant and keeps milliseconds of a long fraction", () => {
    expect(parseDateTime("2024-01-01T10:00+08:00")?.toISOString()).toBe("2024-01-01T02:00:00.000Z");
    expect(parseDateTime("2024-01-01T10:00:00.987654Z")?.toISOString()).toBe(
      "2024-01-01T10:00:00.987Z",
    );
    expect(parseDateTime("2024-01-01T10:00:00.5-0130")?.toISOString()).toBe(
      "2024-01-01T11:30:00.500Z",
    );
  });
});

describe("toMillisecondPrecision", () => {
  it.each([
    ["2025-01-01T10:00:00.123456Z", "2025-01-01T10:00:00.123Z"],
    ["2025-01-01T10:00:00.123456789+08:00", "2025-01-01T10:00:00.123+08:00"],
    ["2025-01-01T10:00:00.123Z", "2025-01-01T10:00:00.123Z"],
    ["2025-01-01", "2025-01-01"],
  ])("%s becomes %s", (input, output) => {
    expect(toMillisecondPrecision(input)).toBe(output);
  });

  it("leaves other values alone", () => {
    expect(toMillisecondPrecision(5)).toBe(5);
    expect(toMillisecondPrecision(null)).toBe(null);
  });
});

describe("strict and loose time stamps", () => {
  it.each([
    ["2025-01-01T10:00:00Z", true, true],
    ["2025-01-01T10:00:00.123456+08:00", true, true],
    ["2025-01-01T10:00:00.1234567Z", false, false],
    ["2025-01-01T10:00:00+0800", false, false],
    ["2025-01-01T10:00:00+25:00", false, false],
    ["2025-01-01T10:00", false, true],
    ["2025-01-01T10:00Z", false, true],
    ["2025-01-01T10:00:00", false, true],
    ["2025-02-30T10:00:00Z", false, false],
    ["2025-01-01", false, false],
  ])("%s strict %s, loose %s", (text, strict, loose) => {
    expect(isStrictInstant(text)).toBe(strict);
    expect(isLooseInstant(text)).toBe(loose);
  });
});
