import { describe, expect, it } from "vitest";
import { createTask } from "../taskRecord";
import type { Task } from "../taskTypes";
import { countdownText } from "./countdownText";
import { nextPendingOccurrence } from "./nextPending";
import { groupPendingTasks, pendingEntries } from "./pendingGroups";
import { taskTiming, type TaskTiming } from "./taskTiming";
import { timingLookup } from "./timingTexts";

// Local wall times: every case holds in each process time zone the suites run in.
const at = (text: string) => new Date(text);
const NOW = at("2026-03-10T10:30:00");

function task(members: Partial<Task> = {}): Task {
  return createTask({
    id: "t",
    title: "Task",
    taskType: "schedule",
    createdAt: "2026-01-01T08:00:00.000Z",
    ...members,
  });
}

const english = timingLookup("en");
const chip = (subject: Task, now = NOW) => countdownText(taskTiming(subject, now), english);

describe("taskTiming", () => {
  it.each<[string, Partial<Task>, Partial<TaskTiming>]>([
    [
      "a list task takes its deadline over an earlier start",
      {
        taskCategory: "list",
        startTime: "2026-03-09T09:00:00",
        deadline: "2026-03-11T18:00:00",
        structure: { items: [{ id: "a", title: "Milk", isCompleted: false, source: "input" }] },
      },
      { kind: "deadline", state: "upcoming", dayDifference: 1 },
    ],
    [
      "a plain schedule takes its start",
      {
        taskCategory: "schedule",
        startTime: "2026-03-09T09:00:00",
        deadline: "2026-03-11T18:00:00",
      },
      { kind: "start", state: "past", dayDifference: -1 },
    ],
    [
      "a meeting running now",
      { startTime: "2026-03-10T10:00:00", endTime: "2026-03-10T11:00:00" },
      { kind: "start", state: "ongoing", dayDifference: 0, minutesRemaining: -30 },
    ],
    [
      "a deadline that is the end of the span counts as a time: the start wins",
      {
        taskCategory: "other",
        startTime: "2026-03-12T09:00:00",
        endTime: "2026-03-12T10:00:00",
        deadline: "2026-03-12T10:00:00",
      },
      { kind: "start", state: "upcoming", dayDifference: 2 },
    ],
    [
      "a reminder reads its reminder time",
      {
        taskType: "reminder",
        reminderAt: "2026-03-10T11:15:00",
        startTime: "2026-03-09T08:00:00",
      },
      { kind: "reminder", state: "today", minutesRemaining: 45 },
    ],
    [
      "a deadline three days ago is overdue",
      { taskCategory: "one_time", deadline: "2026-03-07T12:00:00" },
      { kind: "deadline", state: "overdue", dayDifference: -3 },
    ],
    [
      "a date-only deadline today is not past",
      { taskCategory: "one_time", deadline: "2026-03-10" },
      { state: "today", dateOnly: true, minutesRemaining: null },
    ],
    [
      "an all-day start is a whole day",
      { startTime: "2026-03-10T00:00:00", calendarAllDay: true },
      { kind: "start", state: "today", dateOnly: true, minutesRemaining: null },
    ],
    [
      "an all-day task over several days is running from an earlier day",
      { scheduledStart: "2026-03-09", scheduledEnd: "2026-03-12", calendarAllDay: true },
      { kind: "start", state: "ongoing", dayDifference: -1 },
    ],
    [
      "an occurrence id gives its day",
      { id: "series::2026-03-12" },
      { kind: "start", dateOnly: true, state: "upcoming", dayDifference: 2 },
    ],
    ["no dates at all", {}, { kind: null, date: null, state: "undated", dayDifference: null }],
  ])("%s", (_, members, expected) => {
    expect(taskTiming(task(members), NOW)).toMatchObject(expected);
  });

  it("is undated for an invalid now", () => {
    expect(taskTiming(task({ deadline: "2026-03-11" }), new Date(Number.NaN)).state).toBe(
      "undated",
    );
  });

  it("reads startTime before scheduledStart", () => {
    const timing = taskTiming(
      task({ startTime: "2026-03-11T09:00:00", scheduledStart: "2026-03-12T09:00:00" }),
      NOW,
    );
    expect(timing.date).toEqual(at("2026-03-11T09:00:00"));
  });
});

describe("countdownText", () => {
  it.each<[string, Partial<Task>, string, string?]>([
    [
      "Due in {days} days",
      { taskCategory: "one_time", deadline: "2026-03-14T09:00:00" },
      "Due in 4 days",
    ],
    ["Due tomorrow", { taskCategory: "one_time", deadline: "2026-03-11T08:00:00" }, "Due tomorrow"],
    [
      "Due in {minutes} min",
      { taskCategory: "one_time", deadline: "2026-03-10T11:00:00" },
      "Due in 30 min",
    ],
    [
      "Due in {hours} hr",
      { taskCategory: "one_time", deadline: "2026-03-10T13:29:00" },
      "Due in 2 hr",
    ],
    ["Due today", { taskCategory: "one_time", deadline: "2026-03-10" }, "Due today"],
    [
      "Reminder in {minutes} min",
      { taskType: "reminder", reminderAt: "2026-03-10T09:00:00" },
      "Reminder in 45 min",
      "2026-03-10T08:15:00",
    ],
    [
      "Reminder in {hours} hr",
      { taskType: "reminder", reminderAt: "2026-03-10T09:00:00" },
      "Reminder in 2 hr",
      "2026-03-10T06:30:00",
    ],
    [
      "Reminder in {days} days",
      { taskType: "reminder", reminderAt: "2026-03-13T09:00:00" },
      "Reminder in 3 days",
    ],
    [
      "Overdue for a reminder missed earlier today",
      { taskType: "reminder", reminderAt: "2026-03-10T09:00:00" },
      "Overdue",
    ],
    ["Starts in {hours} hr", { startTime: "2026-03-10T12:30:00" }, "Starts in 2 hr"],
    ["Starts tomorrow", { startTime: "2026-03-11T23:30:00" }, "Starts tomorrow"],
    [
      "Starts today for an all-day start",
      { startTime: "2026-03-10", calendarAllDay: true },
      "Starts today",
    ],
    ["Start time passed", { startTime: "2026-03-10T09:00:00" }, "Start time passed"],
    [
      "In progress",
      { startTime: "2026-03-10T10:00:00", endTime: "2026-03-10T11:00:00" },
      "In progress",
    ],
    [
      "1 day overdue",
      { taskCategory: "one_time", deadline: "2026-03-09T20:00:00" },
      "1 day overdue",
    ],
    [
      "{days} days overdue",
      { taskCategory: "one_time", deadline: "2026-03-07T20:00:00" },
      "3 days overdue",
    ],
    [
      "Overdue the same day",
      { taskCategory: "one_time", deadline: "2026-03-10T08:00:00" },
      "Overdue",
    ],
    ["No date", {}, "No date"],
  ])("%s", (_, members, expected, now) => {
    expect(chip(task(members), now ? at(now) : NOW)).toBe(expected);
  });

  it("tells a passed reminder from a passed start", () => {
    const past: TaskTiming = {
      kind: "reminder",
      date: at("2026-03-10T09:00:00"),
      dateOnly: false,
      state: "past",
      dayDifference: 0,
      minutesRemaining: -90,
    };
    expect(countdownText(past, english)).toBe("Reminder time passed");
    expect(countdownText({ ...past, kind: "start" }, english)).toBe("Start time passed");
  });

  it("shows the key itself when the lookup has no text", () => {
    expect(countdownText(taskTiming(task({}), NOW), (key) => key)).toBe("allTodos.undated");
  });

  it("uses the Chinese tables", () => {
    const timing = taskTiming(task({ taskCategory: "one_time", deadline: "2026-03-14" }), NOW);
    expect(countdownText(timing, timingLookup("zh-TW"))).toBe("4 天後到期");
    expect(countdownText(timing, timingLookup("zh-CN"))).toBe("4 天后到期");
  });
});

const daily = (members: Partial<Task> = {}) =>
  task({
    id: "daily",
    title: "Stretch",
    startTime: "2026-03-01T07:00:00",
    recurrenceRule: {
      version: 1,
      dtstart: "2026-03-01T07:00:00",
      rules: [{ frequency: "daily", interval: 1 }],
    },
    ...members,
  });

describe("nextPendingOccurrence", () => {
  const morning = at("2026-03-10T06:00:00");

  it("gives today's occurrence while it is ahead", () => {
    expect(nextPendingOccurrence(daily(), morning)?.id).toBe("daily::2026-03-10");
  });

  it("skips a completed today and a cancelled today", () => {
    expect(nextPendingOccurrence(daily({ completedDates: ["2026-03-10"] }), morning)?.id).toBe(
      "daily::2026-03-11",
    );
    const cancelled = daily({
      recurrenceState: { exceptions: { "2026-03-10": { cancelled: true } }, revisions: [] },
    });
    expect(nextPendingOccurrence(cancelled, morning)?.id).toBe("daily::2026-03-11");
  });

  it("takes a moved occurrence from its exception", () => {
    const moved = daily({
      completedDates: ["2026-03-10"],
      recurrenceState: {
        exceptions: {
          "2026-03-11": {
            task: { title: "Stretch later", startTime: "2026-03-11T06:30:00" } as Task,
          },
        },
        revisions: [],
      },
    });
    const next = nextPendingOccurrence(moved, morning);
    expect(next?.id).toBe("daily::2026-03-11");
    expect(next?.title).toBe("Stretch later");
  });

  it("finds a weekly series' first occurrence from today after past ones", () => {
    const weekly = task({
      id: "weekly",
      startTime: "2025-01-06T09:00:00",
      recurrenceRule: {
        version: 1,
        dtstart: "2025-01-06T09:00:00",
        rules: [{ frequency: "weekly", interval: 1 }],
      },
    });
    // 2026-03-09 is a Monday; at 10:30 its 09:00 occurrence is over.
    expect(nextPendingOccurrence(weekly, NOW)?.id).toBe("weekly::2026-03-16");
  });

  it("keeps a running occurrence", () => {
    const meeting = daily({
      startTime: "2026-03-01T10:00:00",
      endTime: "2026-03-01T11:00:00",
      recurrenceRule: {
        version: 1,
        dtstart: "2026-03-01T10:00:00",
        rules: [{ frequency: "daily", interval: 1 }],
      },
    });
    expect(nextPendingOccurrence(meeting, NOW)?.id).toBe("daily::2026-03-10");
  });

  it("finds an occurrence whose deadline lies days after its start", () => {
    const weeklyReport = task({
      id: "report",
      taskCategory: "one_time",
      startTime: "2026-01-05T09:00:00",
      deadline: "2026-01-09T17:00:00",
      recurrenceRule: {
        version: 1,
        dtstart: "2026-01-05T09:00:00",
        rules: [{ frequency: "weekly", interval: 1 }],
      },
    });
    // The Monday 9 March occurrence is due Friday 13 March: still open on Tuesday.
    expect(nextPendingOccurrence(weeklyReport, NOW)?.id).toBe("report::2026-03-09");
  });

  it("finds the occurrence due today when each deadline lies before its start", () => {
    // Each day's list is due two days before the day it starts on.
    const early = task({
      id: "early",
      taskCategory: "list",
      startTime: "2026-03-03T09:00:00",
      deadline: "2026-03-01T18:00:00",
      recurrenceRule: {
        version: 1,
        dtstart: "2026-03-03T09:00:00",
        rules: [{ frequency: "daily", interval: 1 }],
      },
    });
    const next = nextPendingOccurrence(early, NOW);
    expect(next?.id).toBe("early::2026-03-12");
    expect(taskTiming(next!, NOW).date).toEqual(at("2026-03-10T18:00:00"));
  });

  it("follows a revision and stops with a stopped one", () => {
    const revised = daily({
      recurrenceState: {
        exceptions: {},
        revisions: [
          {
            from: "2026-03-10",
            task: { ...daily(), title: "New stretch", startTime: "2026-03-10T20:00:00" } as Task,
          },
        ],
      },
    });
    expect(nextPendingOccurrence(revised, NOW)?.title).toBe("New stretch");
    const stopped = daily({
      recurrenceState: {
        exceptions: {},
        revisions: [{ from: "2026-03-10", task: {} as Task, stopped: true }],
      },
    });
    expect(nextPendingOccurrence(stopped, NOW)).toBeNull();
  });
});

describe("groupPendingTasks", () => {
  const tasks = [
    task({
      id: "a",
      title: "Old bill",
      taskCategory: "one_time",
      deadline: "2026-03-07T12:00:00",
      createdAt: "2026-01-03T00:00:00Z",
    }),
    task({
      id: "b",
      title: "Meeting",
      startTime: "2026-03-10T10:00:00",
      endTime: "2026-03-10T11:00:00",
      createdAt: "2026-01-02T00:00:00Z",
    }),
    task({
      id: "c",
      title: "Dentist",
      startTime: "2026-03-15T09:00:00",
      createdAt: "2026-01-05T00:00:00Z",
    }),
    task({
      id: "d",
      title: "Passport",
      taskCategory: "one_time",
      deadline: "2026-05-01",
      note: "renew",
      createdAt: "2026-01-04T00:00:00Z",
    }),
    task({ id: "e", title: "Someday", createdAt: "2026-01-01T00:00:00Z" }),
    task({ id: "f", title: "Done", deadline: "2026-03-12", isCompleted: true }),
    task({
      id: "g",
      title: "Archived",
      deadline: "2026-03-12",
      archivedAt: "2026-03-01T00:00:00Z",
    }),
    task({ id: "h", title: "Goal", structure: { goal: { target: "Run 5k" } } }),
    daily({ title: "Stretch", createdAt: "2026-01-06T00:00:00Z" }),
  ];
  const keys = (result: ReturnType<typeof groupPendingTasks>) =>
    result.groups.map((group) => [group.key, group.entries.map((entry) => entry.projection.title)]);

  it("groups from past dates to no date with the counts", () => {
    const result = groupPendingTasks(tasks, NOW, { locale: "en" });
    expect(keys(result)).toEqual([
      ["overdue", ["Old bill", "Stretch"]],
      ["today", ["Meeting"]],
      ["next7Days", ["Dentist"]],
      ["later", ["Passport"]],
      ["undated", ["Someday"]],
    ]);
    expect(result).toMatchObject({ totalCount: 6, soonCount: 2, overdueCount: 1 });
  });

  it.each([
    ["name", ["Dentist", "Meeting", "Old bill", "Passport", "Someday", "Stretch"]],
    ["createdAt", ["Stretch", "Dentist", "Passport", "Old bill", "Meeting", "Someday"]],
  ] as const)("sorts by %s within a group", (sort, order) => {
    const flat = tasks.map((t) => ({
      ...t,
      deadline: undefined,
      startTime: undefined,
      recurrenceRule: undefined,
    }));
    const result = groupPendingTasks(flat, NOW, { locale: "en", sort });
    expect(result.groups[0].entries.map((entry) => entry.projection.title)).toEqual(order);
  });

  it("filters the lines by search and category but not the counts", () => {
    const result = groupPendingTasks(tasks, NOW, { locale: "en", query: "  RENEW " });
    expect(keys(result)).toEqual([["later", ["Passport"]]]);
    expect(result.totalCount).toBe(6);
    const none = groupPendingTasks(tasks, NOW, { locale: "en", matchesCategory: () => false });
    expect(none.groups).toEqual([]);
  });

  it("lists a stored occurrence once, under its series", () => {
    const loose = task({
      id: "daily::2026-03-12",
      title: "Copy",
      startTime: "2026-03-12T07:00:00",
    });
    const entries = pendingEntries([daily(), loose, daily()], NOW);
    // Today's 07:00 occurrence has passed but is still today's to-do.
    expect(entries.map((entry) => entry.projection.id)).toEqual(["daily::2026-03-10"]);
    expect(entries[0]).toMatchObject({ date: "2026-03-10", displayDate: "2026-03-10" });
    expect(entries[0].timing.state).toBe("past");
    expect(pendingEntries(tasks, new Date(Number.NaN))).toEqual([]);
  });
});
