import { describe, expect, it } from "vitest";
import { createTask } from "../../tasks/taskRecord";
import type { Task } from "../../tasks/taskTypes";
import { layoutDayColumns, openingScrollMinute, timedSpan } from "./hourLayout";

function task(id: string, members: Partial<Task> = {}): Task {
  return createTask({ id, title: id, taskType: "schedule", ...members });
}

const layout = (tasks: Task[], day: string) => layoutDayColumns(tasks, day, (item) => item);

const blockOf = (tasks: Task[], day: string) =>
  layout(tasks, day).timed.map((block) => ({
    id: block.occurrence.id,
    startMinute: block.startMinute,
    endMinute: block.endMinute,
    column: block.column,
    columns: block.columns,
    continuesBefore: block.continuesBefore,
    continuesAfter: block.continuesAfter,
  }));

describe("timedSpan", () => {
  it.each<[string, Partial<Task>, [string, string] | null]>([
    [
      "a start and an end",
      { startTime: "2026-03-10T09:00:00", endTime: "2026-03-10T10:15:00" },
      ["2026-03-10T09:00:00", "2026-03-10T10:15:00"],
    ],
    [
      "a start without an end lasts 30 minutes",
      { scheduledStart: "2026-03-10T09:00:00" },
      ["2026-03-10T09:00:00", "2026-03-10T09:30:00"],
    ],
    [
      "an end before the start lasts 30 minutes",
      { startTime: "2026-03-10T09:00:00", endTime: "2026-03-10T08:00:00" },
      ["2026-03-10T09:00:00", "2026-03-10T09:30:00"],
    ],
    [
      "startTime wins over scheduledStart, as in the reminders",
      {
        startTime: "2026-03-10T11:00:00",
        scheduledStart: "2026-03-10T09:00:00",
        endTime: "2026-03-10T12:00:00",
      },
      ["2026-03-10T11:00:00", "2026-03-10T12:00:00"],
    ],
    [
      "a reminder at its reminder time, ignoring any end",
      { taskType: "reminder", reminderAt: "2026-03-10T07:00:00", endTime: "2026-03-10T09:00:00" },
      ["2026-03-10T07:00:00", "2026-03-10T07:30:00"],
    ],
    [
      "a timed deadline alone",
      { deadline: "2026-03-10T17:00:00" },
      ["2026-03-10T17:00:00", "2026-03-10T17:30:00"],
    ],
    ["a bare-date deadline", { deadline: "2026-03-10" }, null],
    ["a bare-date start", { startTime: "2026-03-10", reminderAt: "2026-03-10T08:00:00" }, null],
    ["an all-day task", { startTime: "2026-03-10T09:00:00", calendarAllDay: true }, null],
    ["an unreadable time", { startTime: "2026-03-10T25:00:00" }, null],
  ])("%s", (_, members, expected) => {
    const span = timedSpan(task("t", members));
    expect(span && [span.start, span.end]).toEqual(
      expected && [new Date(expected[0]), new Date(expected[1])],
    );
  });
});

describe("layoutDayColumns", () => {
  it("packs 09:00, 09:30 and 10:00 hour-long tasks in two columns", () => {
    const tasks = [
      task("c", { startTime: "2026-03-10T10:00:00", endTime: "2026-03-10T11:00:00" }),
      task("a", { startTime: "2026-03-10T09:00:00", endTime: "2026-03-10T10:00:00" }),
      task("b", { startTime: "2026-03-10T09:30:00", endTime: "2026-03-10T10:30:00" }),
      task("d", { startTime: "2026-03-10T13:00:00", endTime: "2026-03-10T14:00:00" }),
    ];
    expect(blockOf(tasks, "2026-03-10")).toMatchObject([
      { id: "a", startMinute: 540, endMinute: 600, column: 0, columns: 2 },
      { id: "b", startMinute: 570, endMinute: 630, column: 1, columns: 2 },
      { id: "c", startMinute: 600, endMinute: 660, column: 0, columns: 2 },
      { id: "d", startMinute: 780, endMinute: 840, column: 0, columns: 1 },
    ]);
  });

  it("splits an overnight task over its two days", () => {
    const late = [
      task("late", { startTime: "2026-03-10T23:50:00", endTime: "2026-03-11T00:20:00" }),
    ];
    expect(blockOf(late, "2026-03-10")).toEqual([
      {
        id: "late",
        startMinute: 1410,
        endMinute: 1440,
        column: 0,
        columns: 1,
        continuesBefore: false,
        continuesAfter: true,
      },
    ]);
    expect(blockOf(late, "2026-03-11")).toEqual([
      {
        id: "late",
        startMinute: 0,
        endMinute: 30,
        column: 0,
        columns: 1,
        continuesBefore: true,
        continuesAfter: false,
      },
    ]);
    expect(layout(late, "2026-03-12")).toEqual({ allDay: late, timed: [] });
  });

  it("draws a 10-minute meeting 30 minutes long and a task at 23:55 from 23:30", () => {
    const tasks = [
      task("short", { startTime: "2026-03-10T08:00:00", endTime: "2026-03-10T08:10:00" }),
      task("last", { startTime: "2026-03-10T23:55:00", endTime: "2026-03-10T23:58:00" }),
    ];
    expect(blockOf(tasks, "2026-03-10")).toMatchObject([
      { id: "short", startMinute: 480, endMinute: 510 },
      { id: "last", startMinute: 1410, endMinute: 1440 },
    ]);
  });

  it("puts untimed items in the all-day row", () => {
    const untimed = [task("day", { deadline: "2026-03-10" }), task("none")];
    expect(layout(untimed, "2026-03-10")).toEqual({ allDay: untimed, timed: [] });
  });
});

describe("openingScrollMinute", () => {
  const visible = 600;
  it.each<[string, { startMinute: number; continuesBefore: boolean }[], number | null, number]>([
    ["nothing scheduled: 45 minutes before 08:00", [], null, 435],
    ["an early block", [{ startMinute: 360, continuesBefore: false }], null, 315],
    [
      "a block continuing from yesterday does not count",
      [{ startMinute: 0, continuesBefore: true }],
      null,
      435,
    ],
    ["never above the top", [{ startMinute: 20, continuesBefore: false }], null, 0],
    ["22:00 today below the visible part: 20:00", [], 1320, 1200],
    ["now within the visible part", [], 900, 435],
  ])("%s", (_, blocks, now, expected) => {
    expect(openingScrollMinute(blocks, now, visible)).toBe(expected);
  });
});
