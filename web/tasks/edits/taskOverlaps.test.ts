import { describe, expect, it } from "vitest";
import { createTask } from "../taskRecord";
import type { Task } from "../taskTypes";
import { createAccount } from "../workspace";
import { overlapQuestion, taskOverlaps, timedInterval } from "./taskOverlaps";

const task = (id: string, members: Partial<Task>) => createTask({ id, title: id, ...members });

/** Mondays from 3 March 2025, 10:00 to 11:00 local time. */
const weekly = (members: Partial<Task> = {}) =>
  task("weekly", {
    startTime: "2025-03-03T10:00:00",
    endTime: "2025-03-03T11:00:00",
    recurrenceRule: {
      version: 1,
      dtstart: "2025-03-03T10:00:00",
      rules: [{ frequency: "weekly", interval: 1 }],
    },
    ...members,
  });

const saved = (start: string, end: string, members: Partial<Task> = {}) =>
  task("saved", { startTime: start, endTime: end, ...members });

describe("timedInterval", () => {
  it.each([
    [
      "start and end times",
      { startTime: "2025-03-17T10:00:00", endTime: "2025-03-17T11:00:00" },
      60,
    ],
    [
      "scheduled times",
      { scheduledStart: "2025-03-17T10:00:00", scheduledEnd: "2025-03-17T10:30:00" },
      30,
    ],
    [
      "a reminder",
      { taskType: "reminder", startTime: "2025-03-17T10:00:00", endTime: "2025-03-17T11:00:00" },
      null,
    ],
    [
      "a reminder by category",
      {
        taskCategory: "reminder",
        startTime: "2025-03-17T10:00:00",
        endTime: "2025-03-17T11:00:00",
      },
      null,
    ],
    [
      "an all-day task",
      { calendarAllDay: true, startTime: "2025-03-17T10:00:00", endTime: "2025-03-17T11:00:00" },
      null,
    ],
    ["bare dates", { startTime: "2025-03-17", endTime: "2025-03-18" }, null],
    ["no end", { startTime: "2025-03-17T10:00:00" }, null],
    [
      "an end before the start",
      { startTime: "2025-03-17T10:00:00", endTime: "2025-03-17T09:00:00" },
      null,
    ],
    [
      "an end equal to the start",
      { startTime: "2025-03-17T10:00:00", endTime: "2025-03-17T10:00:00" },
      null,
    ],
  ] as [string, Partial<Task>, number | null][])("%s", (_name, members, minutes) => {
    const interval = timedInterval(task("t", members));
    expect(interval ? (interval.end.getTime() - interval.start.getTime()) / 60_000 : null).toBe(
      minutes,
    );
  });
});

describe("taskOverlaps", () => {
  const cases: [string, Task[], Task, string[]][] = [
    [
      "touching intervals do not overlap",
      [task("other", { startTime: "2025-03-17T11:00:00", endTime: "2025-03-17T12:00:00" })],
      saved("2025-03-17T10:00:00", "2025-03-17T11:00:00"),
      [],
    ],
    [
      "an open weekly occurrence overlaps",
      [weekly()],
      saved("2025-03-17T10:30:00", "2025-03-17T11:30:00"),
      ["weekly"],
    ],
    [
      "a weekly occurrence completed on that day does not",
      [weekly({ completedDates: ["2025-03-17"] })],
      saved("2025-03-17T10:30:00", "2025-03-17T11:30:00"),
      [],
    ],
    [
      "a weekly series on another weekday does not",
      [weekly()],
      saved("2025-03-18T10:30:00", "2025-03-18T11:30:00"),
      [],
    ],
    [
      "a completed one-off never counts",
      [
        task("done", {
          startTime: "2025-03-17T10:00:00",
          endTime: "2025-03-17T11:00:00",
          isCompleted: true,
          completedDates: ["2025-03-17"],
        }),
      ],
      saved("2025-03-17T10:30:00", "2025-03-17T11:30:00"),
      [],
    ],
    [
      "an archived task never counts",
      [
        task("old", {
          startTime: "2025-03-17T10:00:00",
          endTime: "2025-03-17T11:00:00",
          archivedAt: "2025-03-01T00:00:00.000Z",
        }),
      ],
      saved("2025-03-17T10:30:00", "2025-03-17T11:30:00"),
      [],
    ],
    [
      "a span over midnight counts on the first day",
      [task("night", { startTime: "2025-03-17T23:00:00", endTime: "2025-03-18T02:00:00" })],
      saved("2025-03-17T23:30:00", "2025-03-17T23:45:00"),
      ["night"],
    ],
    [
      "a span over midnight counts on the second day",
      [task("night", { startTime: "2025-03-17T23:00:00", endTime: "2025-03-18T02:00:00" })],
      saved("2025-03-18T01:00:00", "2025-03-18T03:00:00"),
      ["night"],
    ],
    [
      "all-day tasks and reminders never count",
      [
        task("day", {
          calendarAllDay: true,
          startTime: "2025-03-17T00:00:00",
          endTime: "2025-03-18T00:00:00",
        }),
        task("ping", {
          taskType: "reminder",
          startTime: "2025-03-17T10:00:00",
          endTime: "2025-03-17T11:00:00",
        }),
      ],
      saved("2025-03-17T10:00:00", "2025-03-17T11:00:00"),
      [],
    ],
    [
      "an all-day task being saved is not checked",
      [task("other", { startTime: "2025-03-17T10:00:00", endTime: "2025-03-17T11:00:00" })],
      saved("2025-03-17T10:00:00", "2025-03-17T11:00:00", { calendarAllDay: true }),
      [],
    ],
    [
      "the saved task itself, also as an occurrence id, is no candidate",
      [weekly()],
      {
        ...weekly(),
        id: "weekly::2025-03-17",
        startTime: "2025-03-17T10:30:00",
        endTime: "2025-03-17T11:30:00",
        recurrenceRule: undefined,
      },
      [],
    ],
  ];
  it.each(cases)("%s", (_name, others, target, expected) => {
    const account = { ...createAccount(), tasks: others };
    expect(taskOverlaps(account, target).map((clash) => clash.id)).toEqual(expected);
  });
});

describe("overlapQuestion", () => {
  const clashes = ["A", "B", "C", "D"].map((title) => task(title, {}));
  it("names the first three titles and marks more", () => {
    expect(overlapQuestion("en", clashes)).toBe(
      "This time overlaps another task. Save anyway?\n\n• A\n• B\n• C\n…",
    );
    expect(overlapQuestion("zh-TW", clashes.slice(0, 1))).toBe(
      "這個時段與其他任務重疊。仍要保存嗎？\n\n• A",
    );
  });
});
