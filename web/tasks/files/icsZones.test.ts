import { describe, expect, it } from "vitest";
import { CalendarImportError } from "./icsContext";
import { createImportContext, importCalendar } from "./icsImport";
import {
  daylightGaps,
  hasFixedOffset,
  parseIcsDateValue,
  WINDOWS_TIME_ZONES,
  zoneCheckYears,
  zoneFormatter,
  zoneInstant,
  zonesShareClock,
  type WallClock,
} from "./icsZones";

const NOW = new Date("2025-02-01T12:00:00Z");

function clock(text: string): WallClock {
  const [year, month, day, hour, minute, second] = text.match(/\d+/g)!.map(Number);
  return { year, month, day, hour, minute, second };
}

function context(timeZone: string) {
  return createImportContext({ timeZone, now: NOW });
}

function property(value: string, params: Record<string, string> = {}) {
  return { name: "DTSTART", params: new Map(Object.entries(params)), value };
}

function calendar(...lines: string[]): string {
  return ["BEGIN:VCALENDAR", "VERSION:2.0", ...lines, "END:VCALENDAR", ""].join("\r\n");
}

function event(...lines: string[]): string[] {
  return [
    "BEGIN:VEVENT",
    `UID:${lines.join("|").length}-${Math.random()}`,
    "SUMMARY:Event",
    ...lines,
    "END:VEVENT",
  ];
}

/** The outcome of one event: its start, or the reason it was skipped. */
function outcome(timeZone: string, ...lines: string[]): string {
  try {
    const result = importCalendar(calendar(...lines), { timeZone, now: NOW });
    return result.tasks[0].scheduledStart!;
  } catch (error) {
    if (error instanceof CalendarImportError) return error.message;
    throw error;
  }
}

describe("wall clock to instant", () => {
  it.each([
    ["America/New_York", "2025-11-02T01:30:00", "2025-11-02T05:30:00.000Z"],
    ["America/New_York", "2025-03-09T03:30:00", "2025-03-09T07:30:00.000Z"],
    ["Europe/Berlin", "2025-10-26T02:30:00", "2025-10-26T00:30:00.000Z"],
    ["Australia/Lord_Howe", "2025-04-06T01:45:00", "2025-04-05T14:45:00.000Z"],
    ["Asia/Kolkata", "2025-06-01T12:00:00", "2025-06-01T06:30:00.000Z"],
  ])("reads %s %s as %s, the earlier moment of an overlap", (zone, wall, instant) => {
    const converter = zoneFormatter(context("UTC"), zone);
    expect(new Date(zoneInstant(clock(wall), converter)).toISOString()).toBe(instant);
  });

  it.each([
    ["America/New_York", "2025-03-09T02:30:00"],
    ["Europe/Berlin", "2025-03-30T02:00:00"],
    ["Europe/Berlin", "2025-03-30T02:59:59"],
  ])("refuses %s %s, which a daylight-saving gap skips", (zone, wall) => {
    const converter = zoneFormatter(context("UTC"), zone);
    expect(() => zoneInstant(clock(wall), converter)).toThrow(
      "invalid-event: A calendar time does not exist in its time zone.",
    );
  });
});

describe("zone names", () => {
  it("maps all 138 Windows names to zones the platform knows", () => {
    expect(WINDOWS_TIME_ZONES.size).toBe(138);
    const ctx = context("UTC");
    ctx.zones.clear();
    for (const [name] of [...WINDOWS_TIME_ZONES].slice(0, 32))
      expect(() => zoneFormatter(ctx, name)).not.toThrow();
    for (const zone of WINDOWS_TIME_ZONES.values()) {
      expect(() => new Intl.DateTimeFormat("en", { timeZone: zone })).not.toThrow();
    }
  });

  it.each([
    ["W. Europe Standard Time", "20250310T090000", "Europe/Berlin"],
    ["Tokyo Standard Time", "20250310T090000", "Asia/Tokyo"],
    ["America/New_York", "20250310T090000", "America/New_York"],
  ])("reads TZID %s as its zone", (tzid, value, zone) => {
    const ctx = context("America/Los_Angeles");
    const read = parseIcsDateValue(ctx, property(value, { TZID: tzid }));
    const wall = value.replace(/(\d{4})(\d{2})(\d{2})T(\d{2})(\d{2})(\d{2})/, "$1-$2-$3T$4:$5:$6");
    const expected = zoneInstant(clock(wall), zoneFormatter(context("UTC"), zone));
    expect(read.epoch).toBe(expected);
    expect(read.zone).toBe(tzid);
  });

  it("takes Windows names exactly, case included", () => {
    expect(outcome("UTC", ...event("DTSTART;TZID=w. europe standard time:20250310T090000"))).toBe(
      "unsupported-timezone: Unknown time zone w. europe standard time.",
    );
  });

  it("fills the cache with the computer's zone and 31 more, then refuses a 32nd TZID", () => {
    const zones = [...WINDOWS_TIME_ZONES.keys()].slice(0, 32);
    const lines = zones.flatMap((tzid, index) => [
      "BEGIN:VEVENT",
      `UID:z${index}`,
      `SUMMARY:Zone ${index}`,
      `DTSTART;TZID=${tzid}:20250310T120000`,
      "END:VEVENT",
    ]);
    const result = importCalendar(calendar(...lines), { timeZone: "UTC", now: NOW });
    expect(result.tasks).toHaveLength(31);
    expect(result.skipped).toEqual([
      { uid: "z31", title: "Zone 31", code: "too-large", reason: "Too many time zones." },
    ]);
  });
});

describe("date values", () => {
  it.each([
    [
      "Europe/Berlin",
      property("20250310T090000", { TZID: "W. Europe Standard Time" }),
      "2025-03-10T09:00:00",
    ],
    [
      "America/New_York",
      property("20250310T090000", { TZID: "W. Europe Standard Time" }),
      "2025-03-10T04:00:00",
    ],
    ["Asia/Taipei", property("20250310T090000"), "2025-03-10T09:00:00"],
    ["America/New_York", property("20250310T090000Z"), "2025-03-10T05:00:00"],
    ["America/New_York", property("20250310T090000z"), "2025-03-10T05:00:00"],
    ["America/New_York", property("20250310"), "2025-03-10"],
    ["UTC", property("20250310", { VALUE: "DATE" }), "2025-03-10"],
  ])("in %s reads %j as %s", (zone, prop, value) => {
    expect(parseIcsDateValue(context(zone), prop).value).toBe(value);
  });

  it.each([
    [property("20250310", { VALUE: "PERIOD" }), "invalid-event: Unsupported date value."],
    [property("2025031"), "invalid-event: Invalid DTSTART."],
    [property("20250310T0900"), "invalid-event: Invalid DTSTART."],
    [property("20250230"), "invalid-event: Invalid calendar date."],
    [property("09990101"), "invalid-event: Invalid calendar date."],
    [property("20250310T240000"), "invalid-event: Invalid calendar date."],
    [property("20250310T235960"), "invalid-event: Invalid calendar date."],
    [property("20250310", { TZID: "UTC" }), "invalid-event: TZID is invalid for this date value."],
    [
      property("20250310T090000Z", { TZID: "UTC" }),
      "invalid-event: TZID is invalid for this date value.",
    ],
    [
      property("20250310T090000", { TZID: "Mars/Olympus" }),
      "unsupported-timezone: Unknown time zone Mars/Olympus.",
    ],
  ])("refuses %j", (prop, message) => {
    expect(() => parseIcsDateValue(context("UTC"), prop)).toThrow(message);
  });
});

describe("daylight-saving gaps and shared clocks", () => {
  it.each([
    ["America/New_York", 2025, [{ from: "2025-03-09T02:00:00", to: "2025-03-09T03:00:00" }]],
    ["Europe/Berlin", 2025, [{ from: "2025-03-30T02:00:00", to: "2025-03-30T03:00:00" }]],
    ["Australia/Lord_Howe", 2025, [{ from: "2025-10-05T02:00:00", to: "2025-10-05T02:30:00" }]],
    ["Asia/Taipei", 2025, []],
    ["Etc/GMT+5", 2025, []],
    ["UTC", 2025, []],
  ])("finds the gaps of %s in %i", (zone, year, gaps) => {
    const ctx = context("UTC");
    expect(daylightGaps(ctx, zoneFormatter(ctx, zone), year)).toEqual(gaps);
  });

  it.each([
    ["America/New_York", "Eastern Standard Time", true],
    ["America/New_York", "America/Toronto", true],
    ["America/New_York", "America/Havana", false],
    ["Europe/Berlin", "Europe/Paris", true],
    ["Europe/Berlin", "Europe/London", false],
    ["Asia/Taipei", "Asia/Shanghai", true],
    ["America/New_York", "America/Panama", false],
  ])("%s and %s share a clock: %s", (a, b, shared) => {
    const ctx = context(a);
    const years = { first: 2024, last: 2035 };
    expect(zonesShareClock(ctx, zoneFormatter(ctx, a), zoneFormatter(ctx, b), years)).toBe(shared);
  });

  it.each([
    [2025, undefined, 2025, { first: 2025, last: 2035 }],
    [2010, undefined, 2025, { first: 2024, last: 2035 }],
    [2025, "2026-05-01", 2025, { first: 2025, last: 2026 }],
    [2030, undefined, 2025, { first: 2030, last: 2040 }],
    [9995, undefined, 2025, { first: 9995, last: 9999 }],
  ])("checks a series from %i ending %s in %i over %j", (start, end, now, years) => {
    expect(zoneCheckYears(start, end, now)).toEqual(years);
  });

  it("tells fixed-offset zones from those with daylight saving", () => {
    const ctx = context("UTC");
    expect(hasFixedOffset(ctx, zoneFormatter(ctx, "Asia/Tokyo"), 2025, 2035)).toBe(true);
    expect(hasFixedOffset(ctx, zoneFormatter(ctx, "Europe/Berlin"), 2025, 2035)).toBe(false);
  });
});

describe("series across zones", () => {
  const weekly = (dtstart: string) => event(dtstart, "RRULE:FREQ=WEEKLY");

  it.each([
    [
      "America/New_York",
      weekly("DTSTART;TZID=America/New_York:20250303T090000"),
      "2025-03-03T09:00:00",
    ],
    [
      "America/New_York",
      weekly("DTSTART;TZID=Eastern Standard Time:20250303T090000"),
      "2025-03-03T09:00:00",
    ],
    [
      "America/New_York",
      weekly("DTSTART;TZID=America/Havana:20250303T090000"),
      "unsupported-timezone: Recurring events in another time zone cannot preserve their clock time in Vellacor.",
    ],
    [
      "Europe/Berlin",
      weekly("DTSTART;TZID=Europe/London:20250303T080000"),
      "unsupported-timezone: Recurring events in another time zone cannot preserve their clock time in Vellacor.",
    ],
    [
      "Europe/Berlin",
      weekly("DTSTART;TZID=Romance Standard Time:20250303T080000"),
      "2025-03-03T08:00:00",
    ],
    [
      "America/New_York",
      event("DTSTART:20250301T023000", "RRULE:FREQ=DAILY"),
      "unsupported-timezone: A recurring start or end falls in a nonexistent daylight-saving time.",
    ],
    [
      "America/New_York",
      event("DTSTART:20250301T033000", "RRULE:FREQ=DAILY"),
      "2025-03-01T03:30:00",
    ],
    [
      "America/New_York",
      event("DTSTART:20250301T013000", "DTEND:20250301T023000", "RRULE:FREQ=DAILY"),
      "unsupported-timezone: A recurring start or end falls in a nonexistent daylight-saving time.",
    ],
    ["UTC", event("DTSTART:20250301T023000", "RRULE:FREQ=DAILY"), "2025-03-01T02:30:00"],
    ["America/New_York", event("DTSTART;VALUE=DATE:20250301", "RRULE:FREQ=DAILY"), "2025-03-01"],
  ])("on a computer in %s: %j gives %s", (zone, lines, expected) => {
    expect(outcome(zone, ...lines)).toBe(expected);
  });

  it("refuses a single event at a time that does not exist", () => {
    expect(outcome("America/New_York", ...event("DTSTART:20250309T023000"))).toBe(
      "invalid-event: A calendar time does not exist in its time zone.",
    );
    expect(
      outcome("America/New_York", ...event("DTSTART:20251102T013000", "DTEND:20251102T020000")),
    ).toBe("2025-11-02T01:30:00");
  });
});

const NEW_YORK_RULES = [
  "BEGIN:VTIMEZONE",
  "TZID:America/New_York",
  "BEGIN:DAYLIGHT",
  "TZOFFSETFROM:-0500",
  "TZOFFSETTO:-0400",
  "DTSTART:20070311T020000",
  "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU",
  "END:DAYLIGHT",
  "BEGIN:STANDARD",
  "TZOFFSETFROM:-0400",
  "TZOFFSETTO:-0500",
  "DTSTART:20071104T020000",
  "RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU",
  "END:STANDARD",
  "END:VTIMEZONE",
];

/** The New York definition with one line replaced. */
function edited(from: string, to: string): string[] {
  return NEW_YORK_RULES.map((line) => (line === from ? to : line));
}

describe("VTIMEZONE definitions", () => {
  const single = event("DTSTART;TZID=America/New_York:20250610T090000");

  it.each([
    ["the system's rules", NEW_YORK_RULES, "2025-06-10T13:00:00"],
    [
      "older daylight-saving dates",
      edited("RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU", "RRULE:FREQ=YEARLY;BYMONTH=4;BYDAY=1SU"),
      "unsupported-timezone: VTIMEZONE differs from the system IANA time zone.",
    ],
    [
      "no daylight saving at all",
      NEW_YORK_RULES.slice(0, 2).concat(NEW_YORK_RULES.slice(8)),
      "unsupported-timezone: VTIMEZONE does not match IANA over the imported date range.",
    ],
    [
      "a bad offset",
      edited("TZOFFSETTO:-0400", "TZOFFSETTO:-2400"),
      "unsupported-timezone: Invalid VTIMEZONE offset.",
    ],
    [
      "a zoned observance start",
      edited("DTSTART:20070311T020000", "DTSTART:20070311T020000Z"),
      "unsupported-timezone: Invalid VTIMEZONE observation.",
    ],
    [
      "an RDATE",
      edited("RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU", "RDATE:20250309T020000"),
      "unsupported-timezone: Custom timezone recurrence is unsupported.",
    ],
    [
      "a monthly observance rule",
      edited("RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU", "RRULE:FREQ=MONTHLY;BYDAY=2SU"),
      "unsupported-timezone: Unsupported observance rule.",
    ],
    [
      "a bad weekday",
      edited("RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU", "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=6SU"),
      "unsupported-timezone: Unsupported observance weekday.",
    ],
    [
      "a local UNTIL",
      edited(
        "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU",
        "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU;UNTIL=20300101T000000",
      ),
      "unsupported-timezone: Observance UNTIL must use UTC.",
    ],
    [
      "a defined twice",
      [...NEW_YORK_RULES, ...NEW_YORK_RULES],
      "unsupported-timezone: Repeated VTIMEZONE identifier.",
    ],
  ])("with %s", (_, definition, expected) => {
    expect(outcome("UTC", ...definition, ...single)).toBe(expected);
  });

  it("skips only the events that use a refused definition", () => {
    const text = calendar(
      ...edited("RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU", "RRULE:FREQ=YEARLY;BYMONTH=4;BYDAY=1SU"),
      "BEGIN:VEVENT",
      "UID:ny",
      "SUMMARY:NY",
      "DTSTART;TZID=America/New_York:20250610T090000",
      "END:VEVENT",
      "BEGIN:VEVENT",
      "UID:utc",
      "SUMMARY:UTC",
      "DTSTART:20250610T090000Z",
      "END:VEVENT",
    );
    const result = importCalendar(text, { timeZone: "UTC", now: NOW });
    expect(result.tasks.map((task) => task.title)).toEqual(["UTC"]);
    expect(result.skipped).toEqual([
      {
        uid: "ny",
        title: "NY",
        code: "unsupported-timezone",
        reason: "VTIMEZONE differs from the system IANA time zone.",
      },
    ]);
  });
});
