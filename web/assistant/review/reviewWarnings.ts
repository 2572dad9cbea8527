// The notes a review card shows beside a proposed task: a clash with another task's time and a
// time that has already passed.
import { chineseTextTag } from "../../shell/localisation";
import { dayKey, parseDateTime } from "../../tasks/dates";
import { isCompletedOn } from "../../tasks/occurrences/taskDays";
import type { Task } from "../../tasks/taskTypes";

const MINUTE = 60_000;

function dateTime(value: unknown): number | undefined {
  if (typeof value !== "string" || !value.includes("T")) return undefined;
  return parseDateTime(value)?.getTime();
}

/** The time a task takes on the calendar, or undefined for a task without a start time. */
export function taskTimeSpan(task: Task): { startMs: number; endMs: number } | undefined {
  const startMs = dateTime(task.scheduledStart ?? task.startTime);
  if (startMs === undefined) return undefined;
  const estimate = task.estimatedMinutes;
  const minutes = Math.max(
    15,
    typeof estimate === "number" && Number.isFinite(estimate) && estimate > 0 ? estimate : 30,
  );
  const given = dateTime(task.scheduledEnd ?? task.endTime);
  const endMs = given !== undefined && given > startMs ? given : startMs + minutes * MINUTE;
  return { startMs, endMs };
}

function firstTime(task: Task): string | undefined {
  for (const value of [task.reminderAt, task.scheduledStart, task.startTime, task.deadline]) {
    if (value !== undefined && value !== null) return typeof value === "string" ? value : undefined;
  }
  return undefined;
}

function moment(text: string): number | undefined {
  const parsed = parseDateTime(text);
  if (!parsed) return undefined;
  if (text.length === 10) parsed.setHours(23, 59, 59, 999);
  return parsed.getTime();
}

export function reviewWarnings(
  task: Task,
  tasks: readonly Task[],
  locale: string,
  now: Date = new Date(),
  excludedId?: string,
): string[] {
  const zh = chineseTextTag(locale);
  const chinese = locale.startsWith("zh");
  const warnings: string[] = [];
  const span = taskTimeSpan(task);
  if (span) {
    const today = dayKey(now);
    const clash = tasks.find((other) => {
      if (other.id === excludedId || other.archivedAt !== undefined) return false;
      if (isCompletedOn(other, today)) return false;
      const otherSpan = taskTimeSpan(other);
      return (
        otherSpan !== undefined && otherSpan.startMs < span.endMs && span.startMs < otherSpan.endMs
      );
    });
    if (clash) {
      warnings.push(
        chinese
          ? zh`與「${clash.title}」時段重疊，確認後將保留原有行程不自動挪動。`
          : `Overlaps with "${clash.title}" (existing schedule will not be moved).`,
      );
    }
  }
  const time = firstTime(task);
  const at = time?.trim() ? moment(time) : undefined;
  if (at !== undefined && at < now.getTime()) {
    warnings.push(
      chinese
        ? zh`設定的時間已過去，請確認是否需要調整。`
        : "This time has already passed. Please verify before saving.",
    );
  }
  return warnings;
}
