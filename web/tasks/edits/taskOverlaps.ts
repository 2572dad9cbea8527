// Whether a task's clock time clashes with other open tasks of the account.
import { dayKey, parseDateTime } from "../dates";
import { chineseTextTag } from "../../shell/localisation";
import { occurrencesInRange } from "../occurrences/range";
import { isCompletedOn, parseOccurrenceId } from "../occurrences/taskDays";
import { isRecurring } from "../recurring";
import type { Task } from "../taskTypes";
import type { Account } from "../workspaceTypes";

export interface TimedInterval {
  start: Date;
  end: Date;
}

function clockTime(value: string | undefined): Date | undefined {
  if (typeof value !== "string" || value.length === 10) return undefined;
  return parseDateTime(value);
}

/** The task's start and end as moments; none for reminders, all-day tasks and bare dates. */
export function timedInterval(task: Task): TimedInterval | undefined {
  if (task.taskType === "reminder" || task.taskCategory === "reminder") return undefined;
  if (task.calendarAllDay === true) return undefined;
  const start = clockTime(task.startTime ?? task.scheduledStart);
  const end = clockTime(task.endTime ?? task.scheduledEnd);
  if (!start || !end || end.getTime() <= start.getTime()) return undefined;
  return { start, end };
}

/** The other open tasks of the account whose time overlaps the task's; touching is no overlap. */
export function taskOverlaps(account: Account, task: Task): Task[] {
  const interval = timedInterval(task);
  if (!interval) return [];
  const from = dayKey(interval.start);
  const to = dayKey(new Date(interval.end.getTime() - 1));
  const ownId = parseOccurrenceId(task.id).taskId;
  const clashes: Task[] = [];
  for (const candidate of account.tasks) {
    if (candidate.id === ownId || candidate.archivedAt !== undefined) continue;
    const recurring = isRecurring(candidate);
    if (!recurring && candidate.isCompleted) continue;
    const clashing = occurrencesInRange(candidate, from, to).some((entry) => {
      if (recurring && entry.date !== undefined && isCompletedOn(candidate, entry.date)) {
        return false;
      }
      if (!recurring && entry.task.isCompleted) return false;
      const other = timedInterval(entry.task);
      return (
        other !== undefined &&
        other.start.getTime() < interval.end.getTime() &&
        other.end.getTime() > interval.start.getTime()
      );
    });
    if (clashing) clashes.push(candidate);
  }
  return clashes;
}

/** The question asked before saving a clashing time, naming the first three tasks. */
export function overlapQuestion(locale: string, clashes: readonly Task[]): string {
  const zh = chineseTextTag(locale);
  const head = locale.startsWith("zh")
    ? zh`這個時段與其他任務重疊。仍要保存嗎？`
    : "This time overlaps another task. Save anyway?";
  const lines = clashes.slice(0, 3).map((task) => `• ${task.title}`);
  if (clashes.length > 3) lines.push("…");
  return `${head}\n\n${lines.join("\n")}`;
}
