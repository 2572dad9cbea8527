// One occurrence of a recurring series as a task of its own.
import { materializeOccurrence } from "../../calendar/materialize";
import { digits } from "../../shell/time/digits";
import { dayKey, parseDateTime } from "../dates";
import {
  applySeriesProgress,
  hasSharedProgress,
  seriesProgress,
  withGoal,
} from "../goalProgress/series";
import type { Task } from "../taskTypes";
import { daysBetween, shiftDay } from "./dayShift";
import { occurrenceId } from "./taskDays";
import { effectiveVersion, exceptionSnapshot, versionAnchor } from "./version";

const MOVED_FIELDS = [
  "scheduledStart",
  "scheduledEnd",
  "startTime",
  "endTime",
  "reminderAt",
  "deadline",
] as const;

/** A date moved by whole days; a date-time keeps its local wall time, written without a zone. */
function moveDateText(text: string, days: number): string {
  if (text.length === 10) return shiftDay(text, days);
  const date = parseDateTime(text);
  if (!date) return text;
  const time = `${digits(date.getHours())}:${digits(date.getMinutes())}:${digits(date.getSeconds())}`;
  return `${shiftDay(dayKey(date), days)}T${time}`;
}

/** The older recurrence form: every date member moved by the days from the anchor to `day`. */
function moveOlderForm(version: Task, day: string): Task {
  const anchor = versionAnchor(version);
  const days = anchor === undefined ? Number.NaN : daysBetween(anchor, day);
  if (!Number.isInteger(days)) return version;
  const moved: Task = { ...version };
  for (const field of MOVED_FIELDS) {
    const text = version[field];
    if (typeof text === "string") moved[field] = moveDateText(text, days);
  }
  return moved;
}

/** The series itself with the progress shared by its occurrences on its goal. */
export function withSeriesProgress(task: Task): Task {
  if (!hasSharedProgress(task)) return task;
  const series = seriesProgress(task);
  const goal = series && applySeriesProgress(task, series);
  return goal ? withGoal(task, goal) : task;
}

/** The occurrence of a series on a day: the version in force with its dates on that day. */
export function projectOccurrence(task: Task, day: string): Task {
  const version = effectiveVersion(task, day) ?? task;
  let occurrence: Task;
  if (exceptionSnapshot(task, day)) occurrence = version;
  else if (version.recurrenceRule) occurrence = materializeOccurrence(version, day);
  else occurrence = moveOlderForm(version, day);
  occurrence = {
    ...occurrence,
    id: occurrenceId(task.id, day),
    isCompleted: Array.isArray(task.completedDates) && task.completedDates.includes(day),
  };
  if (hasSharedProgress(task)) {
    const series = seriesProgress(task);
    const goal = series && applySeriesProgress(occurrence, series);
    if (goal) occurrence = withGoal(occurrence, goal);
  }
  return occurrence;
}
