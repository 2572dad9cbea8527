import { beforeAll, describe, expect, it } from "vitest";
import type { RecurrenceRule, RuleItem } from "../../calendar/recurrenceRule";
import { loadLocale } from "../../shell/localisation";
import { buildTaskCopy, type TaskCopy } from "../copy/buildTaskCopy";
import { createTask } from "../taskRecord";
import {
  applyRuleToTask,
  changeRuleFrequency,
  isSimpleRule,
  ruleFromLegacyFields,
  ruleStartParts,
  ruleSummaryLines,
  setRuleAllDay,
  toggleSortedNumber,
  untilInputValue,
} from "./repeatRules";

let copy: TaskCopy;
beforeAll(async () => {
  await loadLocale("en");
  copy = buildTaskCopy("en");
});

const rule = (item: Partial<RuleItem>, extra: Partial<RecurrenceRule> = {}): RecurrenceRule => ({
  version: 1,
  dtstart: "2026-03-15T09:00:00",
  rules: [{ frequency: "monthly", interval: 1, ...item }],
  ...extra,
});

describe("isSimpleRule", () => {
  const cases: [string, RecurrenceRule, boolean][] = [
    ["monthly last Monday", rule({ byWeekday: [{ day: 1, ordinal: -1 }] }), true],
    ["monthly day 31 and Monday", rule({ byMonthDay: [31], byWeekday: [{ day: 1 }] }), false],
    ["monthly single weekday without ordinal", rule({ byWeekday: [{ day: 1 }] }), false],
    [
      "monthly weekday group, second",
      rule({ byWeekday: [1, 2, 3, 4, 5].map((day) => ({ day })), bySetPosition: [2] }),
      true,
    ],
    [
      "position with no group",
      rule({ byWeekday: [{ day: 1 }, { day: 2 }], bySetPosition: [2] }),
      false,
    ],
    ["position 6", rule({ byWeekday: [0, 6].map((day) => ({ day })), bySetPosition: [6] }), false],
    ["monthly last day", rule({ byMonthDay: [1, -1] }), true],
    ["monthly second to last day", rule({ byMonthDay: [-2] }), false],
    ["monthly with months", rule({ byMonth: [3], byMonthDay: [1] }), false],
    ["yearly March 15", rule({ frequency: "yearly", byMonth: [3], byMonthDay: [15] }), true],
    [
      "yearly weekday without months",
      rule({ frequency: "yearly", byWeekday: [{ day: 1, ordinal: 1 }] }),
      false,
    ],
    [
      "weekly Monday and Friday",
      rule({ frequency: "weekly", byWeekday: [{ day: 1 }, { day: 5 }] }),
      true,
    ],
    [
      "weekly with ordinal",
      rule({ frequency: "weekly", byWeekday: [{ day: 1, ordinal: 1 }] }),
      false,
    ],
    ["daily with weekdays", rule({ frequency: "daily", byWeekday: [{ day: 1 }] }), false],
    ["daily every 3 days, 10 times", rule({ frequency: "daily", interval: 3, count: 10 }), true],
    ["China workdays", rule({ frequency: "daily", chinaDays: "workday" }), false],
    ["year days", rule({ frequency: "yearly", byYearDay: [100] }), false],
    ["two items", { ...rule({}), rules: [rule({}).rules[0], rule({}).rules[0]] }, false],
  ];
  it.each(cases)("%s", (_, value, simple) => {
    expect(isSimpleRule(value)).toBe(simple);
  });
});

describe("ruleSummaryLines", () => {
  const cases: [RecurrenceRule, string][] = [
    [
      rule({ byWeekday: [{ day: 1, ordinal: -1 }] }),
      "Every 1 months · Weekday pattern: Last Monday",
    ],
    [
      rule({ frequency: "weekly", interval: 2, byWeekday: [{ day: 1 }, { day: 3 }] }),
      "Every 2 weeks · Monday, Wednesday",
    ],
    [rule({ byMonthDay: [1, -1, -3] }), "Every 1 months · Dates: 1, Last day of month, Last 3"],
    [
      rule({ byWeekday: [1, 2, 3, 4, 5].map((day) => ({ day })), bySetPosition: [2], count: 5 }),
      "Every 1 months · Weekday pattern: 2 Weekday · Ends after 5 repeats",
    ],
    [
      rule({ frequency: "yearly", byMonth: [3, 12], byMonthDay: [15] }),
      "Every 1 years · Mar, Dec · Dates: 15",
    ],
    [
      rule({ frequency: "yearly", byYearDay: [100], bySetPosition: [-1] }),
      "Every 1 years · Days of year: 100 · Positions among matching dates: -1",
    ],
    [
      rule({ frequency: "daily", until: "2026-04-30" }),
      "Every 1 days · Repeat until: Apr 30, 2026",
    ],
  ];
  it.each(cases)("%j", (value, line) => {
    expect(ruleSummaryLines(value, copy, "en")).toEqual([line]);
  });
});

describe("rule changes", () => {
  it("moves a monthly rule on the 15th to yearly on the start's month and day", () => {
    const value = rule({ byWeekday: [{ day: 1, ordinal: 2 }], interval: 3, count: 4 });
    expect(changeRuleFrequency(value.rules[0], "yearly", ruleStartParts(value))).toEqual({
      frequency: "yearly",
      interval: 3,
      count: 4,
      byMonthDay: [15],
      byMonth: [3],
    });
    expect(changeRuleFrequency(value.rules[0], "weekly", ruleStartParts(value)).byWeekday).toEqual([
      { day: 0 },
    ]);
  });

  it("keeps the only selected number when it is toggled again", () => {
    expect(toggleSortedNumber([3], 3)).toEqual([3]);
    expect(toggleSortedNumber([1, 3], 3)).toEqual([1]);
    expect(toggleSortedNumber([5, 1], 3)).toEqual([1, 3, 5]);
  });

  it("switches a rule between all-day and timed", () => {
    const timed = rule({}, { clockAnchor: "2026-03-15T09:00:00", clockHints: {} });
    const allDay = setRuleAllDay(timed, true);
    expect(allDay).toMatchObject({
      allDay: true,
      dtstart: "2026-03-15",
      clockAnchor: "2026-03-15",
    });
    expect(allDay.clockHints).toBeUndefined();
    const back = setRuleAllDay(allDay, false);
    expect(back.dtstart).toBe("2026-03-15T00:00:00");
    expect("allDay" in back).toBe(false);
  });

  it("shows an instant end as its day in the rule's zone", () => {
    const zoned = rule({ until: "2026-04-30T20:00:00Z" }, { timeZone: "Asia/Taipei" });
    expect(untilInputValue(zoned)).toBe("2026-05-01");
    const allDay = rule({ until: "2026-04-30T20:00:00Z" }, { allDay: true, dtstart: "2026-03-15" });
    expect(untilInputValue(allDay)).toBe("2026-04-30");
    expect(untilInputValue(rule({}))).toBe("");
  });
});

describe("ruleFromLegacyFields", () => {
  it("builds a weekly rule from weekdays and a timed start", () => {
    const task = createTask({
      scheduledStart: "2025-03-04T09:30",
      recurrenceFrequency: "weekly",
      recurringDays: [1, 3],
    });
    expect(ruleFromLegacyFields(task)).toEqual({
      version: 1,
      dtstart: "2025-03-04T09:30:00",
      rules: [{ frequency: "weekly", interval: 1, byWeekday: [{ day: 1 }, { day: 3 }] }],
    });
  });

  it("drops an end date before the start day and keeps one after it", () => {
    const task = createTask({ startTime: "2025-03-04", recurrenceEndDate: "2025-03-01" });
    expect(ruleFromLegacyFields(task, "monthly").rules[0]).toEqual({
      frequency: "monthly",
      interval: 1,
      byMonthDay: [4],
    });
    const later = ruleFromLegacyFields({ ...task, recurrenceEndDate: "2025-06-01" }, "yearly");
    expect(later).toMatchObject({ allDay: true, dtstart: "2025-03-04" });
    expect(later.rules[0]).toEqual({
      frequency: "yearly",
      interval: 1,
      byMonth: [3],
      byMonthDay: [4],
      until: "2025-06-01",
    });
  });

  it("anchors a reminder at its reminder time and an all-day task at its day", () => {
    const reminder = createTask({
      taskType: "reminder",
      reminderAt: "2025-03-04T07:15:00",
      scheduledStart: "2025-03-09T10:00:00",
    });
    expect(ruleFromLegacyFields(reminder).dtstart).toBe("2025-03-04T07:15:00");
    const allDay = createTask({ scheduledStart: "2025-03-04T10:00:00", calendarAllDay: true });
    expect(ruleFromLegacyFields(allDay)).toMatchObject({ dtstart: "2025-03-04", allDay: true });
    const now = new Date(2025, 5, 1, 8, 5, 9);
    expect(ruleFromLegacyFields(createTask(), "daily", now).dtstart).toBe("2025-06-01T08:05:09");
  });

  it("stores a rule on the task instead of the older fields", () => {
    const task = createTask({ recurringDays: [1], monthlyDay: 3, recurrenceEndDate: "2025-09-01" });
    const stored = applyRuleToTask(task, rule({ frequency: "weekly" }));
    expect(stored).toMatchObject({
      recurrenceFrequency: "weekly",
      recurrenceStartDate: "2026-03-15",
    });
    for (const key of ["recurringDays", "monthlyDay", "recurrenceEndDate"])
      expect(key in stored).toBe(false);
  });
});
