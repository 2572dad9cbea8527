import { describe, expect, it } from "vitest";
import { createTask } from "./taskRecord";
import type { Task } from "./taskTypes";
import { validateTask } from "./validateTask";

const weeklyRule = {
  version: 1,
  dtstart: "2026-03-02",
  allDay: true,
  rules: [{ frequency: "weekly", interval: 1 }],
};

function task(members: Record<string, unknown> = {}): Task {
  return {
    ...createTask({ id: "t1", title: "Write report", createdAt: "2025-01-01T08:00:00.000Z" }),
    ...members,
  } as Task;
}

function snapshot(members: Record<string, unknown> = {}) {
  return {
    title: "Changed",
    note: "",
    category: "",
    priority: 50,
    estimatedMinutes: 25,
    taskType: "schedule",
    ...members,
  };
}

function codeOf(value: unknown): string {
  try {
    validateTask(value);
    return "valid";
  } catch (error) {
    return (error as Error).message;
  }
}

function withState(state: unknown) {
  return task({ recurrenceRule: weeklyRule, recurrenceState: state });
}

describe("validateTask", () => {
  it("answers the very same object for a valid task", () => {
    const value = task({ deadline: "2025-02-01", structure: { goal: { target: "Run 5 km" } } });
    expect(validateTask(value)).toBe(value);
  });

  it.each<[string, unknown, string]>([
    ["a list", [], "invalid-task"],
    ["null", null, "invalid-task"],
    ["an empty id", task({ id: "" }), "invalid-task"],
    ["an id of 129 characters", task({ id: "x".repeat(129) }), "invalid-task"],
    ["a blank title", task({ title: "   " }), "invalid-task"],
    ["a title of 501 characters", task({ title: "x".repeat(501) }), "invalid-task"],
    ["a note of 50,001 characters", task({ note: "x".repeat(50_001) }), "invalid-task"],
    ["a priority of 101", task({ priority: 101 }), "invalid-task"],
    ["infinite minutes", task({ estimatedMinutes: Infinity }), "invalid-task"],
    ["an unknown type", task({ taskType: "todo" }), "invalid-task"],
    ["a completion flag as text", task({ isCompleted: "no" }), "invalid-task"],
    ["an impossible completed day", task({ completedDates: ["2023-02-29"] }), "invalid-task"],
    ["an unreadable creation time", task({ createdAt: "yesterday" }), "invalid-task"],
    ["a null update time", task({ updatedAt: null }), "invalid-task"],
    ["a null deadline", task({ deadline: null }), "invalid-date"],
    ["an impossible start", task({ startTime: "2024-13-01T10:00" }), "invalid-date"],
    ["an unreadable series end", task({ recurrenceEndDate: "soon" }), "invalid-date"],
    ["zero habit days", task({ habitDurationDays: 0 }), "invalid-habit"],
    ["a long habit metric", task({ habitMetric: "x".repeat(201) }), "invalid-habit"],
    [
      "an end one minute before the start",
      task({ startTime: "2025-03-01T10:00", endTime: "2025-03-01T09:59" }),
      "invalid-range",
    ],
    [
      "a date-only end on the day before a timed start",
      task({ scheduledStart: "2025-03-01T10:00", scheduledEnd: "2025-02-28" }),
      "invalid-range",
    ],
    [
      "a series that ends before it starts",
      task({ recurrenceStartDate: "2025-03-02", recurrenceEndDate: "2025-03-01" }),
      "invalid-range",
    ],
    ["an hourly frequency", task({ recurrenceFrequency: "hourly" }), "invalid-recurrence"],
    ["weekday 7", task({ recurringDays: [7] }), "invalid-recurrence"],
    [
      "a weekly task without days or rule",
      task({ recurrenceFrequency: "weekly", recurringDays: [] }),
      "invalid-recurrence",
    ],
    [
      "a monthly task without its day",
      task({ recurrenceFrequency: "monthly" }),
      "invalid-recurrence",
    ],
    [
      "a yearly task on 30 February",
      task({ recurrenceFrequency: "yearly", yearlyMonth: 2, yearlyDay: 30 }),
      "invalid-recurrence",
    ],
    [
      "an invalid rule",
      task({ recurrenceRule: { ...weeklyRule, rules: [] } }),
      "invalid-recurrence",
    ],
    ["a lead of 1.5 minutes", task({ notificationLeadMinutes: 1.5 }), "invalid-reminder"],
    ["an end flag as text", task({ notificationNotifyAtEnd: "yes" }), "invalid-reminder"],
    ["an all-day flag as text", task({ calendarAllDay: "true" }), "invalid-calendar"],
    [
      "an impossible goal date",
      task({ structure: { goal: { target: "x", targetDate: "2024-02-30" } } }),
      "invalid-date",
    ],
    ["a structure that is a list", task({ structure: [] }), "invalid-structure"],
    ["an alarm without flag", task({ structure: { alarm: { enabled: 1 } } }), "invalid-alarm"],
    [
      "201 checklist items",
      task({
        structure: {
          items: Array.from({ length: 201 }, (_, i) => ({
            id: `i${i}`,
            title: "x",
            isCompleted: false,
            source: "input",
          })),
        },
      }),
      "invalid-checklist",
    ],
    [
      "an item without source",
      task({ structure: { items: [{ id: "a", title: "x", isCompleted: false }] } }),
      "invalid-checklist",
    ],
    [
      "a goal target of 2,001 characters",
      task({ structure: { goal: { target: "x".repeat(2001) } } }),
      "invalid-goal",
    ],
    [
      "a progress of 101",
      task({ structure: { goal: { target: "x", progress: 101 } } }),
      "invalid-goal",
    ],
    [
      "a goal date with a time",
      task({ structure: { goal: { target: "x", targetDate: "2024-02-03T10:00" } } }),
      "invalid-goal",
    ],
    [
      "a broken receipt",
      task({ structure: { goal: { target: "x", progressHistory: [{ id: "a" }] } } }),
      "invalid-goal-history",
    ],
    [
      "a weekly target of 0",
      task({ structure: { periodTarget: { period: "week", count: 0 } } }),
      "invalid-period-target",
    ],
    [
      "a monthly target",
      task({ structure: { periodTarget: { period: "month", count: 3 } } }),
      "invalid-period-target",
    ],
    [
      "19 attachments",
      task({
        attachments: Array.from({ length: 19 }, (_, i) => ({
          id: `a${i}`,
          kind: "photo",
          relativePath: `desktop/guest/t1/a${i}`,
          fileName: "p.jpg",
          mimeType: "image/jpeg",
          byteSize: 10,
          createdAt: "2025-01-01T00:00:00.000Z",
        })),
      }),
      "invalid-attachments",
    ],
    [
      "an attachment of -1 bytes",
      task({
        attachments: [
          {
            id: "a",
            kind: "voice",
            relativePath: "desktop/guest/t1/a",
            fileName: "v.m4a",
            mimeType: "audio/mp4",
            byteSize: -1,
            createdAt: "2025-01-01T00:00:00.000Z",
          },
        ],
      }),
      "invalid-attachments",
    ],
    [
      "exceptions as a list",
      withState({ exceptions: [], revisions: [] }),
      "invalid-recurrence-state",
    ],
    [
      "an exception day not written in full",
      withState({ exceptions: { "2026-3-09": { cancelled: true } }, revisions: [] }),
      "invalid-recurrence-state",
    ],
    [
      "a cancel flag as text",
      withState({ exceptions: { "2026-03-09": { cancelled: "yes" } }, revisions: [] }),
      "invalid-recurrence-state",
    ],
    [
      "a revision from a date and time",
      withState({ exceptions: {}, revisions: [{ from: "2026-03-09T00:00", task: snapshot() }] }),
      "invalid-recurrence-state",
    ],
    [
      "a snapshot carrying its own exceptions",
      withState({
        exceptions: {
          "2026-03-09": { task: snapshot({ recurrenceState: { exceptions: {}, revisions: [] } }) },
        },
        revisions: [],
      }),
      "invalid-recurrence-state",
    ],
    [
      "a snapshot that is text",
      withState({ exceptions: { "2026-03-09": { task: "x" } }, revisions: [] }),
      "invalid-recurrence-snapshot",
    ],
    [
      "a snapshot without title",
      withState({
        exceptions: { "2026-03-09": { task: snapshot({ title: undefined }) } },
        revisions: [],
      }),
      "invalid-recurrence-snapshot",
    ],
    [
      "an empty snapshot on a revision that does not stop",
      withState({ exceptions: {}, revisions: [{ from: "2026-03-09", task: {} }] }),
      "invalid-recurrence-snapshot",
    ],
    [
      "a snapshot with an invalid rule",
      withState({
        exceptions: { "2026-03-09": { task: snapshot({ recurrenceRule: { version: 3 } }) } },
        revisions: [],
      }),
      "invalid-recurrence",
    ],
    [
      "a snapshot with a blank title",
      withState({
        exceptions: { "2026-03-09": { task: snapshot({ title: " " }) } },
        revisions: [],
      }),
      "invalid-task",
    ],
    [
      "a snapshot whose end lies before its start",
      withState({
        exceptions: {
          "2026-03-09": {
            task: snapshot({ startTime: "2026-03-09T10:00", endTime: "2026-03-09T09:00" }),
          },
        },
        revisions: [],
      }),
      "invalid-range",
    ],
  ])("refuses %s", (_, value, code) => {
    expect(codeOf(value)).toBe(code);
  });

  it.each<[string, Task]>([
    [
      "an end at the very instant of the start",
      task({ startTime: "2025-03-01T10:00", endTime: "2025-03-01T10:00" }),
    ],
    [
      "a date-only end on the start's day",
      task({ scheduledStart: "2025-03-01T22:00", scheduledEnd: "2025-03-01" }),
    ],
    [
      "a weekly task with empty days but a rule",
      task({ recurrenceFrequency: "weekly", recurringDays: [], recurrenceRule: weeklyRule }),
    ],
    [
      "a yearly task on 29 February",
      task({ recurrenceFrequency: "yearly", yearlyMonth: 2, yearlyDay: 29 }),
    ],
    [
      "a stopped revision with an empty snapshot and a changed day",
      withState({
        exceptions: { "2026-03-09": { cancelled: true }, "2026-03-16": { task: snapshot() } },
        revisions: [{ from: "2026-03-23", stopped: true, task: {} }],
      }),
    ],
    ["members of the phone app", task({ phoneOnly: { anything: [1, 2] } })],
  ])("accepts %s", (_, value) => {
    expect(codeOf(value)).toBe("valid");
  });

  it("accepts 200,000 characters of JSON and refuses 200,001", () => {
    const base = task({ padding: "" });
    const room = 200_000 - JSON.stringify(base).length;
    expect(codeOf({ ...base, padding: "x".repeat(room) })).toBe("valid");
    expect(codeOf({ ...base, padding: "x".repeat(room + 1) })).toBe("task-too-large");
    // Escaped characters count as written: six for each control character.
    const escaped = Math.floor(room / 6);
    expect(codeOf({ ...base, padding: "\u0001".repeat(escaped) })).toBe("valid");
    expect(codeOf({ ...base, padding: "\u0001".repeat(escaped + 1) })).toBe("task-too-large");
  });
});
