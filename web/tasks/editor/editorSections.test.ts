import { describe, expect, it } from "vitest";
import { createTask } from "../taskRecord";
import type { Task } from "../taskTypes";
import {
  applyFrequency,
  applyRuleForFrequency,
  clearRecurrence,
  filledSections,
  fromDateTimeInput,
  setAllDay,
  setTaskType,
  toDateInput,
  toDateTimeInput,
} from "./editorSections";

const base = (fields: Partial<Task> = {}) => createTask({ title: "Walk", ...fields });

describe("filledSections", () => {
  const cases: [string, Partial<Task>, string[]][] = [
    ["a plain new task", {}, []],
    ["a reminder without a time", { taskType: "reminder" }, ["time"]],
    ["an all-day flag alone", { calendarAllDay: true }, ["time"]],
    ["a lead time alone", { notificationLeadMinutes: 0 }, ["time"]],
    ["an older weekly repeat", { recurringDays: [2] }, ["repeat"]],
    [
      "category, location and note",
      { category: "Work", location: "Desk", note: "n" },
      ["category", "location", "note"],
    ],
    [
      "checklist and goal",
      {
        structure: {
          items: [{ id: "a", title: "x", isCompleted: false, source: "input" }],
          goal: { target: "" },
        },
      },
      ["checklist", "goal"],
    ],
    ["effort away from its defaults", { priority: 51 }, ["effort"]],
    ["a template", { template: "class" }, ["more"]],
    ["the general template", { template: "general" }, []],
    ["a habit", { taskCategory: "habit" }, ["more"]],
    ["a waiting note", { structure: { waitingFor: "Ann" } }, ["more"]],
    [
      "an attachment",
      {
        attachments: [
          {
            id: "p",
            kind: "photo",
            relativePath: "x",
            fileName: "a.jpg",
            mimeType: "image/jpeg",
            byteSize: 1,
            createdAt: "2026-01-01T00:00:00.000Z",
          },
        ],
      },
      ["attachments"],
    ],
  ];
  it.each(cases)("%s", (_, fields, sections) => {
    expect(filledSections(base(fields))).toEqual(sections);
  });

  it("lists the sections in their own order", () => {
    expect(
      filledSections(base({ note: "n", scheduledStart: "2026-03-04", category: "Home" })),
    ).toEqual(["time", "category", "note"]);
  });
});

describe("date inputs", () => {
  it.each([
    [undefined, ""],
    ["2026-03-04", "2026-03-04T00:00"],
    ["2026-03-04T09:30:00", "2026-03-04T09:30"],
    ["2026-03-04T09:30", "2026-03-04T09:30"],
    ["garbage+08:00", ""],
  ])("toDateTimeInput(%s) is %s", (value, text) => {
    expect(toDateTimeInput(value)).toBe(text);
  });

  it("shows a zoned value as the local wall time of that instant", () => {
    const value = "2026-03-04T09:30:00Z";
    const local = new Date(value);
    const expected = `${local.getFullYear()}-${String(local.getMonth() + 1).padStart(2, "0")}-${String(local.getDate()).padStart(2, "0")}T${String(local.getHours()).padStart(2, "0")}:${String(local.getMinutes()).padStart(2, "0")}`;
    expect(toDateTimeInput(value)).toBe(expected);
    expect(toDateTimeInput("2026-03-04T17:30:00+0800")).toBe(
      toDateTimeInput("2026-03-04T09:30:00Z"),
    );
    if (process.env.TZ === "Asia/Taipei") expect(toDateTimeInput(value)).toBe("2026-03-04T17:30");
    if (process.env.TZ === "America/New_York")
      expect(toDateTimeInput(value)).toBe("2026-03-04T04:30");
  });

  it("stores field texts with seconds and emptied fields as absent", () => {
    expect(fromDateTimeInput("")).toBeUndefined();
    expect(fromDateTimeInput("2026-03-04T09:30")).toBe("2026-03-04T09:30:00");
    expect(fromDateTimeInput("2026-03-04T09:30:15")).toBe("2026-03-04T09:30:15");
  });

  it("gives a date field the local day of the value", () => {
    expect(toDateInput("2026-03-04")).toBe("2026-03-04");
    expect(toDateInput("2026-03-04T23:30:00")).toBe("2026-03-04");
    expect(toDateInput("2026-03-04T23:30:00Z")).toBe(
      process.env.TZ === "Asia/Taipei" ? "2026-03-05" : "2026-03-04",
    );
    expect(toDateInput("2026-02-30")).toBe("");
  });
});

describe("setAllDay", () => {
  it("turns a 14:30 start with 45 minutes into 09:00 to 09:45 and back", () => {
    const timed = base({
      estimatedMinutes: 45,
      scheduledStart: "2026-03-04T14:30:00",
      startTime: "2026-03-04T14:30:00",
      scheduledEnd: "2026-03-05T15:00:00",
      endTime: "2026-03-05T15:00:00",
    });
    const allDay = setAllDay(timed, true);
    expect([allDay.scheduledStart, allDay.startTime, allDay.scheduledEnd, allDay.endTime]).toEqual([
      "2026-03-04",
      "2026-03-04",
      "2026-03-05",
      "2026-03-05",
    ]);
    const back = setAllDay(allDay, false);
    expect(back.calendarAllDay).toBe(false);
    expect([back.scheduledStart, back.scheduledEnd, back.endTime]).toEqual([
      "2026-03-04T09:00:00",
      "2026-03-05T09:45:00",
      "2026-03-05T09:45:00",
    ]);
  });

  it("puts an end that would not follow the start one length after it", () => {
    const task = setAllDay(
      base({ scheduledStart: "2026-03-04", scheduledEnd: "2026-03-04" }),
      false,
    );
    expect(task.scheduledEnd).toBe("2026-03-04T09:25:00");
    const noStart = setAllDay(base({ scheduledEnd: "2026-03-04" }), false);
    expect(noStart.scheduledEnd).toBe("2026-03-04T10:00:00");
  });

  it("switches the task's rule with it and re-times the rule to the new start", () => {
    const rule = {
      version: 1 as const,
      dtstart: "2026-03-04T14:30:00",
      rules: [{ frequency: "daily" as const, interval: 1 }],
    };
    const task = base({ scheduledStart: "2026-03-04T14:30:00", recurrenceRule: rule });
    const allDay = setAllDay(task, true);
    expect(allDay.recurrenceRule).toMatchObject({ allDay: true, dtstart: "2026-03-04" });
    expect(setAllDay(allDay, false).recurrenceRule).toMatchObject({
      dtstart: "2026-03-04T09:00:00",
    });
    expect(setAllDay(allDay, false).recurrenceRule?.allDay).toBeUndefined();
  });
});

describe("setTaskType", () => {
  it("keeps the time across a reminder and back", () => {
    const task = base({ scheduledStart: "2026-03-04T09:30:00", startTime: "2026-03-04T09:30:00" });
    const reminder = setTaskType(task, "reminder");
    expect(reminder).toMatchObject({
      taskType: "reminder",
      taskCategory: "reminder",
      reminderAt: "2026-03-04T09:30:00",
    });
    const schedule = setTaskType(reminder, "schedule");
    expect(schedule).toMatchObject({
      taskType: "schedule",
      taskCategory: "schedule",
      scheduledStart: "2026-03-04T09:30:00",
    });
  });

  it("gives a reminder without a start its reminder time as start, all-day for a bare day", () => {
    const reminder = base({
      taskType: "reminder",
      taskCategory: "reminder",
      reminderAt: "2026-03-04",
    });
    const schedule = setTaskType(reminder, "schedule");
    expect(schedule).toMatchObject({
      scheduledStart: "2026-03-04",
      startTime: "2026-03-04",
      calendarAllDay: true,
    });
    const timed = setTaskType({ ...reminder, reminderAt: "2026-03-04T08:00:00" }, "schedule");
    expect(timed.calendarAllDay).toBeUndefined();
  });
});

describe("repeat choices", () => {
  it("presses the start's weekday for weekly and takes its day for monthly", () => {
    const wednesday = base({ scheduledStart: "2026-03-04T09:00:00" });
    expect(applyFrequency(wednesday, "weekly").recurringDays).toEqual([3]);
    const january31 = base({ scheduledStart: "2026-01-31T09:00:00" });
    expect(applyFrequency(january31, "monthly")).toMatchObject({
      recurrenceFrequency: "monthly",
      recurrenceStartDate: "2026-01-31",
      monthlyDay: 31,
      yearlyMonth: 1,
      yearlyDay: 31,
    });
  });

  it("keeps chosen weekdays and a month day, and drops a rule", () => {
    const task = base({
      scheduledStart: "2026-03-04",
      recurringDays: [1, 5],
      monthlyDay: 2,
      recurrenceRule: {
        version: 1,
        dtstart: "2026-03-04",
        allDay: true,
        rules: [{ frequency: "daily", interval: 1 }],
      },
    });
    const weekly = applyFrequency(task, "weekly");
    expect(weekly.recurringDays).toEqual([1, 5]);
    expect(weekly.monthlyDay).toBe(2);
    expect(weekly.recurrenceRule).toBeUndefined();
  });

  it("builds a rule for custom repeat from the older fields", () => {
    const task = applyFrequency(base({ scheduledStart: "2026-03-04T09:30:00" }), "weekly");
    const custom = applyRuleForFrequency({ ...task, recurringDays: [1, 3] }, "weekly");
    expect(custom.recurrenceRule).toEqual({
      version: 1,
      dtstart: "2026-03-04T09:30:00",
      rules: [{ frequency: "weekly", interval: 1, byWeekday: [{ day: 1 }, { day: 3 }] }],
    });
    expect(custom.recurringDays).toBeUndefined();
    expect(custom.recurrenceFrequency).toBe("weekly");
  });

  it("removes the whole recurrence, exceptions and revisions included", () => {
    const task = base({
      recurrenceFrequency: "daily",
      recurrenceStartDate: "2026-03-04",
      recurrenceState: { exceptions: { "2026-03-05": { cancelled: true } }, revisions: [] },
    });
    const cleared = clearRecurrence(task);
    expect(Object.keys(cleared).filter((key) => key.startsWith("recurr"))).toEqual([]);
  });
});
