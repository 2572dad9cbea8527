import fc from "fast-check";
import { beforeEach, describe, expect, it, vi } from "vitest";
import {
  instantOfWallTime,
  nextOccurrenceDay,
  normalizeRecurrenceRule,
  occurrenceDays,
  parseWallTime,
  ruleDayKey,
  ruleOccursOn,
  type RecurrenceRule,
} from "./recurrence";

// Counts the listings asked of the expander, to see which queries never reach it.
const expander = vi.hoisted(() => ({ calls: 0 }));
vi.mock("./ruleExpander", async (importOriginal) => {
  const actual = await importOriginal<typeof import("./ruleExpander")>();
  return {
    ...actual,
    listOccurrences: (...args: Parameters<typeof actual.listOccurrences>) => {
      expander.calls += 1;
      return actual.listOccurrences(...args);
    },
  };
});

function ruleSet(value: Record<string, unknown>): RecurrenceRule {
  const normalized = normalizeRecurrenceRule({ version: 1, ...value });
  if (!normalized) throw new Error(`invalid rule set ${JSON.stringify(value)}`);
  return normalized;
}

function daily(extra: Record<string, unknown> = {}) {
  return { frequency: "daily", interval: 1, ...extra };
}

const MO = 1;
const TU = 2;
const WE = 3;
const TH = 4;
const FR = 5;
const SA = 6;
const SU = 0;

describe("normalizeRecurrenceRule", () => {
  it("writes the canonical form: member order, sorted lists, recomputed version", () => {
    const normalized = normalizeRecurrenceRule({
      rules: [
        {
          chinaDays: "workday",
          byMonth: [3, 1, 3],
          interval: 2,
          frequency: "daily",
          unknown: true,
        },
        {
          byWeekday: [{ day: FR }, { day: MO, ordinal: 1 }, { day: MO, ordinal: -1 }, { day: FR }],
          byMonthDay: [15, -1, 15],
          frequency: "monthly",
          interval: 1,
          count: 4,
        },
      ],
      clockAnchor: "2026-03-02T09:00:00",
      timeZone: "Asia/Shanghai",
      dtstart: "2026-03-02T09:00:00",
      version: 1,
      extra: "dropped",
    });
    expect(JSON.stringify(normalized)).toBe(
      JSON.stringify({
        version: 2,
        dtstart: "2026-03-02T09:00:00",
        timeZone: "Asia/Shanghai",
        clockAnchor: "2026-03-02T09:00:00",
        rules: [
          { frequency: "daily", interval: 2, byMonth: [1, 3], chinaDays: "workday" },
          {
            frequency: "monthly",
            interval: 1,
            byMonthDay: [-1, 15],
            byWeekday: [{ day: MO, ordinal: -1 }, { day: MO, ordinal: 1 }, { day: FR }],
            count: 4,
          },
        ],
      }),
    );
  });

  it("keeps an all-day flag only as true, drops empty hints and lowers version 2 without a filter", () => {
    expect(
      normalizeRecurrenceRule({
        version: 2,
        dtstart: "2026-03-02",
        allDay: true,
        clockHints: {},
        rules: [{ frequency: "weekly", interval: 1 }],
      }),
    ).toEqual({
      version: 1,
      dtstart: "2026-03-02",
      allDay: true,
      rules: [{ frequency: "weekly", interval: 1 }],
    });
    expect(
      normalizeRecurrenceRule({
        version: 1,
        dtstart: "2026-03-02T09:00:00",
        allDay: false,
        rules: [daily()],
      }),
    ).toEqual({ version: 1, dtstart: "2026-03-02T09:00:00", rules: [daily()] });
  });

  it.each([
    ["UTC+8"],
    ["GMT-05:30"],
    ["UTC+0530"],
    ["UTC-23"],
    ["UTC"],
    ["Asia/Shanghai"],
    ["America/New_York"],
  ])("accepts the time zone %s", (timeZone) => {
    expect(
      normalizeRecurrenceRule({
        version: 1,
        dtstart: "2026-03-02T09:00:00",
        timeZone,
        rules: [daily()],
      }),
    ).not.toBeNull();
  });

  const valid = { version: 1, dtstart: "2026-03-02T09:00:00", rules: [daily()] };
  it.each<[string, unknown]>([
    ["not an object", []],
    ["version 3", { ...valid, version: 3 }],
    ["no rules", { ...valid, rules: [] }],
    ["17 rules", { ...valid, rules: Array.from({ length: 17 }, () => daily()) }],
    ["an interval of 1,000", { ...valid, rules: [daily({ interval: 1000 })] }],
    ["an interval of 0", { ...valid, rules: [daily({ interval: 0 })] }],
    ["no interval", { ...valid, rules: [{ frequency: "daily" }] }],
    ["an hourly rule", { ...valid, rules: [{ frequency: "hourly", interval: 1 }] }],
    ["a count of 100,001", { ...valid, rules: [daily({ count: 100_001 })] }],
    ["both count and until", { ...valid, rules: [daily({ count: 3, until: "2026-04-01" })] }],
    ["a timed start marked all day", { ...valid, allDay: true }],
    ["a date start not marked all day", { ...valid, dtstart: "2026-03-02" }],
    ["a start that is not a date", { ...valid, dtstart: "2026-02-30T09:00:00" }],
    ["a start with a fraction", { ...valid, dtstart: "2026-03-02T09:00:00.000" }],
    ["a start before the year 1000", { ...valid, dtstart: "0999-03-02T09:00:00" }],
    ["a start in the year 9999", { ...valid, dtstart: "9999-03-02T09:00:00" }],
    ["an unknown zone", { ...valid, timeZone: "Mars/Olympus" }],
    ["an offset of 24 hours", { ...valid, timeZone: "UTC+24" }],
    ["an offset of 60 minutes", { ...valid, timeZone: "UTC+05:60" }],
    ["month day 0", { ...valid, rules: [{ frequency: "monthly", interval: 1, byMonthDay: [0] }] }],
    [
      "month day 32",
      { ...valid, rules: [{ frequency: "monthly", interval: 1, byMonthDay: [32] }] },
    ],
    [
      "an empty month list",
      { ...valid, rules: [{ frequency: "yearly", interval: 1, byMonth: [] }] },
    ],
    [
      "a fractional month",
      { ...valid, rules: [{ frequency: "yearly", interval: 1, byMonth: [1.5] }] },
    ],
    [
      "a working-day filter on a weekly rule",
      { ...valid, rules: [{ frequency: "weekly", interval: 1, chinaDays: "workday" }] },
    ],
    ["an unknown day filter", { ...valid, rules: [daily({ chinaDays: "weekend" })] }],
    [
      "week numbers on a monthly rule",
      { ...valid, rules: [{ frequency: "monthly", interval: 1, byWeekNo: [1] }] },
    ],
    [
      "year days on a monthly rule",
      { ...valid, rules: [{ frequency: "monthly", interval: 1, byYearDay: [1] }] },
    ],
    [
      "month days on a weekly rule",
      { ...valid, rules: [{ frequency: "weekly", interval: 1, byMonthDay: [1] }] },
    ],
    [
      "week numbers with an ordinal weekday",
      {
        ...valid,
        rules: [
          {
            frequency: "yearly",
            interval: 1,
            byWeekNo: [20],
            byWeekday: [{ day: MO, ordinal: 1 }],
          },
        ],
      },
    ],
    [
      "a set position alone",
      { ...valid, rules: [{ frequency: "monthly", interval: 1, bySetPosition: [1] }] },
    ],
    [
      "an ordinal weekday on a weekly rule",
      {
        ...valid,
        rules: [{ frequency: "weekly", interval: 1, byWeekday: [{ day: MO, ordinal: 1 }] }],
      },
    ],
    [
      "an ordinal of 54",
      {
        ...valid,
        rules: [{ frequency: "yearly", interval: 1, byWeekday: [{ day: MO, ordinal: 54 }] }],
      },
    ],
    [
      "weekday 7",
      { ...valid, rules: [{ frequency: "weekly", interval: 1, byWeekday: [{ day: 7 }] }] },
    ],
    ["a week start of 7", { ...valid, rules: [daily({ weekStart: 7 })] }],
    ["an until date before the start", { ...valid, rules: [daily({ until: "2026-03-01" })] }],
    [
      "an until moment before the start",
      { ...valid, timeZone: "UTC+8", rules: [daily({ until: "2026-03-02T00:59:59Z" })] },
    ],
    ["an until without a zone", { ...valid, rules: [daily({ until: "2026-04-01T09:00:00" })] }],
    ["an until that is not a date", { ...valid, rules: [daily({ until: "2026-04-31" })] }],
    ["a clock anchor of another form", { ...valid, clockAnchor: "2026-03-02" }],
    [
      "a hint for an unknown field",
      {
        ...valid,
        clockHints: { title: { value: "2026-03-02T01:00:00.000Z", wall: "2026-03-02T09:00:00" } },
      },
    ],
    [
      "a hint that is not a moment",
      { ...valid, clockHints: { startTime: { value: "soon", wall: "2026-03-02T09:00:00" } } },
    ],
    [
      "a hint with a bad wall",
      { ...valid, clockHints: { startTime: { value: "2026-03-02T01:00:00.000Z", wall: "09:00" } } },
    ],
  ])("refuses %s", (_, value) => {
    expect(normalizeRecurrenceRule(value)).toBeNull();
  });

  it("accepts an until moment at the start in the rule's zone", () => {
    const atStart = {
      ...valid,
      timeZone: "UTC+8",
      rules: [daily({ until: "2026-03-02T01:00:00Z" })],
    };
    expect(normalizeRecurrenceRule(atStart)).not.toBeNull();
    const withOffset = {
      ...valid,
      timeZone: "UTC+8",
      rules: [daily({ until: "2026-03-02T09:00:00+08:00" })],
    };
    expect(normalizeRecurrenceRule(withOffset)).not.toBeNull();
  });
});

// RFC 5545, section 3.8.5.3: the examples that a rule set can express (no hourly or minutely
// rules, no EXDATE), all starting at 09:00 America/New_York, with their published dates.
const RFC_EXAMPLES: Array<{
  name: string;
  dtstart: string;
  rule: Record<string, unknown>;
  to: string;
  days: string[];
}> = [
  {
    name: "daily for 10 occurrences",
    dtstart: "1997-09-02",
    rule: { frequency: "daily", count: 10 },
    to: "1997-12-31",
    days: [
      "1997-09-02",
      "1997-09-03",
      "1997-09-04",
      "1997-09-05",
      "1997-09-06",
      "1997-09-07",
      "1997-09-08",
      "1997-09-09",
      "1997-09-10",
      "1997-09-11",
    ],
  },
  {
    name: "daily until 24 December 1997",
    dtstart: "1997-09-02",
    rule: { frequency: "daily", until: "1997-12-24T00:00:00Z" },
    to: "1998-01-31",
    days: dayRange("1997-09-02", "1997-12-23"),
  },
  {
    name: "every other day",
    dtstart: "1997-09-02",
    rule: { frequency: "daily", interval: 2 },
    to: "1997-11-05",
    days: [
      ...dayRange("1997-09-02", "1997-09-30", 2),
      ...dayRange("1997-10-02", "1997-10-30", 2),
      "1997-11-01",
      "1997-11-03",
      "1997-11-05",
    ],
  },
  {
    name: "every 10 days, 5 occurrences",
    dtstart: "1997-09-02",
    rule: { frequency: "daily", interval: 10, count: 5 },
    to: "1997-12-31",
    days: ["1997-09-02", "1997-09-12", "1997-09-22", "1997-10-02", "1997-10-12"],
  },
  {
    name: "every day in January, for 3 years (yearly)",
    dtstart: "1998-01-01",
    rule: {
      frequency: "yearly",
      until: "2000-01-31T14:00:00Z",
      byMonth: [1],
      byWeekday: [SU, MO, TU, WE, TH, FR, SA].map((day) => ({ day })),
    },
    to: "2001-12-31",
    days: [
      ...dayRange("1998-01-01", "1998-01-31"),
      ...dayRange("1999-01-01", "1999-01-31"),
      ...dayRange("2000-01-01", "2000-01-31"),
    ],
  },
  {
    name: "every day in January, for 3 years (daily)",
    dtstart: "1998-01-01",
    rule: { frequency: "daily", until: "2000-01-31T14:00:00Z", byMonth: [1] },
    to: "2001-12-31",
    days: [
      ...dayRange("1998-01-01", "1998-01-31"),
      ...dayRange("1999-01-01", "1999-01-31"),
      ...dayRange("2000-01-01", "2000-01-31"),
    ],
  },
  {
    name: "weekly for 10 occurrences",
    dtstart: "1997-09-02",
    rule: { frequency: "weekly", count: 10 },
    to: "1997-12-31",
    days: [
      "1997-09-02",
      "1997-09-09",
      "1997-09-16",
      "1997-09-23",
      "1997-09-30",
      "1997-10-07",
      "1997-10-14",
      "1997-10-21",
      "1997-10-28",
      "1997-11-04",
    ],
  },
  {
    name: "weekly until 24 December 1997",
    dtstart: "1997-09-02",
    rule: { frequency: "weekly", until: "1997-12-24T00:00:00Z" },
    to: "1998-01-31",
    days: dayRange("1997-09-02", "1997-12-23", 7),
  },
  {
    name: "every other week, week starting on Sunday",
    dtstart: "1997-09-02",
    rule: { frequency: "weekly", interval: 2, weekStart: SU },
    to: "1998-02-17",
    days: [
      "1997-09-02",
      "1997-09-16",
      "1997-09-30",
      "1997-10-14",
      "1997-10-28",
      "1997-11-11",
      "1997-11-25",
      "1997-12-09",
      "1997-12-23",
      "1998-01-06",
      "1998-01-20",
      "1998-02-03",
      "1998-02-17",
    ],
  },
  {
    name: "weekly on Tuesday and Thursday for five weeks (until)",
    dtstart: "1997-09-02",
    rule: {
      frequency: "weekly",
      until: "1997-10-07T00:00:00Z",
      weekStart: SU,
      byWeekday: [{ day: TU }, { day: TH }],
    },
    to: "1997-12-31",
    days: [
      "1997-09-02",
      "1997-09-04",
      "1997-09-09",
      "1997-09-11",
      "1997-09-16",
      "1997-09-18",
      "1997-09-23",
      "1997-09-25",
      "1997-09-30",
      "1997-10-02",
    ],
  },
  {
    name: "weekly on Tuesday and Thursday for five weeks (count)",
    dtstart: "1997-09-02",
    rule: { frequency: "weekly", count: 10, weekStart: SU, byWeekday: [{ day: TU }, { day: TH }] },
    to: "1997-12-31",
    days: [
      "1997-09-02",
      "1997-09-04",
      "1997-09-09",
      "1997-09-11",
      "1997-09-16",
      "1997-09-18",
      "1997-09-23",
      "1997-09-25",
      "1997-09-30",
      "1997-10-02",
    ],
  },
  {
    name: "every other week on Monday, Wednesday and Friday until 24 December 1997",
    dtstart: "1997-09-01",
    rule: {
      frequency: "weekly",
      interval: 2,
      until: "1997-12-24T00:00:00Z",
      weekStart: SU,
      byWeekday: [{ day: MO }, { day: WE }, { day: FR }],
    },
    to: "1998-01-31",
    days: [
      "1997-09-01",
      "1997-09-03",
      "1997-09-05",
      "1997-09-15",
      "1997-09-17",
      "1997-09-19",
      "1997-09-29",
      "1997-10-01",
      "1997-10-03",
      "1997-10-13",
      "1997-10-15",
      "1997-10-17",
      "1997-10-27",
      "1997-10-29",
      "1997-10-31",
      "1997-11-10",
      "1997-11-12",
      "1997-11-14",
      "1997-11-24",
      "1997-11-26",
      "1997-11-28",
      "1997-12-08",
      "1997-12-10",
      "1997-12-12",
      "1997-12-22",
    ],
  },
  {
    name: "every other week on Tuesday and Thursday, for 8 occurrences",
    dtstart: "1997-09-02",
    rule: {
      frequency: "weekly",
      interval: 2,
      count: 8,
      weekStart: SU,
      byWeekday: [{ day: TU }, { day: TH }],
    },
    to: "1997-12-31",
    days: [
      "1997-09-02",
      "1997-09-04",
      "1997-09-16",
      "1997-09-18",
      "1997-09-30",
      "1997-10-02",
      "1997-10-14",
      "1997-10-16",
    ],
  },
  {
    name: "monthly on the first Friday for 10 occurrences",
    dtstart: "1997-09-05",
    rule: { frequency: "monthly", count: 10, byWeekday: [{ day: FR, ordinal: 1 }] },
    to: "1998-12-31",
    days: [
      "1997-09-05",
      "1997-10-03",
      "1997-11-07",
      "1997-12-05",
      "1998-01-02",
      "1998-02-06",
      "1998-03-06",
      "1998-04-03",
      "1998-05-01",
      "1998-06-05",
    ],
  },
  {
    name: "monthly on the first Friday until 24 December 1997",
    dtstart: "1997-09-05",
    rule: {
      frequency: "monthly",
      until: "1997-12-24T00:00:00Z",
      byWeekday: [{ day: FR, ordinal: 1 }],
    },
    to: "1998-12-31",
    days: ["1997-09-05", "1997-10-03", "1997-11-07", "1997-12-05"],
  },
  {
    name: "every other month on the first and last Sunday for 10 occurrences",
    dtstart: "1997-09-07",
    rule: {
      frequency: "monthly",
      interval: 2,
      count: 10,
      byWeekday: [
        { day: SU, ordinal: 1 },
        { day: SU, ordinal: -1 },
      ],
    },
    to: "1998-12-31",
    days: [
      "1997-09-07",
      "1997-09-28",
      "1997-11-02",
      "1997-11-30",
      "1998-01-04",
      "1998-01-25",
      "1998-03-01",
      "1998-03-29",
      "1998-05-03",
      "1998-05-31",
    ],
  },
  {
    name: "monthly on the second-to-last Monday for 6 months",
    dtstart: "1997-09-22",
    rule: { frequency: "monthly", count: 6, byWeekday: [{ day: MO, ordinal: -2 }] },
    to: "1998-12-31",
    days: ["1997-09-22", "1997-10-20", "1997-11-17", "1997-12-22", "1998-01-19", "1998-02-16"],
  },
  {
    name: "monthly on the third-to-the-last day",
    dtstart: "1997-09-28",
    rule: { frequency: "monthly", byMonthDay: [-3] },
    to: "1998-02-28",
    days: ["1997-09-28", "1997-10-29", "1997-11-28", "1997-12-29", "1998-01-29", "1998-02-26"],
  },
  {
    name: "monthly on the 2nd and 15th for 10 occurrences",
    dtstart: "1997-09-02",
    rule: { frequency: "monthly", count: 10, byMonthDay: [2, 15] },
    to: "1998-12-31",
    days: [
      "1997-09-02",
      "1997-09-15",
      "1997-10-02",
      "1997-10-15",
      "1997-11-02",
      "1997-11-15",
      "1997-12-02",
      "1997-12-15",
      "1998-01-02",
      "1998-01-15",
    ],
  },
  {
    name: "monthly on the first and last day for 10 occurrences",
    dtstart: "1997-09-30",
    rule: { frequency: "monthly", count: 10, byMonthDay: [1, -1] },
    to: "1998-12-31",
    days: [
      "1997-09-30",
      "1997-10-01",
      "1997-10-31",
      "1997-11-01",
      "1997-11-30",
      "1997-12-01",
      "1997-12-31",
      "1998-01-01",
      "1998-01-31",
      "1998-02-01",
    ],
  },
  {
    name: "every 18 months on the 10th to 15th for 10 occurrences",
    dtstart: "1997-09-10",
    rule: { frequency: "monthly", interval: 18, count: 10, byMonthDay: [10, 11, 12, 13, 14, 15] },
    to: "2000-12-31",
    days: [
      "1997-09-10",
      "1997-09-11",
      "1997-09-12",
      "1997-09-13",
      "1997-09-14",
      "1997-09-15",
      "1999-03-10",
      "1999-03-11",
      "1999-03-12",
      "1999-03-13",
    ],
  },
  {
    name: "every Tuesday, every other month",
    dtstart: "1997-09-02",
    rule: { frequency: "monthly", interval: 2, byWeekday: [{ day: TU }] },
    to: "1998-03-31",
    days: [
      "1997-09-02",
      "1997-09-09",
      "1997-09-16",
      "1997-09-23",
      "1997-09-30",
      "1997-11-04",
      "1997-11-11",
      "1997-11-18",
      "1997-11-25",
      "1998-01-06",
      "1998-01-13",
      "1998-01-20",
      "1998-01-27",
      "1998-03-03",
      "1998-03-10",
      "1998-03-17",
      "1998-03-24",
      "1998-03-31",
    ],
  },
  {
    name: "yearly in June and July for 10 occurrences",
    dtstart: "1997-06-10",
    rule: { frequency: "yearly", count: 10, byMonth: [6, 7] },
    to: "2005-12-31",
    days: [
      "1997-06-10",
      "1997-07-10",
      "1998-06-10",
      "1998-07-10",
      "1999-06-10",
      "1999-07-10",
      "2000-06-10",
      "2000-07-10",
      "2001-06-10",
      "2001-07-10",
    ],
  },
  {
    name: "every other year on January, February and March for 10 occurrences",
    dtstart: "1997-03-10",
    rule: { frequency: "yearly", interval: 2, count: 10, byMonth: [1, 2, 3] },
    to: "2005-12-31",
    days: [
      "1997-03-10",
      "1999-01-10",
      "1999-02-10",
      "1999-03-10",
      "2001-01-10",
      "2001-02-10",
      "2001-03-10",
      "2003-01-10",
      "2003-02-10",
      "2003-03-10",
    ],
  },
  {
    name: "every third year on the 1st, 100th and 200th day for 10 occurrences",
    dtstart: "1997-01-01",
    rule: { frequency: "yearly", interval: 3, count: 10, byYearDay: [1, 100, 200] },
    to: "2008-12-31",
    days: [
      "1997-01-01",
      "1997-04-10",
      "1997-07-19",
      "2000-01-01",
      "2000-04-09",
      "2000-07-18",
      "2003-01-01",
      "2003-04-10",
      "2003-07-19",
      "2006-01-01",
    ],
  },
  {
    name: "every 20th Monday of the year",
    dtstart: "1997-05-19",
    rule: { frequency: "yearly", byWeekday: [{ day: MO, ordinal: 20 }] },
    to: "1999-12-31",
    days: ["1997-05-19", "1998-05-18", "1999-05-17"],
  },
  {
    name: "Monday of week number 20",
    dtstart: "1997-05-12",
    rule: { frequency: "yearly", byWeekNo: [20], byWeekday: [{ day: MO }] },
    to: "1999-12-31",
    days: ["1997-05-12", "1998-05-11", "1999-05-17"],
  },
  {
    name: "every Thursday in March",
    dtstart: "1997-03-13",
    rule: { frequency: "yearly", byMonth: [3], byWeekday: [{ day: TH }] },
    to: "1999-12-31",
    days: [
      "1997-03-13",
      "1997-03-20",
      "1997-03-27",
      "1998-03-05",
      "1998-03-12",
      "1998-03-19",
      "1998-03-26",
      "1999-03-04",
      "1999-03-11",
      "1999-03-18",
      "1999-03-25",
    ],
  },
  {
    name: "every Thursday, but only during June, July and August",
    dtstart: "1997-06-05",
    rule: { frequency: "yearly", byWeekday: [{ day: TH }], byMonth: [6, 7, 8] },
    to: "1999-12-31",
    days: [
      "1997-06-05",
      "1997-06-12",
      "1997-06-19",
      "1997-06-26",
      "1997-07-03",
      "1997-07-10",
      "1997-07-17",
      "1997-07-24",
      "1997-07-31",
      "1997-08-07",
      "1997-08-14",
      "1997-08-21",
      "1997-08-28",
      "1998-06-04",
      "1998-06-11",
      "1998-06-18",
      "1998-06-25",
      "1998-07-02",
      "1998-07-09",
      "1998-07-16",
      "1998-07-23",
      "1998-07-30",
      "1998-08-06",
      "1998-08-13",
      "1998-08-20",
      "1998-08-27",
      "1999-06-03",
      "1999-06-10",
      "1999-06-17",
      "1999-06-24",
      "1999-07-01",
      "1999-07-08",
      "1999-07-15",
      "1999-07-22",
      "1999-07-29",
      "1999-08-05",
      "1999-08-12",
      "1999-08-19",
      "1999-08-26",
    ],
  },
  {
    // The published example also excludes its start with EXDATE; a start that does not match
    // the rule is never an occurrence here.
    name: "every Friday the 13th",
    dtstart: "1997-09-02",
    rule: { frequency: "monthly", byWeekday: [{ day: FR }], byMonthDay: [13] },
    to: "2000-12-31",
    days: ["1998-02-13", "1998-03-13", "1998-11-13", "1999-08-13", "2000-10-13"],
  },
  {
    name: "the first Saturday that follows the first Sunday of the month",
    dtstart: "1997-09-13",
    rule: { frequency: "monthly", byWeekday: [{ day: SA }], byMonthDay: [7, 8, 9, 10, 11, 12, 13] },
    to: "1998-06-30",
    days: [
      "1997-09-13",
      "1997-10-11",
      "1997-11-08",
      "1997-12-13",
      "1998-01-10",
      "1998-02-07",
      "1998-03-07",
      "1998-04-11",
      "1998-05-09",
      "1998-06-13",
    ],
  },
  {
    name: "every 4 years, the first Tuesday after a Monday in November",
    dtstart: "1996-11-05",
    rule: {
      frequency: "yearly",
      interval: 4,
      byMonth: [11],
      byWeekday: [{ day: TU }],
      byMonthDay: [2, 3, 4, 5, 6, 7, 8],
    },
    to: "2004-12-31",
    days: ["1996-11-05", "2000-11-07", "2004-11-02"],
  },
  {
    name: "the third Tuesday, Wednesday or Thursday of the month, for 3 months",
    dtstart: "1997-09-04",
    rule: {
      frequency: "monthly",
      count: 3,
      byWeekday: [{ day: TU }, { day: WE }, { day: TH }],
      bySetPosition: [3],
    },
    to: "1998-12-31",
    days: ["1997-09-04", "1997-10-07", "1997-11-06"],
  },
  {
    name: "the second-to-last weekday of the month",
    dtstart: "1997-09-29",
    rule: {
      frequency: "monthly",
      byWeekday: [MO, TU, WE, TH, FR].map((day) => ({ day })),
      bySetPosition: [-2],
    },
    to: "1998-03-31",
    days: [
      "1997-09-29",
      "1997-10-30",
      "1997-11-27",
      "1997-12-30",
      "1998-01-29",
      "1998-02-26",
      "1998-03-30",
    ],
  },
  {
    name: "every other week on Tuesday and Sunday, week starting on Monday",
    dtstart: "1997-08-05",
    rule: {
      frequency: "weekly",
      interval: 2,
      count: 4,
      byWeekday: [{ day: TU }, { day: SU }],
      weekStart: MO,
    },
    to: "1997-12-31",
    days: ["1997-08-05", "1997-08-10", "1997-08-19", "1997-08-24"],
  },
  {
    name: "every other week on Tuesday and Sunday, week starting on Sunday",
    dtstart: "1997-08-05",
    rule: {
      frequency: "weekly",
      interval: 2,
      count: 4,
      byWeekday: [{ day: TU }, { day: SU }],
      weekStart: SU,
    },
    to: "1997-12-31",
    days: ["1997-08-05", "1997-08-17", "1997-08-19", "1997-08-31"],
  },
  {
    name: "the 15th and 30th for 5 occurrences, skipping 30 February",
    dtstart: "2007-01-15",
    rule: { frequency: "monthly", count: 5, byMonthDay: [15, 30] },
    to: "2007-12-31",
    days: ["2007-01-15", "2007-01-30", "2007-02-15", "2007-03-15", "2007-03-30"],
  },
];

function dayRange(first: string, last: string, step = 1): string[] {
  const days: string[] = [];
  for (
    let day = Date.parse(`${first}T00:00:00Z`);
    day <= Date.parse(`${last}T00:00:00Z`);
    day += step * 86_400_000
  ) {
    days.push(new Date(day).toISOString().slice(0, 10));
  }
  return days;
}

describe("RFC 5545 examples", () => {
  it.each(RFC_EXAMPLES)("$name", ({ dtstart, rule, to, days }) => {
    const rules = ruleSet({
      dtstart: `${dtstart}T09:00:00`,
      timeZone: "America/New_York",
      rules: [{ interval: 1, ...rule }],
    });
    expect(occurrenceDays(rules, dtstart.slice(0, 4) + "-01-01", to)).toEqual(days);
  });
});

describe("daylight-saving days", () => {
  const berlin = () =>
    ruleSet({ dtstart: "2026-03-01T02:30:00", timeZone: "Europe/Berlin", rules: [daily()] });

  it("drops a daily 02:30 on the day Berlin's clocks jump from 02:00 to 03:00", () => {
    expect(occurrenceDays(berlin(), "2026-03-27", "2026-03-31")).toEqual([
      "2026-03-27",
      "2026-03-28",
      "2026-03-30",
      "2026-03-31",
    ]);
    expect(ruleOccursOn(berlin(), "2026-03-29")).toBe(false);
    expect(nextOccurrenceDay(berlin(), "2026-03-29")).toBe("2026-03-30");
  });

  it("keeps the daily 02:30 on the day the hour repeats, at the earlier of its two moments", () => {
    expect(occurrenceDays(berlin(), "2026-10-24", "2026-10-26")).toEqual([
      "2026-10-24",
      "2026-10-25",
      "2026-10-26",
    ]);
    const wall = parseWallTime("2026-10-25T02:30:00")!;
    expect(instantOfWallTime(wall, "Europe/Berlin")?.toISOString()).toBe(
      "2026-10-25T00:30:00.000Z",
    );
  });

  it("does not count a dropped wall time towards a count", () => {
    const counted = ruleSet({
      dtstart: "2026-03-27T02:30:00",
      timeZone: "Europe/Berlin",
      rules: [daily({ count: 3 })],
    });
    expect(occurrenceDays(counted, "2026-03-01", "2026-04-30")).toEqual([
      "2026-03-27",
      "2026-03-28",
      "2026-03-30",
    ]);
  });

  it("drops a gap in the device's zone when the rule set has none", () => {
    const local = ruleSet({ dtstart: "2026-03-01T02:30:00", rules: [daily()] });
    const existsLocally = (day: number, month: number) =>
      new Date(2026, month - 1, day, 2, 30).getHours() === 2;
    const days = occurrenceDays(local, "2026-03-08", "2026-03-08");
    expect(days).toEqual(existsLocally(8, 3) ? ["2026-03-08"] : []);
    expect(occurrenceDays(local, "2026-03-29", "2026-03-29")).toEqual(["2026-03-29"]);
  });
});

describe("working-day filter with a count", () => {
  // 26 September 2025 is the Friday before the National Day holiday (1 to 8 October), with the
  // make-up workdays Sunday 28 September and Saturday 11 October.
  const counted = () =>
    ruleSet({
      dtstart: "2025-09-26",
      allDay: true,
      rules: [daily({ count: 10, chinaDays: "workday" })],
    });
  const expected = [
    "2025-09-26",
    "2025-09-28",
    "2025-09-29",
    "2025-09-30",
    "2025-10-09",
    "2025-10-10",
    "2025-10-11",
    "2025-10-13",
    "2025-10-14",
    "2025-10-15",
  ];

  it("yields ten working days, skipping weekends and the holiday", () => {
    expect(occurrenceDays(counted(), "2025-09-01", "2025-12-31")).toEqual(expected);
  });

  it("gives the same days however the range is split and in whatever order it is asked", () => {
    const weeks = dayRange("2025-09-01", "2025-12-31", 7);
    const forward = counted();
    const inWeeks = weeks.flatMap((first) => occurrenceDays(forward, first, shift(first, 6)));
    expect(inWeeks).toEqual(expected);

    const backward = counted();
    const inReverse = [...weeks]
      .reverse()
      .flatMap((first) => occurrenceDays(backward, first, shift(first, 6)));
    expect(inReverse.sort()).toEqual(expected);

    const byDay = counted();
    const stepped: string[] = [];
    for (
      let day = nextOccurrenceDay(byDay, "2025-09-01");
      day;
      day = nextOccurrenceDay(byDay, shift(day, 1))
    ) {
      stepped.push(day);
    }
    expect(stepped).toEqual(expected);
    expect(occurrenceDays(byDay, "2025-09-01", "2025-12-31")).toEqual(expected);
  });

  it("finds the first holiday of a daily holiday rule, and nothing in a year without holiday data", () => {
    const holidays = ruleSet({
      dtstart: "2025-01-01",
      allDay: true,
      rules: [daily({ chinaDays: "holiday" })],
    });
    expect(nextOccurrenceDay(holidays, "2026-07-01")).toBe("2026-09-25");
    expect(nextOccurrenceDay(holidays, "2027-01-01")).toBeNull();
  });
});

function shift(day: string, days: number): string {
  return new Date(Date.parse(`${day}T00:00:00Z`) + days * 86_400_000).toISOString().slice(0, 10);
}

describe("counted series asked one day at a time", () => {
  // The today list asks for one day: a count must end the series there exactly as it does in
  // a longer window, on days the rule's own days miss as well as on those they hold.
  it.each([
    [
      "daily over a spring gap",
      { dtstart: "2026-03-27T02:30:00", timeZone: "Europe/Berlin", rules: [daily({ count: 5 })] },
    ],
    [
      "weekly on two days",
      {
        dtstart: "2026-03-02T09:00:00",
        rules: [
          { frequency: "weekly", interval: 1, count: 5, byWeekday: [{ day: MO }, { day: TH }] },
        ],
      },
    ],
    [
      "monthly on the last day",
      {
        dtstart: "2026-01-31",
        allDay: true,
        rules: [{ frequency: "monthly", interval: 1, count: 3, byMonthDay: [-1] }],
      },
    ],
    [
      "working days",
      { dtstart: "2025-09-26", allDay: true, rules: [daily({ count: 6, chinaDays: "workday" })] },
    ],
    [
      "mixed weekdays",
      {
        dtstart: "2026-03-01T08:00:00",
        rules: [
          {
            frequency: "monthly",
            interval: 1,
            count: 4,
            byWeekday: [{ day: FR, ordinal: 1 }, { day: MO }],
          },
        ],
      },
    ],
  ])("%s", (_, value) => {
    const whole = occurrenceDays(ruleSet(value), "2025-09-01", "2026-06-30");
    const single = ruleSet(value);
    const days = dayRange("2025-09-01", "2026-06-30").filter(
      (day) => occurrenceDays(single, day, day).length > 0,
    );
    expect(whole.length).toBeGreaterThan(2);
    expect(days).toEqual(whole);
  });
});

describe("long searches", () => {
  it("stops a holiday rule's count at the end of the holiday table", () => {
    const holidays = ruleSet({
      dtstart: "2025-01-01",
      allDay: true,
      rules: [daily({ count: 100, chinaDays: "holiday" })],
    });
    // 2025 and 2026 have 28 and 33 days off, fewer than the count.
    expect(occurrenceDays(holidays, "2025-01-01", "2026-12-31")).toHaveLength(61);
    expect(nextOccurrenceDay(holidays, "2027-01-01")).toBeNull();
    expect(occurrenceDays(holidays, "2030-01-01", "2030-12-31")).toEqual([]);
  });

  it("counts a daily rule across more days than the expander walks in one query", () => {
    const counted = ruleSet({
      dtstart: "1990-01-01",
      allDay: true,
      rules: [daily({ count: 30_000 })],
    });
    const last = shift("1990-01-01", 29_999);
    expect(occurrenceDays(counted, "2072-01-01", "2072-12-31")).toEqual(
      dayRange("2072-01-01", last),
    );
  });

  it("finds a rare day decades ahead", () => {
    const leapMondays = ruleSet({
      dtstart: "2016-02-29",
      allDay: true,
      rules: [daily({ byMonth: [2], byMonthDay: [29], byWeekday: [{ day: MO }] })],
    });
    let expected = "2016-03-01";
    while (!(expected.endsWith("-02-29") && new Date(`${expected}T12:00:00Z`).getUTCDay() === MO)) {
      expected = shift(expected, 1);
    }
    expect(nextOccurrenceDay(leapMondays, "2016-03-01")).toBe(expected);
  });
});

describe("mixed ordinal and plain weekdays", () => {
  it("gives the first Monday and every Friday of each month", () => {
    const rules = ruleSet({
      dtstart: "2026-03-01T18:00:00",
      timeZone: "Asia/Taipei",
      rules: [
        { frequency: "monthly", interval: 1, byWeekday: [{ day: MO, ordinal: 1 }, { day: FR }] },
      ],
    });
    expect(occurrenceDays(rules, "2026-03-01", "2026-04-30")).toEqual([
      "2026-03-02",
      "2026-03-06",
      "2026-03-13",
      "2026-03-20",
      "2026-03-27",
      "2026-04-03",
      "2026-04-06",
      "2026-04-10",
      "2026-04-17",
      "2026-04-24",
    ]);
    expect(nextOccurrenceDay(rules, "2026-04-25")).toBe("2026-05-01");
  });

  it("keeps the interval, the count, set positions and the start", () => {
    const rules = ruleSet({
      dtstart: "2026-01-10",
      allDay: true,
      rules: [
        {
          frequency: "monthly",
          interval: 2,
          count: 4,
          byWeekday: [{ day: SU, ordinal: -1 }, { day: SA }],
          bySetPosition: [1, -1],
        },
      ],
    });
    // January: Saturday 3 is before the start; the set is Sat 3, 10, 17, 24, 31 and Sun 25.
    // March: Sat 7 .. Sat 28 and the last Sunday 29; May: Sat 2 .. Sat 30 and Sunday 31.
    expect(occurrenceDays(rules, "2026-01-01", "2026-12-31")).toEqual([
      "2026-01-31",
      "2026-03-07",
      "2026-03-29",
      "2026-05-02",
    ]);
  });

  it("counts ordinals in the year for a yearly rule without months", () => {
    const rules = ruleSet({
      dtstart: "2026-01-01",
      allDay: true,
      rules: [
        {
          frequency: "yearly",
          interval: 1,
          byWeekday: [{ day: MO, ordinal: -1 }, { day: TH }],
          byYearDay: [1, 2, 3, 4, 5, 6, 7, 8, 359, 360, 361, 362, 363, 364, 365],
        },
      ],
    });
    // The year's first eight and last seven days: Thursdays 1 and 8 January and 31 December,
    // and the last Monday of the year, 28 December.
    expect(occurrenceDays(rules, "2026-01-01", "2026-12-31")).toEqual([
      "2026-01-01",
      "2026-01-08",
      "2026-12-28",
      "2026-12-31",
    ]);
  });
});

describe("yearly rules that combine BY-parts", () => {
  const yearly = (extra: Record<string, unknown>) => ({
    frequency: "yearly",
    interval: 1,
    ...extra,
  });

  it.each<[string, string, Record<string, unknown>, string, string, string[]]>([
    [
      "day 75 only when it is a Saturday",
      "2026-03-01",
      yearly({ byYearDay: [75], byWeekday: [{ day: SA }] }),
      "2026-01-01",
      "2036-12-31",
      ["2030-03-16", "2036-03-15"],
    ],
    [
      "week 1 only on the 1st to the 3rd",
      "2026-01-01",
      yearly({ byWeekNo: [1], byMonthDay: [1, 2, 3] }),
      "2026-01-01",
      "2029-12-31",
      [
        "2026-01-01",
        "2026-01-02",
        "2026-01-03",
        "2028-01-03",
        "2029-01-01",
        "2029-01-02",
        "2029-01-03",
      ],
    ],
    [
      "the 10th Monday only on the 5th to the 7th",
      "2026-01-01",
      yearly({ byWeekday: [{ day: MO, ordinal: 10 }], byMonthDay: [5, 6, 7] }),
      "2026-01-01",
      "2030-12-31",
      ["2028-03-06", "2029-03-05"],
    ],
    [
      "Saturday of week 53 asked from New Year's Day",
      "2026-12-01",
      yearly({ byWeekNo: [53], byWeekday: [{ day: SA }] }),
      "2027-01-01",
      "2027-01-31",
      ["2027-01-02"],
    ],
    [
      "Saturday of week 53 after a year of 52 weeks",
      "2026-12-01",
      yearly({ byWeekNo: [53], byWeekday: [{ day: SA }] }),
      "2038-06-01",
      "2044-12-31",
      ["2044-01-02"],
    ],
    [
      "the 53rd Thursday",
      "2026-01-01",
      yearly({ byWeekday: [{ day: TH, ordinal: 53 }] }),
      "2026-01-01",
      "2037-12-31",
      ["2026-12-31", "2032-12-30", "2037-12-31"],
    ],
    [
      "the 53rd Monday from the end",
      "2026-01-01",
      yearly({ byWeekday: [{ day: MO, ordinal: -53 }] }),
      "2026-01-01",
      "2040-12-31",
      ["2029-01-01", "2035-01-01", "2040-01-02"],
    ],
    [
      "the 53rd Saturday",
      "2026-01-01",
      yearly({ byWeekday: [{ day: SA, ordinal: 53 }] }),
      "2026-01-01",
      "2039-12-31",
      ["2028-12-30", "2033-12-31", "2039-12-31"],
    ],
  ])("%s", (_, dtstart, rule, from, to, days) => {
    const rules = ruleSet({ dtstart, allDay: true, rules: [rule] });
    expect(occurrenceDays(rules, from, to)).toEqual(days);
    const fresh = ruleSet({ dtstart, allDay: true, rules: [rule] });
    expect(nextOccurrenceDay(fresh, from)).toBe(days[0]);
    for (const day of days) expect(ruleOccursOn(fresh, day)).toBe(true);
  });
});

describe("impossible rules", () => {
  beforeEach(() => {
    expander.calls = 0;
  });

  it.each<[string, Record<string, unknown>]>([
    ["30 February", { frequency: "yearly", interval: 1, byMonth: [2], byMonthDay: [30] }],
    [
      "31 April and June",
      { frequency: "monthly", interval: 1, byMonth: [4, 6], byMonthDay: [-31, 31] },
    ],
    [
      "the third of two weekdays",
      {
        frequency: "weekly",
        interval: 1,
        byWeekday: [{ day: MO }, { day: WE }],
        bySetPosition: [3, -3],
      },
    ],
    [
      "the second day of a daily set",
      { frequency: "daily", interval: 1, byMonth: [1], bySetPosition: [2] },
    ],
    [
      "the second of one ordinal weekday",
      {
        frequency: "monthly",
        interval: 1,
        byWeekday: [{ day: MO, ordinal: 1 }],
        bySetPosition: [2],
      },
    ],
    [
      "the 32nd of a month",
      { frequency: "monthly", interval: 1, byMonthDay: [1, 2], bySetPosition: [32] },
    ],
  ])("%s yields nothing without asking the expander", (_, rule) => {
    const rules = ruleSet({ dtstart: "2026-01-01", allDay: true, rules: [rule] });
    expect(occurrenceDays(rules, "2026-01-01", "2040-12-31")).toEqual([]);
    expect(nextOccurrenceDay(rules, "2026-01-01")).toBeNull();
    expect(expander.calls).toBe(0);
  });

  it.each<[string, Record<string, unknown>]>([
    ["February in week 30", { frequency: "yearly", interval: 1, byMonth: [2], byWeekNo: [30] }],
    ["day 366 in January", { frequency: "yearly", interval: 1, byYearDay: [366], byMonth: [1] }],
    [
      "31 January on the first Monday",
      {
        frequency: "yearly",
        interval: 1,
        byMonth: [1],
        byMonthDay: [31],
        byWeekday: [{ day: MO, ordinal: 1 }],
      },
    ],
    [
      "the 31st on the first Monday",
      { frequency: "monthly", interval: 1, byMonthDay: [31], byWeekday: [{ day: MO, ordinal: 1 }] },
    ],
    ["Tuesdays every seven days from a Monday", daily({ interval: 7, byWeekday: [{ day: TU }] })],
  ])("%s finds nothing next, once", (_, rule) => {
    const rules = ruleSet({
      dtstart: "2026-03-02T09:00:00",
      timeZone: "Europe/Berlin",
      rules: [rule],
    });
    expect(nextOccurrenceDay(rules, "2026-03-02")).toBeNull();
    expect(ruleOccursOn(rules, "2026-03-02")).toBe(false);
    expander.calls = 0;
    expect(nextOccurrenceDay(rules, "2026-03-02")).toBeNull();
    expect(nextOccurrenceDay(rules, "2027-06-01")).toBeNull();
    expect(expander.calls).toBe(0);
  });

  it("searches again from an earlier day than the one that found nothing", () => {
    const rules = ruleSet({
      dtstart: "2026-01-01",
      allDay: true,
      rules: [
        {
          frequency: "yearly",
          interval: 1,
          byWeekday: [{ day: TH, ordinal: 53 }],
          until: "2026-12-31",
        },
      ],
    });
    expect(nextOccurrenceDay(rules, "2027-01-01")).toBeNull();
    expect(nextOccurrenceDay(rules, "2026-01-01")).toBe("2026-12-31");
  });

  it.each<[string, Record<string, unknown>, string]>([
    [
      "29 February",
      { frequency: "yearly", interval: 1, byMonth: [2], byMonthDay: [29] },
      "2028-02-29",
    ],
    ["the 31st", { frequency: "monthly", interval: 1, byMonthDay: [31] }, "2026-03-31"],
    [
      "the second of two weekdays",
      {
        frequency: "weekly",
        interval: 1,
        byWeekday: [{ day: MO }, { day: WE }],
        bySetPosition: [2],
      },
      "2026-03-04",
    ],
  ])("%s still occurs", (_, rule, next) => {
    const rules = ruleSet({ dtstart: "2026-03-01", allDay: true, rules: [rule] });
    expect(nextOccurrenceDay(rules, "2026-03-01")).toBe(next);
  });

  it("skips months without the 31st", () => {
    const rules = ruleSet({
      dtstart: "2026-01-31",
      allDay: true,
      rules: [{ frequency: "monthly", interval: 1 }],
    });
    expect(occurrenceDays(rules, "2026-01-01", "2026-08-31")).toEqual([
      "2026-01-31",
      "2026-03-31",
      "2026-05-31",
      "2026-07-31",
      "2026-08-31",
    ]);
  });
});

describe("zones and ends", () => {
  it("gives the days of a rule in Asia/Shanghai by Shanghai wall dates", () => {
    const rules = ruleSet({
      dtstart: "2026-03-02T00:30:00",
      timeZone: "Asia/Shanghai",
      rules: [{ frequency: "weekly", interval: 1 }],
    });
    expect(occurrenceDays(rules, "2026-03-01", "2026-03-16")).toEqual([
      "2026-03-02",
      "2026-03-09",
      "2026-03-16",
    ]);
    // 16:30 UTC on Sunday 8 March is 00:30 on Monday 9 March in Shanghai.
    expect(ruleDayKey(new Date("2026-03-08T16:30:00Z"), rules)).toBe("2026-03-09");
  });

  it("reads the day of an all-day rule set in the device's zone", () => {
    const rules = ruleSet({
      dtstart: "2026-03-02",
      allDay: true,
      timeZone: "Asia/Shanghai",
      rules: [daily()],
    });
    const moment = new Date(2026, 2, 8, 23, 30);
    expect(ruleDayKey(moment, rules)).toBe("2026-03-08");
  });

  it("ends with an until date inclusive and before a later until moment", () => {
    const byDate = ruleSet({
      dtstart: "2026-03-01T09:00:00",
      timeZone: "Europe/Berlin",
      rules: [daily({ until: "2026-03-10" })],
    });
    expect(occurrenceDays(byDate, "2026-03-08", "2026-03-31")).toEqual([
      "2026-03-08",
      "2026-03-09",
      "2026-03-10",
    ]);
    // 09:00 in Berlin on 10 March is 08:00Z.
    const atMoment = ruleSet({
      dtstart: "2026-03-01T09:00:00",
      timeZone: "Europe/Berlin",
      rules: [daily({ until: "2026-03-10T08:00:00Z" })],
    });
    expect(occurrenceDays(atMoment, "2026-03-08", "2026-03-31")).toEqual([
      "2026-03-08",
      "2026-03-09",
      "2026-03-10",
    ]);
    const justBefore = ruleSet({
      dtstart: "2026-03-01T09:00:00",
      timeZone: "Europe/Berlin",
      rules: [daily({ until: "2026-03-10T07:59:59Z" })],
    });
    expect(occurrenceDays(justBefore, "2026-03-08", "2026-03-31")).toEqual([
      "2026-03-08",
      "2026-03-09",
    ]);
    expect(nextOccurrenceDay(justBefore, "2026-03-10")).toBeNull();
  });

  it("joins the days of several rules without repeats", () => {
    const rules = ruleSet({
      dtstart: "2026-03-02",
      allDay: true,
      rules: [
        { frequency: "weekly", interval: 1, byWeekday: [{ day: MO }, { day: WE }] },
        { frequency: "monthly", interval: 1, byMonthDay: [4, 5] },
      ],
    });
    expect(occurrenceDays(rules, "2026-03-01", "2026-03-10")).toEqual([
      "2026-03-02",
      "2026-03-04",
      "2026-03-05",
      "2026-03-09",
    ]);
    expect(nextOccurrenceDay(rules, "2026-03-03")).toBe("2026-03-04");
  });

  it.each([
    ["2026-03-10", "2026-03-01"],
    ["2026-02-30", "2026-03-01"],
    ["2026-03-01", "tomorrow"],
  ])("answers an empty list from %s to %s", (from, to) => {
    const rules = ruleSet({ dtstart: "2026-03-02", allDay: true, rules: [daily()] });
    expect(occurrenceDays(rules, from, to)).toEqual([]);
  });
});

describe("fast-forward to the requested range", () => {
  const ruleArbitrary = fc.oneof(
    fc.record({ frequency: fc.constant("daily"), interval: fc.integer({ min: 1, max: 9 }) }),
    fc.record({
      frequency: fc.constant("weekly"),
      interval: fc.integer({ min: 1, max: 5 }),
      weekStart: fc.integer({ min: 0, max: 6 }),
      byWeekday: fc
        .uniqueArray(fc.integer({ min: 0, max: 6 }), { minLength: 1, maxLength: 3 })
        .map((days) => days.map((day) => ({ day }))),
    }),
    fc.record({ frequency: fc.constant("monthly"), interval: fc.integer({ min: 1, max: 7 }) }),
    fc.record({
      frequency: fc.constant("monthly"),
      interval: fc.integer({ min: 1, max: 4 }),
      byWeekday: fc.constant([{ day: FR, ordinal: -1 }, { day: MO }]),
    }),
    fc.record({ frequency: fc.constant("yearly"), interval: fc.integer({ min: 1, max: 4 }) }),
  );

  it(
    "finds the same days in a late window as an expansion from the start",
    { timeout: 60_000 },
    () => {
      fc.assert(
        fc.property(
          ruleArbitrary,
          fc.date({
            min: new Date("2019-01-01T00:00:00Z"),
            max: new Date("2020-12-31T00:00:00Z"),
            noInvalidDate: true,
          }),
          fc.integer({ min: 0, max: 2000 }),
          (rule, start, offsetDays) => {
            const dtstart = `${start.toISOString().slice(0, 10)}T07:15:00`;
            const rules = ruleSet({ dtstart, timeZone: "UTC+3", rules: [rule] });
            const from = shift(dtstart.slice(0, 10), offsetDays);
            const to = shift(from, 60);
            const fromStart = ruleSet({ dtstart, timeZone: "UTC+3", rules: [rule] });
            const all = occurrenceDays(fromStart, dtstart.slice(0, 10), to).filter(
              (day) => day >= from,
            );
            expect(occurrenceDays(rules, from, to)).toEqual(all);
          },
        ),
        { numRuns: 150 },
      );
    },
  );
});

describe("counted all-day series queried far from their start", () => {
  // The same rule on a clock in a fixed zone keeps every occurrence too, and its counted days
  // are found by walking from the start: the all-day series must land on the same days.
  const dayText = fc
    .integer({ min: 0, max: 4000 })
    .map((offset) =>
      new Date(Date.UTC(2020, 0, 1) + offset * 86_400_000).toISOString().slice(0, 10),
    );
  const weekdays = fc.uniqueArray(fc.integer({ min: 0, max: 6 }), { minLength: 1, maxLength: 7 });
  const rule = fc.oneof(
    fc.record({ frequency: fc.constant("daily"), interval: fc.integer({ min: 1, max: 5 }) }),
    fc.record({
      frequency: fc.constant("weekly"),
      interval: fc.integer({ min: 1, max: 3 }),
      weekStart: fc.integer({ min: 0, max: 6 }),
      byWeekday: weekdays.map((days) => days.map((day) => ({ day }))),
    }),
  );

  it("lists and finds the same days as the walk from the start", () => {
    fc.assert(
      fc.property(
        dayText,
        rule,
        fc.integer({ min: 1, max: 700 }),
        fc.integer({ min: 0, max: 3000 }),
        fc.integer({ min: 0, max: 40 }),
        (start, item, count, from, length) => {
          const rules = [{ ...item, count }];
          const allDay = ruleSet({ dtstart: start, allDay: true, rules });
          const walked = ruleSet({ dtstart: `${start}T09:00:00`, timeZone: "UTC+0", rules });
          const first = new Date(Date.parse(start) + from * 86_400_000).toISOString().slice(0, 10);
          const last = new Date(Date.parse(first) + length * 86_400_000).toISOString().slice(0, 10);
          expect(occurrenceDays(allDay, first, last)).toEqual(occurrenceDays(walked, first, last));
          expect(nextOccurrenceDay(allDay, first)).toBe(nextOccurrenceDay(walked, first));
        },
      ),
      { numRuns: 300 },
    );
  });

  it.each([
    ["the last of the count", "2025-01-01", 10, "2025-01-10", ["2025-01-10"]],
    ["the day after the count", "2025-01-01", 10, "2025-01-11", []],
  ])("a daily series of ten: %s", (_, start, count, day, expected) => {
    const series = ruleSet({
      dtstart: start,
      allDay: true,
      rules: [{ frequency: "daily", interval: 1, count }],
    });
    expect(occurrenceDays(series, day, day)).toEqual(expected);
  });
});

describe("counted series on a clock queried far from their start", () => {
  // Times around the small hours, in zones whose clocks skip an hour or half an hour, so that
  // some occurrences fall in a gap and are neither kept nor counted.
  const zone = fc.constantFrom(
    "Europe/Berlin",
    "America/New_York",
    "Australia/Lord_Howe",
    "America/St_Johns",
    undefined,
  );
  const time = fc.constantFrom("02:30:00", "02:00:00", "01:59:59", "03:00:00", "02:15:00");
  const rule = fc.oneof(
    fc.record({ frequency: fc.constant("daily"), interval: fc.integer({ min: 1, max: 3 }) }),
    fc.record({
      frequency: fc.constant("weekly"),
      interval: fc.constant(1),
      byWeekday: fc
        .uniqueArray(fc.integer({ min: 0, max: 6 }), { minLength: 1, maxLength: 7 })
        .map((days) => days.map((day) => ({ day }))),
    }),
  );
  const shift = (day: string, days: number) =>
    new Date(Date.parse(day) + days * 86_400_000).toISOString().slice(0, 10);

  /** The counted days worked out one day at a time from the start. */
  function countedByHand(
    start: string,
    at: string,
    zoneName: string | undefined,
    item: { frequency: string; interval: number; byWeekday?: { day: number }[] },
    count: number,
    last: string,
  ): string[] {
    const days: string[] = [];
    for (let offset = 0; days.length < count; offset += 1) {
      const day = shift(start, offset);
      if (day > last) break;
      const occurs =
        item.frequency === "daily"
          ? offset % item.interval === 0
          : item.byWeekday!.some((entry) => entry.day === new Date(day).getUTCDay());
      if (!occurs) continue;
      if (instantOfWallTime(parseWallTime(`${day}T${at}`)!, zoneName) !== null) days.push(day);
    }
    return days;
  }

  it("lists the days a walk from the start keeps", () => {
    fc.assert(
      fc.property(
        fc.integer({ min: 0, max: 2500 }),
        time,
        zone,
        rule,
        fc.integer({ min: 100, max: 1200 }),
        fc.integer({ min: 0, max: 1200 }),
        fc.integer({ min: 0, max: 12 }),
        (startOffset, at, zoneName, item, count, from, length) => {
          const start = shift("2016-01-01", startOffset);
          const series = ruleSet({
            dtstart: `${start}T${at}`,
            ...(zoneName && { timeZone: zoneName }),
            rules: [{ ...item, count }],
          });
          const first = shift(start, from);
          const last = shift(first, length);
          const expected = countedByHand(start, at, zoneName, item, count, last).filter(
            (day) => day >= first,
          );
          expect(occurrenceDays(series, first, last)).toEqual(expected);
        },
      ),
      { numRuns: 200 },
    );
  });

  it.each([
    ["Europe/Berlin", "02:30:00", ["2021-02-01", "2021-02-02", "2021-02-03", "2021-02-04"]],
    ["Europe/Berlin", "03:00:00", ["2021-02-01", "2021-02-02", "2021-02-03"]],
    ["Australia/Lord_Howe", "02:15:00", ["2021-02-01", "2021-02-02", "2021-02-03", "2021-02-04"]],
    ["Asia/Kolkata", "02:30:00", ["2021-02-01", "2021-02-02", "2021-02-03"]],
  ])(
    "a daily series of 400 from 2020 at a time in %s's gap (%s) runs on a day",
    (zoneName, at, expected) => {
      // 2020-01-01 and 399 days is 2021-02-03; an occurrence in the spring gap is not counted.
      const series = ruleSet({
        dtstart: `2020-01-01T${at}`,
        timeZone: zoneName,
        rules: [{ frequency: "daily", interval: 1, count: 400 }],
      });
      expect(occurrenceDays(series, "2021-02-01", "2021-02-10")).toEqual(expected);
    },
  );
});
