import { beforeAll, describe, expect, it } from "vitest";
import { loadLocale } from "../../shell/localisation";
import { buildTaskCopy, type TaskCopy } from "../copy/buildTaskCopy";
import { createTask } from "../taskRecord";
import type { Task } from "../taskTypes";
import {
  alignNewRule,
  fillGoalTarget,
  normalizeTypeFields,
  progressRecordedAt,
  rewriteForScope,
  validateTaskForm,
} from "./taskForm";

let copy: TaskCopy;
beforeAll(async () => {
  await loadLocale("en");
  copy = buildTaskCopy("en");
});

const base = (fields: Partial<Task> = {}) => createTask({ title: "Walk", ...fields });

describe("validateTaskForm", () => {
  const timed = { scheduledStart: "2026-03-04T10:00:00", scheduledEnd: "2026-03-04T11:00:00" };
  // Each case fails exactly one check and, where it matters, a later one too: the first
  // failing check decides the message.
  const cases: [string, Partial<Task>, string][] = [
    ["blank title", { title: "   ", priority: -1 }, "Enter a task title."],
    [
      "501 characters with trailing spaces",
      { title: `${"a".repeat(499)}  `, estimatedMinutes: -5 },
      "Task names can be up to 500 characters. Put longer text in the note.",
    ],
    ["minutes above a week", { estimatedMinutes: 10081 }, "Check the numbers in your task."],
    ["priority not a number", { priority: Number.NaN }, "Check the numbers in your task."],
    [
      "timed end equal to the start",
      { scheduledStart: "2026-03-04T10:00:00", scheduledEnd: "2026-03-04T10:00:00" },
      "Check the start time and make sure the end time is after it.",
    ],
    [
      "all-day end before the start day",
      { startTime: "2026-03-04", endTime: "2026-03-03", recurrenceFrequency: "weekly" },
      "Check the start time and make sure the end time is after it.",
    ],
    [
      "weekly without weekdays",
      { ...timed, recurrenceFrequency: "weekly", recurringDays: [] },
      "Choose a valid date range and at least one weekday for weekly repeats.",
    ],
    [
      "repeat end before its start",
      {
        recurrenceFrequency: "daily",
        recurrenceStartDate: "2026-03-04",
        recurrenceEndDate: "2026-03-01",
      },
      "Choose a valid date range and at least one weekday for weekly repeats.",
    ],
    [
      "new rule the engine rejects",
      { recurrenceRule: { version: 1, dtstart: "nonsense", rules: [] } as never },
      "Choose a valid date range and at least one weekday for weekly repeats.",
    ],
    [
      "goal without an outcome",
      { structure: { goal: { target: " ", progress: Number.NaN } } },
      "Enter a goal outcome. Target and starting values must be different.",
    ],
    [
      "goal number not finite",
      { structure: { goal: { target: "Run", currentValue: Number.POSITIVE_INFINITY } } },
      "Check the numbers in your task.",
    ],
    [
      "checklist item without a title",
      { structure: { items: [{ id: "i", title: " ", isCompleted: false, source: "input" }] } },
      "Check the numbers in your task.",
    ],
    [
      "checklist quantity of 0",
      {
        structure: {
          items: [{ id: "i", title: "Milk", quantity: 0, isCompleted: false, source: "input" }],
        },
      },
      "Check the numbers in your task.",
    ],
  ];
  it.each(cases)("%s", (_, fields, message) => {
    const form = base(fields);
    expect(validateTaskForm(form, base(), copy)).toBe(message);
  });

  it("accepts an all-day task ending on its start day and a 500-character title", () => {
    const form = base({ title: "a".repeat(500), startTime: "2026-03-04", endTime: "2026-03-04" });
    expect(validateTaskForm(form, form, copy)).toBe("");
  });

  it("puts the repeat editor's own message after the time check and before the repeat check", () => {
    const message = "Enter a whole number from 1 to 999.";
    const repeat = { recurrenceFrequency: "weekly" as const, recurringDays: [] };
    expect(validateTaskForm(base(repeat), base(), copy, message)).toBe(message);
    const badTimes = base({ ...repeat, startTime: "2026-03-04", endTime: "2026-03-01" });
    expect(validateTaskForm(badTimes, base(), copy, message)).toBe(copy.invalidTime);
  });

  it("refuses equal goal numbers only when this edit made them equal", () => {
    const goal = { target: "Read", targetValue: 10, startValue: 10 };
    const stored = base({ structure: { goal } });
    expect(validateTaskForm(stored, stored, copy)).toBe("");
    const edited = base({ structure: { goal: { ...goal, startValue: 10, targetValue: 10 } } });
    expect(validateTaskForm(edited, base({ structure: { goal: { target: "Read" } } }), copy)).toBe(
      copy.invalidGoal,
    );
    // A missing start counts as 0.
    const zero = base({ structure: { goal: { target: "Read", targetValue: 0 } } });
    expect(validateTaskForm(zero, base(), copy)).toBe(copy.invalidGoal);
  });

  it("leaves an unchanged stored rule to the store even when it is not canonical", () => {
    const rule = { version: 1, dtstart: "bad", rules: [] } as never;
    const stored = base({ recurrenceRule: rule });
    expect(validateTaskForm(stored, stored, copy)).toBe("");
  });
});

describe("normalizeTypeFields", () => {
  const times = {
    scheduledStart: "2026-03-04T09:30:00",
    startTime: "2026-03-04T09:30:00",
    scheduledEnd: "2026-03-04T10:30:00",
    endTime: "2026-03-04T10:30:00",
    deadline: "2026-03-05T18:00:00",
  };
  const pick = (task: Task) => ({
    reminderAt: task.reminderAt,
    scheduledStart: task.scheduledStart,
    scheduledEnd: task.scheduledEnd,
    deadline: task.deadline,
  });
  const reminder = { taskType: "reminder" as const, taskCategory: "reminder" };
  const cases: [string, Partial<Task>, Partial<Task>, boolean, ReturnType<typeof pick>][] = [
    [
      "new reminder takes its start as the reminder time",
      { ...times, ...reminder },
      {},
      true,
      {
        reminderAt: times.scheduledStart,
        scheduledStart: undefined,
        scheduledEnd: undefined,
        deadline: undefined,
      },
    ],
    [
      "new reminder with only a deadline",
      { deadline: times.deadline, ...reminder },
      {},
      true,
      {
        reminderAt: times.deadline,
        scheduledStart: undefined,
        scheduledEnd: undefined,
        deadline: undefined,
      },
    ],
    [
      "new scheduled task drops a reminder time and, having a start, the deadline",
      { ...times, reminderAt: "2026-03-04T08:00:00" },
      {},
      true,
      {
        reminderAt: undefined,
        scheduledStart: times.scheduledStart,
        scheduledEnd: times.scheduledEnd,
        deadline: undefined,
      },
    ],
    [
      "new task of another purpose keeps its deadline",
      { ...times, taskCategory: "list" },
      {},
      true,
      {
        reminderAt: undefined,
        scheduledStart: times.scheduledStart,
        scheduledEnd: times.scheduledEnd,
        deadline: times.deadline,
      },
    ],
    [
      "edit that keeps the type keeps every field",
      { ...times, reminderAt: "2026-03-04T08:00:00" },
      { ...times },
      false,
      {
        reminderAt: "2026-03-04T08:00:00",
        scheduledStart: times.scheduledStart,
        scheduledEnd: times.scheduledEnd,
        deadline: times.deadline,
      },
    ],
    [
      "edit into a reminder keeps the deadline",
      { ...times, ...reminder },
      { ...times },
      false,
      {
        reminderAt: times.scheduledStart,
        scheduledStart: undefined,
        scheduledEnd: undefined,
        deadline: times.deadline,
      },
    ],
    [
      "edit out of a reminder drops the reminder time only",
      {
        ...times,
        reminderAt: "2026-03-04T08:00:00",
        taskType: "schedule",
        taskCategory: "schedule",
      },
      { ...reminder },
      false,
      {
        reminderAt: undefined,
        scheduledStart: times.scheduledStart,
        scheduledEnd: times.scheduledEnd,
        deadline: times.deadline,
      },
    ],
  ];
  it.each(cases)("%s", (_, fields, opened, strict, expected) => {
    expect(pick(normalizeTypeFields(base(fields), base(opened), strict))).toEqual(expected);
  });
});

describe("rewriteForScope", () => {
  const series = base({
    scheduledStart: "2026-03-02T09:00:00",
    scheduledEnd: "2026-03-02T10:00:00",
    recurrenceFrequency: "weekly",
    recurringDays: [1],
    recurrenceStartDate: "2026-03-02",
  });
  const occurrence = {
    ...series,
    scheduledStart: "2026-03-16T09:00:00",
    scheduledEnd: "2026-03-16T10:00:00",
  };

  it("moves edited times to the series' dates and back to the occurrence's", () => {
    const edited = {
      ...occurrence,
      scheduledStart: "2026-03-16T14:15:00",
      reminderAt: "2026-03-16T14:00:00",
    };
    const all = rewriteForScope(edited, "single", "all", series, occurrence, "2026-03-16");
    expect(all.scheduledStart).toBe("2026-03-02T14:15:00");
    expect(all.scheduledEnd).toBe("2026-03-02T10:00:00");
    // The series has no reminder: its repeat start gives the date.
    expect(all.reminderAt).toBe("2026-03-02T14:00:00");
    expect(all.recurringDays).toEqual([1]);
    const back = rewriteForScope(all, "all", "single", series, occurrence, "2026-03-16");
    expect(back.scheduledStart).toBe("2026-03-16T14:15:00");
    expect(back.reminderAt).toBe("2026-03-16T14:00:00");
  });

  it("copies the repeat fields from the source, removing those it lacks", () => {
    const form = { ...occurrence, recurrenceEndDate: "2026-12-31", recurringDays: [1, 3] };
    const all = rewriteForScope(form, "following", "all", series, occurrence, "2026-03-16");
    expect(all.recurrenceEndDate).toBeUndefined();
    expect(all.recurringDays).toEqual([1]);
  });

  it("leaves the form alone between single and following", () => {
    const form = { ...occurrence, scheduledStart: "2026-03-16T14:15:00" };
    expect(rewriteForScope(form, "single", "following", series, occurrence, "2026-03-16")).toBe(
      form,
    );
  });
});

describe("saving helpers", () => {
  it("gives a goal without an outcome the trimmed title", () => {
    const task = fillGoalTarget(
      base({ title: "  Run 5 km ", structure: { goal: { target: " " } } }),
    );
    expect(task.structure?.goal?.target).toBe("Run 5 km");
    expect(task.structure?.kind).toBe("goal");
  });

  it("makes a new rule agree with a timed task's start", () => {
    const task = base({
      scheduledStart: "2026-03-04T09:30:00",
      recurrenceRule: {
        version: 1,
        dtstart: "2026-03-04",
        allDay: true,
        rules: [{ frequency: "daily", interval: 1 }],
      },
    });
    const aligned = alignNewRule(task, base());
    expect(aligned.recurrenceRule?.allDay).toBeUndefined();
    expect(aligned.recurrenceRule?.dtstart).toBe("2026-03-04T09:30:00");
    // A rule the task already had is left as it is.
    expect(alignNewRule(task, task)).toBe(task);
  });

  it("dates backdated progress at local noon with the local offset", () => {
    const text = progressRecordedAt("2026-03-04");
    expect(text).toMatch(/^2026-03-04T12:00:00\.000[+-]\d{2}:\d{2}$/);
    expect(new Date(text).getHours()).toBe(12);
  });
});
