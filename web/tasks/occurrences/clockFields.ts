// The fields a task's clock moments are read from. The reminders, the task timing and the
// calendar's hour grid all read a task's start and end through these, so that one task rings,
// counts down and sits in the grid at the same time: `startTime` before `scheduledStart`,
// `endTime` before `scheduledEnd`, the first that is not empty.
import type { Task } from "../taskTypes";

function firstNonEmpty(...values: unknown[]): string | undefined {
  return values.find((value): value is string => typeof value === "string" && value !== "");
}

export function clockStartText(task: Partial<Task>): string | undefined {
  return firstNonEmpty(task.startTime, task.scheduledStart);
}

export function clockEndText(task: Partial<Task>): string | undefined {
  return firstNonEmpty(task.endTime, task.scheduledEnd);
}
