// The time a proposed task names first (reminder, start or deadline), as people read it.
import { parseDateTime } from "../../tasks/dates";
import { clockTime, dayLabel } from "../../tasks/row/dateLabels";
import type { Task } from "../../tasks/taskTypes";

export function taskWhenLabel(task: Task, locale: string): string {
  const value = [task.reminderAt, task.scheduledStart, task.startTime, task.deadline].find(
    (field): field is string => typeof field === "string" && field.trim() !== "",
  );
  if (!value) return "";
  const day = dayLabel(value, locale);
  const moment = value.includes("T") ? parseDateTime(value) : undefined;
  return moment ? `${day} ${clockTime(moment, locale)}` : day;
}
