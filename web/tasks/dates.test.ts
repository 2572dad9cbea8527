import { describe, expect, it } from "vitest";
import {
  dayKey,
  isDayKey,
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

// The grammar the parser reads, as one expression, and the moment each accepted text means:
// the reference the parser is checked against on texts near valid ones.
const GRAMMAR =
  /^(\d{4})-(\d{2})-(\d{2})(?:T(\d{2}):(\d{2})(?::(\d{2})(?:\.(\d{1,9}))?)?(Z|[+-](?:[01]\d|2[0-3]):?[0-5]\d)?)?$/;

/** A local (or, with `utc`, a UTC) moment of fields, the years 0 to 99 included. */
function momentOf(utc: boolean, year: number, ...rest: number[]): number {
  const [month, day, hour = 0, minute = 0, second = 0, ms = 0] = rest;
  const date = utc ? new Date(Date.UTC(2000, 0, 1)) : new Date(2000, 0, 1);
  if (utc) {
    date.setUTCFullYear(year, month - 1, day);
    date.setUTCHours(hour, minute, second, ms);
  } else {
    date.setFullYear(year, month - 1, day);
    date.setHours(hour, minute, second, ms);
  }
  return date.getTime();
}

/** A day key: the grammar's date alone, of a day the calendar has. */
function isRealDayText(text: string): boolean {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
  if (!match) return false;
  const [year, month, day] = match.slice(1).map(Number);
  const date = new Date(momentOf(true, year, month, day));
  return date.getUTCMonth() === month - 1 && date.getUTCDate() === day;
}

function referenceMoment(text: string): number | undefined {
  const match = GRAMMAR.exec(text);
  if (!match) return undefined;
  const [year, month, day, hour, minute, second] = match
    .slice(1, 7)
    .map((part) => Number(part ?? 0));
  const ms = Number((match[7] ?? "").slice(0, 3).padEnd(3, "0"));
  const zone = match[8];
  const date = new Date(momentOf(true, year, month, day));
  if (date.getUTCMonth() !== month - 1 || date.getUTCDate() !== day) return undefined;
  if (match[4] === undefined) {
    const midnight = momentOf(false, year, month, day);
    return dayKey(new Date(midnight)) === text ? midnight : undefined;
  }
  if (hour > 23 || minute > 59 || second > 59) return undefined;
  if (zone === undefined) return momentOf(false, year, month, day, hour, minute, second, ms);
  const digits = zone.slice(1).replace(":", "");
  const east =
    zone === "Z"
      ? 0
      : (zone[0] === "-" ? -1 : 1) * (Number(digits.slice(0, 2)) * 60 + Number(digits.slice(2)));
  return momentOf(true, year, month, day, hour, minute, second, ms) - east * 60_000;
}

describe("parseDateTime against its grammar", () => {
  const SEEDS = [
    "2024-02-29",
    "2026-03-29T02:30",
    "2024-01-01T10:00:00.123456789Z",
    "2024-01-01T10:00+0800",
    "2024-12-31T23:59:59-05:30",
    "2025-06-15T08:05:09.5",
  ];
  const PIECES = ["0", "1", "2", "3", "5", "9", "-", ":", ".", "T", "Z", "+", " ", "a", "٣"];

  function random(seed: number): () => number {
    let state = seed;
    return () => {
      state = (Math.imul(state, 1_103_515_245) + 12_345) | 0;
      return ((state >>> 8) & 0xffff) / 0x10000;
    };
  }

  it("accepts and reads exactly what the grammar does, on texts near valid ones", () => {
    const next = random(20_261_217);
    const pick = <T>(items: readonly T[]): T => items[Math.floor(next() * items.length)];
    for (let run = 0; run < 5_000; run += 1) {
      let text = pick(SEEDS);
      for (let edit = Math.floor(next() * 3); edit >= 0; edit -= 1) {
        const at = Math.floor(next() * (text.length + 1));
        const kind = next();
        if (kind < 0.4) text = text.slice(0, at) + pick(PIECES) + text.slice(at + 1);
        else if (kind < 0.7) text = text.slice(0, at) + pick(PIECES) + text.slice(at);
        else text = text.slice(0, at) + text.slice(at + 1);
      }
      expect([text, parseDateTime(text)?.getTime()]).toEqual([text, referenceMoment(text)]);
      expect([text, isDayKey(text)]).toEqual([text, isRealDayText(text)]);
    }
  });
});

describe("toMillisecondPrecision", () => {
  it.each([
    ["2025-01-01T10:00:00.123456Z", "2025-01-01T10:00:00.123Z"],
    ["2025-01-01T10:00:00.123456789+08:00", "2025-01-01T10:00:00.123+08:00"],
    ["2025-01-01T10:00:00.123Z", "2025-01-01T10:00:00.123Z"],
    ["2025-01-01T10:00:00.1234", "2025-01-01T10:00:00.123"],
    ["2025-01-01T10:00:00.123", "2025-01-01T10:00:00.123"],
    ["2025-01-01T10:00:00.12345Z trailing", "2025-01-01T10:00:00.123Z trailing"],
    ["2025-01-01 10:00:00.123456Z", "2025-01-01 10:00:00.123456Z"],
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
