import { describe, expect, it } from "vitest";
import { createTask } from "../taskRecord";
import type { Task } from "../taskTypes";
import {
  dayLabel,
  deadlineLabel,
  shortDateLabel,
  taskClockLabel,
  taskTimeRange,
} from "./dateLabels";

// Times are local wall times, so every label reads the same in every process time zone.
const task = (fields: Partial<Task>) => createTask({ id: "t", title: "T", ...fields });
const DUE = "Due {time}";
// The web view's formats may put narrow spaces around the day period and the range dash.
const plain = (text: string) => text.replace(/[\u202f\u2009\u00a0]/g, " ");

describe("time labels", () => {
  it.each([
    ["24h", "09:05"],
    ["12h", "9:05 AM"],
    [undefined, "9:05 AM"],
  ] as const)("reads a start at five past nine as %s → %s", (format, text) => {
    expect(plain(taskClockLabel(task({ startTime: "2026-03-10T09:05" }), "en-US", format))).toBe(
      text,
    );
  });

  it("reads the afternoon with the day period on the 12-hour clock and without it on the 24-hour one", () => {
    const afternoon = task({ reminderAt: "2026-03-10T21:30", startTime: "2026-03-10T08:00" });
    expect(plain(taskClockLabel(afternoon, "en-US", "12h"))).toBe("9:30 PM");
    expect(taskClockLabel(afternoon, "en-US", "24h")).toBe("21:30");
  });

  it.each([
    ["an all-day task", { startTime: "2026-03-10T09:00", calendarAllDay: true }],
    ["a date-only start", { scheduledStart: "2026-03-10" }],
    ["a start that does not parse", { startTime: "2026-02-30T09:00" }],
    ["no time at all", {}],
  ])("shows no clock time for %s", (_, fields) => {
    for (const format of ["12h", "24h", undefined] as const) {
      expect(taskClockLabel(task(fields), "en-US", format)).toBe("");
    }
  });

  it.each([
    ["24h", "09:00 – 10:30"],
    ["12h", "9:00 – 10:30 AM"],
  ] as const)("shows a meeting on one day as the range of its two times (%s)", (format, text) => {
    const meeting = task({ startTime: "2026-03-10T09:00", endTime: "2026-03-10T10:30" });
    expect(plain(taskTimeRange(meeting, "en-US", format))).toBe(text);
  });

  it.each([
    ["24h", "22:00 – Mar 11 01:00"],
    ["12h", "10:00 PM – Mar 11 1:00 AM"],
  ] as const)("shows a meeting across midnight with the end's day (%s)", (format, text) => {
    const late = task({ scheduledStart: "2026-03-10T22:00", scheduledEnd: "2026-03-11T01:00" });
    expect(plain(taskTimeRange(late, "en-US", format))).toBe(text);
  });

  it.each([
    ["a reminder", { taskType: "reminder" as const }],
    ["a reminder by purpose", { taskCategory: "reminder" }],
    ["an end before the start", { endTime: "2026-03-10T08:00" }],
    ["a date-only end", { endTime: "2026-03-10" }],
  ])("falls back to the clock time for %s", (_, fields) => {
    const meeting = task({ startTime: "2026-03-10T09:00", endTime: "2026-03-10T10:30", ...fields });
    expect(taskTimeRange(meeting, "en-US", "24h")).toBe("09:00");
  });
});

describe("deadline labels", () => {
  const due = task({ deadline: "2026-03-12T17:00" });

  it("shows the deadline's time, and its day when it is not the shown day", () => {
    expect(deadlineLabel(due, DUE, "en-US", "2026-03-12", "24h")).toBe("Due 17:00");
    expect(deadlineLabel(due, DUE, "en-US", "2026-03-10", "24h")).toBe("Mar 12 Due 17:00");
    expect(deadlineLabel(due, DUE, "en-US", undefined, "24h")).toBe("Due 17:00");
  });

  it("shows nothing for an all-day task or a date-only deadline", () => {
    expect(deadlineLabel({ ...due, calendarAllDay: true }, DUE, "en-US", "2026-03-10")).toBe("");
    expect(deadlineLabel(task({ deadline: "2026-03-12" }), DUE, "en-US", "2026-03-10")).toBe("");
  });
});

describe("day labels", () => {
  it("writes a day short or long, in the locale", () => {
    expect(dayLabel("2026-03-10", "en-US")).toBe("Mar 10");
    expect(dayLabel("2026-03-10", "en-US", true)).toBe("Tuesday, March 10");
    expect(dayLabel("2026-03-10", "zh-TW")).toBe("3月10日");
  });

  it("adds the year only when it is not this year", () => {
    const today = new Date(2026, 2, 10, 12);
    expect(shortDateLabel(new Date(2026, 11, 31, 23, 30), today, "en-US")).toBe("Dec 31");
    expect(shortDateLabel(new Date(2027, 0, 1, 0, 30), today, "en-US")).toBe("Jan 1, 2027");
  });
});
