import { describe, expect, it } from "vitest";
import { taskDefaults } from "../tasks/taskRecord";
import type { Task } from "../tasks/taskTypes";
import { portraitRequest, weekCounts } from "./toolsModel";

const now = new Date("2025-03-12T15:00:00"); // a Wednesday

function task(id: string, fields: Partial<Task> = {}): Task {
  return { ...taskDefaults(id, "2025-01-01T00:00:00.000Z"), ...fields };
}

describe("weekCounts", () => {
  const tasks = [
    task("done-last-week", { isCompleted: true, completedDates: ["2025-03-07"] }),
    task("done-this-week", { isCompleted: true, completedDates: ["2025-03-11"] }),
    task("open-this-week", { scheduledStart: "2025-03-14T10:00:00" }),
    task("open-next-week", { scheduledStart: "2025-03-18T10:00:00" }),
    task("done-scheduled", {
      scheduledStart: "2025-03-13T10:00:00",
      isCompleted: true,
      completedDates: ["2025-03-13"],
    }),
    // Daily from Monday: seven occurrences this week, Tuesday's done.
    task("daily", {
      scheduledStart: "2025-03-10T08:00:00",
      recurrenceFrequency: "daily",
      completedDates: ["2025-03-11"],
    }),
    task("habit-this-week", { checkIns: ["2025-03-10T07:00:00.000Z", "2025-02-01"] }),
    task("habit-last-week", { checkIns: ["2025-03-03"] }),
  ];

  it("counts this week's completions, open occurrences and check-ins", () => {
    expect(weekCounts(tasks, now, "monday")).toEqual({ done: 3, open: 7, habits: 1 });
  });

  it("follows the week's first day", () => {
    // Sunday 9 to Saturday 15: the daily series shows from Monday on (six days, one done),
    // and the completion of Friday 7 stays last week's.
    expect(weekCounts(tasks, now, "sunday")).toEqual({ done: 3, open: 6, habits: 1 });
  });

  it("writes the counts and the locale into the request", () => {
    expect(portraitRequest("zh-TW", { done: 3, open: 7, habits: 1 })).toBe(
      "Summarize the user's week briefly in zh-TW: completed=3, remaining=7, activeHabits=1.",
    );
  });
});
