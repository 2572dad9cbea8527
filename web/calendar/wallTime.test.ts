import { describe, expect, it } from "vitest";
import {
  deviceZoneKey,
  instantOfWallTime,
  isValidTimeZone,
  localWallTime,
  parseWallTime,
  wallDayKey,
  wallGaps,
  wallMoments,
  wallTimeInZone,
} from "./wallTime";

const wall = (text: string) => parseWallTime(text)!;
const iso = (date: Date | null) => date?.toISOString() ?? null;

describe("parseWallTime", () => {
  it.each([
    ["2026-03-01", "2026-03-01T00:00:00.000Z"],
    ["2026-03-01T09:05:07", "2026-03-01T09:05:07.000Z"],
    ["2024-02-29", "2024-02-29T00:00:00.000Z"],
    ["1000-01-01T00:00:00", "1000-01-01T00:00:00.000Z"],
  ])("reads %s", (text, expected) => {
    expect(iso(parseWallTime(text))).toBe(expected);
  });

  it.each([
    ["2026-02-30"],
    ["2025-02-29"],
    ["2026-03-01T24:00:00"],
    ["2026-03-01T09:00"],
    ["2026-03-01T09:00:00Z"],
    ["2026-03-01T09:00:00.000"],
    ["2026-3-1"],
    [20260301],
  ])("refuses %s", (text) => {
    expect(parseWallTime(text)).toBeNull();
  });

  it("gives the day key of a wall time", () => {
    expect(wallDayKey(wall("2026-03-01T23:59:59"))).toBe("2026-03-01");
  });
});

describe("wallTimeInZone", () => {
  const moment = new Date("2026-03-01T01:30:45.678Z");

  it.each([
    ["UTC+8", "2026-03-01T09:30:45.000Z"],
    ["GMT-05:30", "2026-02-28T20:00:45.000Z"],
    ["UTC+0530", "2026-03-01T07:00:45.000Z"],
    ["Asia/Shanghai", "2026-03-01T09:30:45.000Z"],
    ["America/New_York", "2026-02-28T20:30:45.000Z"],
    ["UTC", "2026-03-01T01:30:45.000Z"],
  ])("in %s", (zone, expected) => {
    expect(iso(wallTimeInZone(moment, zone))).toBe(expected);
  });

  it("uses the device's wall clock without a zone", () => {
    const local = new Date(2026, 6, 4, 22, 15, 30);
    expect(iso(wallTimeInZone(local))).toBe("2026-07-04T22:15:30.000Z");
    expect(iso(localWallTime(local))).toBe("2026-07-04T22:15:30.000Z");
  });

  it("stays correct when more zones are used than its formatters are kept for", () => {
    const zones = Array.from({ length: 20 }, (_, i) => `Etc/GMT-${i % 14}`);
    for (const zone of [...zones, ...zones]) {
      const hours = -Number(zone.slice(7)); // Etc/GMT-3 is three hours east of UTC
      expect(wallTimeInZone(moment, zone).getTime()).toBe(
        Math.floor(moment.getTime() / 1000) * 1000 + hours * 3_600_000,
      );
    }
  });
});

describe("instantOfWallTime", () => {
  it.each<[string, string, string | undefined, boolean, string | undefined, string | null]>([
    [
      "an ordinary time",
      "2026-03-01T09:00:00",
      "Europe/Berlin",
      false,
      undefined,
      "2026-03-01T08:00:00.000Z",
    ],
    [
      "a summer time",
      "2026-07-01T09:00:00",
      "Europe/Berlin",
      false,
      undefined,
      "2026-07-01T07:00:00.000Z",
    ],
    ["a time in the spring gap", "2026-03-29T02:30:00", "Europe/Berlin", false, undefined, null],
    [
      "a time in the spring gap, gap allowed",
      "2026-03-29T02:30:00",
      "Europe/Berlin",
      true,
      undefined,
      "2026-03-29T01:30:00.000Z",
    ],
    [
      "a repeated time",
      "2026-10-25T02:30:00",
      "Europe/Berlin",
      false,
      undefined,
      "2026-10-25T00:30:00.000Z",
    ],
    [
      "a repeated time after its first moment",
      "2026-10-25T02:30:00",
      "Europe/Berlin",
      false,
      "2026-10-25T00:30:01.000Z",
      "2026-10-25T01:30:00.000Z",
    ],
    [
      "a repeated time after both moments",
      "2026-10-25T02:30:00",
      "Europe/Berlin",
      false,
      "2026-10-25T01:30:01.000Z",
      null,
    ],
    [
      "a gap time after the moment past the gap",
      "2026-03-29T02:30:00",
      "Europe/Berlin",
      true,
      "2026-03-29T01:30:01.000Z",
      null,
    ],
    [
      "a New York gap",
      "2026-03-08T02:15:00",
      "America/New_York",
      true,
      undefined,
      "2026-03-08T07:15:00.000Z",
    ],
    [
      "a fixed offset",
      "2026-03-01T09:00:00",
      "UTC+8",
      false,
      undefined,
      "2026-03-01T01:00:00.000Z",
    ],
    [
      "a fixed offset before notBefore",
      "2026-03-01T09:00:00",
      "GMT-05:30",
      false,
      "2026-03-01T14:30:01.000Z",
      null,
    ],
  ])("%s", (_, wallText, zone, allowGap, notBefore, expected) => {
    const moment = instantOfWallTime(
      wall(wallText),
      zone,
      allowGap,
      notBefore === undefined ? undefined : new Date(notBefore),
    );
    expect(iso(moment)).toBe(expected);
  });

  it.each(["Europe/Berlin", "America/Santiago", "Australia/Lord_Howe", "Asia/Shanghai", undefined])(
    "gives every wall time of 2026 in %s its earliest moment",
    (zone) => {
      // A walk of the zone's clock in half hours: each wall time seen first at a moment must
      // come back as that moment; a wall time never seen lies in a gap.
      const first = new Map<number, number>();
      for (
        let moment = Date.UTC(2025, 11, 30);
        moment < Date.UTC(2027, 0, 2);
        moment += 1_800_000
      ) {
        const wallMs = wallTimeInZone(new Date(moment), zone).getTime();
        if (!first.has(wallMs)) first.set(wallMs, moment);
      }
      for (let wallMs = Date.UTC(2026, 0, 1); wallMs < Date.UTC(2027, 0, 1); wallMs += 1_800_000) {
        const expected = first.get(wallMs) ?? null;
        const moment = instantOfWallTime(new Date(wallMs), zone)?.getTime() ?? null;
        if (moment !== expected) {
          throw new Error(`${new Date(wallMs).toISOString()}: ${moment} instead of ${expected}`);
        }
      }
    },
  );

  it("uses the device's zone without one and round-trips its wall time", () => {
    const moment = instantOfWallTime(wall("2026-07-04T22:15:30"), undefined);
    expect(moment?.getTime()).toBe(new Date(2026, 6, 4, 22, 15, 30).getTime());
  });

  it("refuses a time in the device's spring gap unless the gap is allowed", () => {
    // Whatever the device's zone, find its spring gap in 2026 (none in zones without one).
    let gapStart: Date | null = null;
    for (let hour = Date.UTC(2026, 0, 1); hour < Date.UTC(2027, 0, 1); hour += 3_600_000) {
      if (new Date(hour + 3_600_000).getTimezoneOffset() < new Date(hour).getTimezoneOffset()) {
        gapStart = new Date(hour + 3_600_000);
        break;
      }
    }
    if (!gapStart) return;
    const before = localWallTime(new Date(gapStart.getTime() - 1000));
    const inGap = new Date(before.getTime() + 1000 + 60_000);
    expect(instantOfWallTime(inGap, undefined)).toBeNull();
    expect(instantOfWallTime(inGap, undefined, true)).not.toBeNull();
  });
});

describe("wallMoments", () => {
  const HOUR = 3_600_000;
  const exact = (wallMs: number, zone: string | undefined) =>
    instantOfWallTime(new Date(wallMs), zone)?.getTime() ?? null;

  // Zones with summer time in either hemisphere, half-hour offsets and half-hour changes, a
  // zone that skipped a whole day, zones without changes, a fixed offset and the device's zone.
  it.each([
    ["Europe/Berlin", 2006, 2027],
    ["America/New_York", 2005, 2009],
    ["America/St_Johns", 2010, 2012],
    ["Australia/Lord_Howe", 2025, 2027],
    ["America/Santiago", 2022, 2024],
    ["Asia/Kolkata", 1940, 1946],
    ["Asia/Kathmandu", 1985, 1987],
    ["Pacific/Apia", 2011, 2012],
    ["Asia/Shanghai", 1985, 1992],
    ["UTC+5:30", 2026, 2027],
    [undefined, 2020, 2027],
  ])("gives the moments the exact search gives in %s, %i to %i", (zone, fromYear, toYear) => {
    const moments = wallMoments(zone);
    for (let wallMs = Date.UTC(fromYear, 0, 1); wallMs < Date.UTC(toYear, 0, 1);) {
      const moment = moments(wallMs);
      if (moment !== exact(wallMs, zone)) {
        throw new Error(`${new Date(wallMs).toISOString()}: ${moment}, not ${exact(wallMs, zone)}`);
      }
      // Steps of 5 h 15 min pass every time of day; hours around 02:00 are walked closely.
      const hour = new Date(wallMs).getUTCHours();
      wallMs += hour >= 0 && hour < 4 ? 15 * 60_000 : 5.25 * HOUR;
    }
  });

  it("gives the same moments when wall times come out of order", () => {
    const moments = wallMoments("Europe/London");
    const walls = [
      "2026-03-29T01:30:00",
      "2026-10-25T01:30:00",
      "2026-03-29T00:59:59",
      "2026-03-29T02:00:00",
      "2025-10-26T01:00:00",
      "2026-10-25T00:59:59",
      "2026-03-29T01:30:00",
    ].map((text) => wall(text).getTime());
    expect(walls.map((wallMs) => moments(wallMs))).toEqual(
      walls.map((wallMs) => exact(wallMs, "Europe/London")),
    );
    expect(moments(wall("2026-03-29T01:30:00").getTime())).toBeNull();
  });
});

describe("wallGaps", () => {
  const gapTexts = (zone: string | undefined, from: string, to: string) =>
    wallGaps(zone, wall(from).getTime(), wall(to).getTime()).map(([start, end]) =>
      [start, end].map((wallMs) => new Date(wallMs).toISOString().slice(0, 16)).join(" to "),
    );

  it.each<[string | undefined, string, string, string[]]>([
    ["Europe/Berlin", "2026-01-01", "2026-12-31", ["2026-03-29T02:00 to 2026-03-29T03:00"]],
    ["Australia/Lord_Howe", "2026-01-01", "2026-12-31", ["2026-10-04T02:00 to 2026-10-04T02:30"]],
    ["Pacific/Apia", "2011-12-01", "2011-12-31", ["2011-12-30T00:00 to 2011-12-31T00:00"]],
    // Changes at 00:01 that moved to 02:00, so that a change is not where the last ones were.
    [
      "America/St_Johns",
      "2010-01-01",
      "2012-12-31",
      [
        "2010-03-14T00:01 to 2010-03-14T01:01",
        "2011-03-13T00:01 to 2011-03-13T01:01",
        "2012-03-11T02:00 to 2012-03-11T03:00",
      ],
    ],
    // Summer time paused and resumed within weeks, year after year.
    [
      "Africa/Casablanca",
      "2012-01-01",
      "2012-12-31",
      ["2012-04-29T02:00 to 2012-04-29T03:00", "2012-08-20T02:00 to 2012-08-20T03:00"],
    ],
    ["Asia/Kolkata", "2020-01-01", "2026-12-31", []],
    ["UTC-03:30", "2026-01-01", "2026-12-31", []],
    // A gap reaching into the asked days from before them, and one only touching their end.
    [
      "Europe/Berlin",
      "2026-03-29T02:30:00",
      "2026-04-30",
      ["2026-03-29T02:00 to 2026-03-29T03:00"],
    ],
    ["Europe/Berlin", "2026-03-01", "2026-03-29T01:59:59", []],
  ])("in %s from %s to %s", (zone, from, to, expected) => {
    expect(gapTexts(zone, from, to)).toEqual(expected);
  });

  it("answers days before, after, around and within those asked before alike", () => {
    // Since 1996 Paris moves its clocks on at 02:00 on the last Sunday of March.
    const springGap = (year: number) => {
      const lastDay = new Date(Date.UTC(year, 2, 31));
      const sunday = 31 - lastDay.getUTCDay();
      return `${year}-03-${sunday}T02:00 to ${year}-03-${sunday}T03:00`;
    };
    const years = (from: number, to: number) =>
      Array.from({ length: to - from + 1 }, (_, index) => springGap(from + index));
    for (const [from, to] of [
      [2020, 2022],
      [2010, 2026],
      [2015, 2016],
      [2030, 2031],
      [2005, 2040],
    ]) {
      expect(gapTexts("Europe/Paris", `${from}-01-01`, `${to}-12-31`)).toEqual(years(from, to));
    }
  });

  it("follows a change of the device's zone", () => {
    const processZone = process.env.TZ;
    try {
      process.env.TZ = "Europe/Berlin";
      expect(gapTexts(undefined, "2026-01-01", "2026-12-31")).toEqual([
        "2026-03-29T02:00 to 2026-03-29T03:00",
      ]);
      process.env.TZ = "America/New_York";
      expect(gapTexts(undefined, "2026-01-01", "2026-12-31")).toEqual([
        "2026-03-08T02:00 to 2026-03-08T03:00",
      ]);
    } finally {
      process.env.TZ = processZone;
    }
  });
});

describe("deviceZoneKey", () => {
  it("follows a change of the device's zone", () => {
    const processZone = process.env.TZ;
    try {
      process.env.TZ = "Asia/Tokyo";
      const tokyo = deviceZoneKey();
      process.env.TZ = "America/Sao_Paulo";
      expect(deviceZoneKey()).not.toBe(tokyo);
      process.env.TZ = "Asia/Tokyo";
      expect(deviceZoneKey()).toBe(tokyo);
    } finally {
      process.env.TZ = processZone;
    }
  });
});

describe("isValidTimeZone", () => {
  it.each([
    ["UTC+8", true],
    ["GMT-05:30", true],
    ["UTC+0530", true],
    ["UTC+23:59", true],
    ["UTC", true],
    ["Asia/Shanghai", true],
    ["UTC+24", false],
    ["UTC+5:30", true],
    ["UTC+05:60", false],
    ["utc+8", false],
    ["Mars/Olympus", false],
    ["", false],
    ["A".repeat(101), false],
  ])("%s is %s", (zone, valid) => {
    expect(isValidTimeZone(zone)).toBe(valid);
  });
});
