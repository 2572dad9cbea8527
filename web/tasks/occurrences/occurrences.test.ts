import { describe, expect, it } from "vitest";
import { createTask } from "../taskRecord";
import type { Task } from "../taskTypes";
import { daysBetween, shiftDay } from "./dayShift";
import { daysUntilTarget, goalPercent } from "./goalMeasures";
import { projectOccurrence } from "./project";
import { nextVisibleOccurrence, occurrencesInRange } from "./range";
import { visibleDays } from "./spans";
import { parseOccurrenceId, taskAnchorDay } from "./taskDays";
import { effectiveVersion, occursOnDay } from "./version";

const snapshot = (members: Partial<Task> = {}) => ({
  title: "Swim",
  note: "",
  category: "",
  priority: 50,
  estimatedMinutes: 25,
  taskType: "schedule" as const,
  ...members,
});

function task(members: Partial<Task> = {}): Task {
  return createTask({ id: "t", title: "Swim", createdAt: "2025-01-01T08:00:00.000Z", ...members });
}

/** Mondays from 3 March 2025, 09:00 local time. */
function weeklyRuleSeries(members: Partial<Task> = {}): Task {
  return task({
    startTime: "2025-03-03T09:00:00",
    endTime: "2025-03-03T10:00:00",
    recurrenceRule: {
      version: 1,
      dtstart: "2025-03-03T09:00:00",
      rules: [{ frequency: "weekly", interval: 1 }],
    },
    ...members,
  });
}

/** Mondays in the older form, all day. */
function weeklyOlderSeries(members: Partial<Task> = {}): Task {
  return task({
    startTime: "2025-03-03",
    recurrenceFrequency: "weekly",
    recurringDays: [1],
    ...members,
  });
}

const days = (entries: { date?: string }[]) => entries.map((entry) => entry.date);

describe("day helpers", () => {
  it.each([
    ["2024-02-28", 1, "2024-02-29"],
    ["2025-12-31", 1, "2026-01-01"],
    ["2101-03-01", -1, "2101-02-28"],
    ["9998-12-31", 1, "9999-01-01"],
    ["2000-03-01", -1, "2000-02-29"],
    ["1900-03-01", -1, "1900-02-28"],
    ["0001-01-01", -366, "0000-01-01"],
    ["0000-01-01", -1, "0000-01-01"],
    ["9999-12-31", 1, "9999-12-31"],
    ["1969-12-31", 1, "1970-01-01"],
    ["2025-02-30", 1, "2025-02-30"],
  ])("shiftDay(%s, %i) is %s", (day, count, expected) => {
    expect(shiftDay(day, count)).toBe(expected);
  });

  it("counts calendar days whatever the daylight-saving changes", () => {
    expect(daysBetween("2025-03-01", "2025-04-01")).toBe(31);
    expect(daysBetween("2025-04-01", "2025-03-01")).toBe(-31);
    expect(daysBetween("2025-03-01", "not a day")).toBeNaN();
  });

  it("splits occurrence ids", () => {
    expect(parseOccurrenceId("abc::2025-03-14")).toEqual({ taskId: "abc", day: "2025-03-14" });
    expect(parseOccurrenceId("a::b::2025-03-14")).toEqual({ taskId: "a::b", day: "2025-03-14" });
    expect(parseOccurrenceId("abc")).toEqual({ taskId: "abc" });
  });

  it("anchors a reminder on its reminder day and other tasks on their start", () => {
    const dates = {
      startTime: "2025-03-05",
      deadline: "2025-03-09",
      reminderAt: "2025-03-01T08:00",
    };
    expect(taskAnchorDay(task(dates))).toBe("2025-03-05");
    expect(taskAnchorDay(task({ ...dates, taskType: "reminder" }))).toBe("2025-03-01");
    expect(taskAnchorDay(task({ deadline: "2025-03-09" }))).toBe("2025-03-09");
    expect(taskAnchorDay(task())).toBeUndefined();
  });
});

describe("visible days", () => {
  it.each<[string, Partial<Task>, string[]]>([
    [
      "22:00 to midnight",
      { startTime: "2025-03-03T22:00", endTime: "2025-03-04T00:00" },
      ["2025-03-03"],
    ],
    [
      "22:00 to 00:30",
      { startTime: "2025-03-03T22:00", endTime: "2025-03-04T00:30" },
      ["2025-03-03", "2025-03-04"],
    ],
    [
      "all day over three days",
      { startTime: "2025-03-03", endTime: "2025-03-05" },
      ["2025-03-03", "2025-03-04", "2025-03-05"],
    ],
    [
      "all day ending at midnight",
      { startTime: "2025-03-03", endTime: "2025-03-05T00:00", calendarAllDay: true },
      ["2025-03-03", "2025-03-04"],
    ],
    [
      "an end before the start",
      { startTime: "2025-03-03T10:00", scheduledEnd: "2025-03-03T10:00" },
      ["2025-03-03"],
    ],
    [
      "a reminder with a deadline on another day",
      { taskType: "reminder", reminderAt: "2025-03-04T08:00", deadline: "2025-03-06" },
      ["2025-03-04"],
    ],
    [
      "a start and a deadline",
      { startTime: "2025-03-02", deadline: "2025-03-06" },
      ["2025-03-02", "2025-03-06"],
    ],
    ["no dates at all", {}, []],
  ])("%s", (_, members, expected) => {
    expect(visibleDays(task(members), "2025-03-01", "2025-03-10")).toEqual(expected);
    // A window of one day answers that day alone.
    for (let day = "2025-02-28"; day <= "2025-03-11"; day = shiftDay(day, 1)) {
      expect(visibleDays(task(members), day, day)).toEqual(expected.includes(day) ? [day] : []);
    }
  });

  it("clips a span to the window", () => {
    const long = task({ startTime: "2025-01-01", endTime: "2025-12-31" });
    expect(visibleDays(long, "2025-03-01", "2025-03-02")).toEqual(["2025-03-01", "2025-03-02"]);
  });
});

describe("occurrences of a series", () => {
  it.each([
    ["with a rule", weeklyRuleSeries],
    ["in the older form", weeklyOlderSeries],
  ])("lists the Mondays of a weekly series %s", (_, make) => {
    const entries = occurrencesInRange(make(), "2025-03-01", "2025-03-16");
    expect(days(entries)).toEqual(["2025-03-03", "2025-03-10"]);
    expect(entries[1].task.id).toBe("t::2025-03-10");
    expect(entries[1].days).toEqual(["2025-03-10"]);
  });

  it("projects a timed occurrence at the same local time", () => {
    const occurrence = projectOccurrence(weeklyRuleSeries(), "2025-03-31");
    const start = new Date(occurrence.startTime!);
    expect([start.getDate(), start.getHours(), start.getMinutes()]).toEqual([31, 9, 0]);
    expect(occurrence.isCompleted).toBe(false);
  });

  it("moves the older form's dates by whole days, keeping the wall time without a zone", () => {
    const series = weeklyOlderSeries({
      startTime: "2025-03-03T09:30:00.000Z",
      deadline: "2025-03-04",
    });
    const local = new Date("2025-03-03T09:30:00.000Z");
    const occurrence = projectOccurrence(series, shiftDay("2025-03-03", 7));
    expect(occurrence.deadline).toBe("2025-03-11");
    expect(occurrence.startTime).toMatch(/^2025-03-1\dT\d\d:30:00$/);
    expect(new Date(occurrence.startTime!).getHours()).toBe(local.getHours());
  });

  it("shows an exception's own version on its day only", () => {
    const series = weeklyRuleSeries({
      recurrenceState: {
        exceptions: { "2025-03-10": { task: snapshot({ title: "Swim far" }) } },
        revisions: [],
      },
    });
    const entries = occurrencesInRange(series, "2025-03-01", "2025-03-16");
    expect(entries.map((entry) => [entry.task.id, entry.task.title])).toEqual([
      ["t::2025-03-03", "Swim"],
      ["t::2025-03-10", "Swim far"],
    ]);
  });

  it("keeps a revised rule's days apart from the rule it replaces", () => {
    const wednesdays = {
      version: 1 as const,
      dtstart: "2025-03-05T09:00:00",
      timeZone: "Asia/Tokyo",
      rules: [{ frequency: "weekly" as const, interval: 1 }],
    };
    const series = weeklyRuleSeries({
      recurrenceRule: { ...weeklyRuleSeries().recurrenceRule!, timeZone: "Asia/Tokyo" },
      recurrenceState: {
        exceptions: {},
        revisions: [
          {
            from: "2025-03-10",
            task: snapshot({
              startTime: "2025-03-05T09:00:00",
              endTime: "2025-03-05T10:00:00",
              recurrenceRule: wednesdays,
            }),
          },
        ],
      },
    });
    expect(days(occurrencesInRange(series, "2025-03-01", "2025-03-20"))).toEqual([
      "2025-03-03",
      "2025-03-12",
      "2025-03-19",
    ]);
    expect(days(occurrencesInRange(series, "2025-03-10", "2025-03-10"))).toEqual([]);
  });

  it.each<[string, Task]>([
    ["a task over several days", task({ startTime: "2025-03-02", endTime: "2025-03-12" })],
    [
      "a task with a start and a deadline",
      task({ startTime: "2025-03-04", deadline: "2025-03-20" }),
    ],
    [
      "a series of two-day occurrences with an exception",
      weeklyRuleSeries({
        endTime: "2025-03-04T10:00:00",
        recurrenceState: {
          exceptions: {
            "2025-03-10": { task: snapshot({ title: "Swim far" }) },
            "2025-03-17": { cancelled: true },
          },
          revisions: [],
        },
      }),
    ],
    [
      "a series in a named zone, revised",
      weeklyRuleSeries({
        recurrenceRule: { ...weeklyRuleSeries().recurrenceRule!, timeZone: "Pacific/Kiritimati" },
        recurrenceState: {
          exceptions: {},
          revisions: [
            {
              from: "2025-03-12",
              task: snapshot({ startTime: "2025-03-13T23:30:00", recurrenceFrequency: "daily" }),
            },
          ],
        },
      }),
    ],
    ["a series in the older form", weeklyOlderSeries({ endTime: "2025-03-05" })],
  ])("answers a window inside a recently asked one as if asked alone: %s", (_, series) => {
    // A malformed window asked before holds nothing, and must not stand in for another.
    occurrencesInRange(series, "2025-03-01x", "2025-03-31");
    occurrencesInRange(series, "2025-03-01", "2025-03-31");
    for (const [from, to] of [
      ["2025-03-04", "2025-03-11"],
      ["2025-03-10", "2025-03-10"],
      ["2025-03-01", "2025-03-31"],
      ["2025-03-18", "2025-03-16"],
      ["2025-03-1", "2025-03-20"],
    ]) {
      const alone = occurrencesInRange(structuredClone(series), from, to);
      expect(occurrencesInRange(series, from, to)).toEqual(alone);
    }
  });

  it("lays a revision over the task, unsetting the members it lacks", () => {
    const series = weeklyOlderSeries({
      location: "Pool",
      recurrenceState: {
        exceptions: {},
        revisions: [
          {
            from: "2025-03-10",
            task: snapshot({ title: "Run", recurrenceFrequency: "weekly", recurringDays: [3] }),
          },
        ],
      },
    });
    expect(effectiveVersion(series, "2025-03-03")?.location).toBe("Pool");
    const revised = effectiveVersion(series, "2025-03-12")!;
    expect([revised.title, revised.location, revised.startTime]).toEqual([
      "Run",
      undefined,
      undefined,
    ]);
    expect(days(occurrencesInRange(series, "2025-03-01", "2025-03-20"))).toEqual([
      "2025-03-03",
      "2025-03-12",
      "2025-03-19",
    ]);
  });

  it.each<[string, Partial<Task>, string, boolean]>([
    [
      "a cancelled day",
      { recurrenceState: { exceptions: { "2025-03-10": { cancelled: true } }, revisions: [] } },
      "2025-03-10",
      false,
    ],
    [
      "a day after a stop",
      {
        recurrenceState: {
          exceptions: {},
          revisions: [{ from: "2025-03-10", task: {}, stopped: true }],
        },
      },
      "2025-03-17",
      false,
    ],
    ["a day before the series start", { recurrenceStartDate: "2025-03-10" }, "2025-03-03", false],
    ["a day after the series end", { recurrenceEndDate: "2025-03-05" }, "2025-03-10", false],
    ["a day inside the bounds", { recurrenceEndDate: "2025-03-10" }, "2025-03-10", true],
    ["a day that is not a date", {}, "2025-02-30", false],
  ])("%s", (_, members, day, expected) => {
    expect(occursOnDay(weeklyOlderSeries(members), day)).toBe(expected);
  });

  it.each<[Partial<Task>, string, boolean]>([
    [{ recurrenceFrequency: "daily" }, "2025-03-04", true],
    [{ recurrenceFrequency: "monthly" }, "2025-04-03", true],
    [{ recurrenceFrequency: "monthly", monthlyDay: 15 }, "2025-04-15", true],
    [{ recurrenceFrequency: "monthly", monthlyDay: 15 }, "2025-04-03", false],
    [{ recurrenceFrequency: "yearly", yearlyMonth: 3 }, "2026-03-01", true],
    [{ recurrenceFrequency: "yearly", yearlyMonth: 3, yearlyDay: 3 }, "2026-03-03", true],
  ])("the older form %j occurs on %s: %s", (members, day, expected) => {
    expect(occursOnDay(task({ startTime: "2025-03-03", ...members }), day)).toBe(expected);
  });

  it("a one-off task occurs on its anchor day only", () => {
    const once = task({ startTime: "2025-03-03", endTime: "2025-03-05" });
    expect(occursOnDay(once, "2025-03-03")).toBe(true);
    expect(occursOnDay(once, "2025-03-04")).toBe(false);
  });

  it("finds an occurrence whose span began before the window", () => {
    const series = weeklyOlderSeries({ endTime: "2025-03-05" });
    const entries = occurrencesInRange(series, "2025-03-12", "2025-03-12");
    expect(entries.map((entry) => [entry.date, entry.days])).toEqual([
      ["2025-03-10", ["2025-03-12"]],
    ]);
  });

  it("answers nothing for a reversed or malformed window", () => {
    expect(occurrencesInRange(weeklyRuleSeries(), "2025-03-10", "2025-03-01")).toEqual([]);
    expect(occurrencesInRange(weeklyRuleSeries(), "2025-3-1", "2025-03-10")).toEqual([]);
  });
});

describe("next visible occurrence", () => {
  it.each<[string, Partial<Task>, string, string | undefined]>([
    ["the same day", {}, "2025-03-10", "2025-03-10"],
    ["the following Monday", {}, "2025-03-11", "2025-03-17"],
    ["before the series", {}, "2025-01-01", "2025-03-03"],
    [
      "past a cancelled day",
      { recurrenceState: { exceptions: { "2025-03-17": { cancelled: true } }, revisions: [] } },
      "2025-03-11",
      "2025-03-24",
    ],
    [
      "an exception moved to a later day",
      {
        recurrenceState: {
          exceptions: { "2025-03-17": { task: snapshot({ startTime: "2025-03-19T09:00:00" }) } },
          revisions: [],
        },
      },
      "2025-03-18",
      "2025-03-17",
    ],
    [
      "nothing after a stop",
      {
        recurrenceState: {
          exceptions: {},
          revisions: [{ from: "2025-03-17", task: {}, stopped: true }],
        },
      },
      "2025-03-11",
      undefined,
    ],
  ])("%s", (_, members, day, expected) => {
    expect(nextVisibleOccurrence(weeklyRuleSeries(members), day)).toBe(expected);
  });

  it("searches the older form day by day", () => {
    expect(nextVisibleOccurrence(weeklyOlderSeries(), "2025-03-04")).toBe("2025-03-10");
    expect(nextVisibleOccurrence(task({ startTime: "2025-03-03" }), "2025-03-01")).toBeUndefined();
  });
});

describe("goal measures", () => {
  const goal = (members: Record<string, unknown>) => ({ target: "Lose weight", ...members });

  it.each<[string, Record<string, unknown>, number | undefined]>([
    [
      "a falling number goal",
      { goal: goal({ targetValue: 70, startValue: 80, currentValue: 78 }) },
      20,
    ],
    [
      "a reached goal whose target is its start",
      { goal: goal({ targetValue: 5, startValue: 5, currentValue: 5 }) },
      100,
    ],
    ["a percentage", { goal: goal({ progress: 42.6 }) }, 43],
    [
      "a falling goal without a start value, from its first record",
      {
        goal: goal({
          targetValue: 70,
          currentValue: 75,
          unit: "kg",
          progressHistory: [
            {
              id: "r1",
              recordedAt: "2025-01-02T08:00:00.000Z",
              before: { value: 80, targetValue: 70 },
              after: { value: 78, targetValue: 70 },
            },
          ],
        }),
      },
      50,
    ],
    [
      "a falling goal without any record starts from its current value",
      { goal: goal({ targetValue: 70, currentValue: 75 }) },
      0,
    ],
    [
      "a goal that missed its equal target",
      { goal: goal({ targetValue: 5, startValue: 5, currentValue: 4 }) },
      0,
    ],
    [
      "a checklist without a goal",
      { items: [{ id: "a", title: "A", isCompleted: true, source: "input" }] },
      undefined,
    ],
    [
      "a goal's checklist",
      {
        goal: goal({}),
        items: [
          { id: "a", title: "A", isCompleted: true, source: "input" },
          { id: "b", title: "B", isCompleted: false, source: "input" },
          { id: "c", title: "C", isCompleted: false, source: "input" },
        ],
      },
      33,
    ],
    ["nothing to measure", { goal: goal({}) }, undefined],
  ])("goalPercent of %s", (_, structure, expected) => {
    expect(goalPercent(task({ structure }))).toBe(expected);
  });

  it("counts the days to the target date, else to a one-off task's deadline or end", () => {
    const withTarget = task({ structure: { goal: goal({ targetDate: "2025-03-20" }) } });
    expect(daysUntilTarget(withTarget, "2025-03-10")).toBe(10);
    expect(daysUntilTarget(task({ deadline: "2025-03-08T18:00" }), "2025-03-10")).toBe(-2);
    expect(
      daysUntilTarget(task({ startTime: "2025-03-01", endTime: "2025-03-12" }), "2025-03-10"),
    ).toBe(2);
    expect(
      daysUntilTarget(weeklyOlderSeries({ deadline: "2025-03-12" }), "2025-03-10"),
    ).toBeUndefined();
  });
});
