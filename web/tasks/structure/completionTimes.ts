// Per-day completion instants of a task (`structure.completionTimes`).
import { dayKey, instantMs, isDayKey, isStrictInstant } from "../dates";
import type { Task } from "../taskTypes";
import type { TaskStructure } from "./structureTypes";
import { isObject, sameJson } from "./text";

const MAX_DAYS = 400;

/** Day keys of real dates mapped to strict instants, as ISO UTC, sorted, the latest 400. */
export function sanitizeCompletionTimes(value: unknown): Record<string, string> | undefined {
  if (!isObject(value)) return undefined;
  const days = Object.keys(value)
    .filter((day) => isDayKey(day) && isStrictInstant(value[day]))
    .sort()
    .slice(-MAX_DAYS);
  if (days.length === 0) return undefined;
  const result: Record<string, string> = {};
  for (const day of days) result[day] = new Date(instantMs(value[day] as string)).toISOString();
  return result;
}

export interface CompletionTimeOptions {
  /** The instant of the change. */
  at: Date;
  /** Instants the user gave for newly completed days. */
  explicit?: Record<string, string>;
  /** Corrected instants of days that were already completed. */
  corrected?: Record<string, string>;
}

function withCompletionTimes(task: Task, times: Record<string, string> | undefined): Task {
  const structure: TaskStructure = { ...task.structure };
  if (times) structure.completionTimes = times;
  else delete structure.completionTimes;
  const next: Task = { ...task };
  if (Object.keys(structure).length > 0) next.structure = structure;
  else delete next.structure;
  return next;
}

/** The next task with its completion times brought up to date after a change from `previous`. */
export function rebuildCompletionTimes(
  previous: Task | undefined,
  next: Task,
  options: CompletionTimeOptions,
): Task {
  const oneOffCompletion = previous !== undefined && !previous.isCompleted && next.isCompleted;
  const known = new Set(previous && !oneOffCompletion ? previous.completedDates : []);
  const defaultDay =
    previous !== undefined && (!next.isCompleted || oneOffCompletion)
      ? dayKey(options.at)
      : undefined;
  const previousTimes = sanitizeCompletionTimes(previous?.structure?.completionTimes) ?? {};
  const ownTimes = isObject(next.structure?.completionTimes)
    ? (next.structure.completionTimes as Record<string, unknown>)
    : {};
  const times: Record<string, unknown> = {};
  for (const day of new Set(next.completedDates.filter(isDayKey))) {
    const before = previousTimes[day];
    let time: unknown;
    if (known.has(day)) {
      time = options.corrected?.[day] ?? before;
    } else {
      const given = [options.explicit?.[day], ownTimes[day]].find(
        (candidate) => candidate !== undefined && candidate !== before,
      );
      time = given ?? (day === defaultDay ? options.at.toISOString() : undefined);
    }
    if (time !== undefined) times[day] = time;
  }
  const rebuilt = sanitizeCompletionTimes(times);
  return sameJson(rebuilt, next.structure?.completionTimes)
    ? next
    : withCompletionTimes(next, rebuilt);
}

/** The completion instant of a completed task's day: its occurrence day, else its latest day. */
export function completionInstant(task: Task): string | undefined {
  if (!task.isCompleted) return undefined;
  const occurrenceDay = /::(\d{4}-\d{2}-\d{2})$/.exec(task.id)?.[1];
  const day = occurrenceDay ?? task.completedDates.filter(isDayKey).sort().at(-1);
  const time = day === undefined ? undefined : task.structure?.completionTimes?.[day];
  return isStrictInstant(time) ? time : undefined;
}
