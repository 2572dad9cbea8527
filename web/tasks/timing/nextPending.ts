// The next occurrence of a recurring task that is still to do, and which tasks count as open
// to-dos at all.
import { nextOccurrenceDay, ruleDayKey } from "../../calendar/recurrence";
import { dayKey, isDayKey, parseDateTime } from "../dates";
import { daysBetween, daysFrom, shiftDay } from "../occurrences/dayShift";
import { projectOccurrence } from "../occurrences/project";
import { occurrencesInRange } from "../occurrences/range";
import { isMemoTask, isParcelTask } from "../occurrences/taskDays";
import { layOver, occursOnDay, sortedRevisions, versionAnchor } from "../occurrences/version";
import { isObject } from "../structure/text";
import type { RecurrenceException, Task } from "../taskTypes";
import { isGoalTask } from "../todayQueries";
import { taskTiming } from "./taskTiming";

const LAST_DAY = "9998-12-31";
/** How far a series without a rule is searched day by day. */
const OLDER_FORM_SEARCH_DAYS = 8 * 366;
const RULE_ATTEMPTS = 4;

/** An open to-do: not archived, not completed, not a goal, a parcel or a memo. */
export function isPendingCandidate(task: Task): boolean {
  return (
    task.archivedAt === undefined &&
    task.isCompleted !== true &&
    !isGoalTask(task) &&
    !isParcelTask(task) &&
    !isMemoTask(task)
  );
}

function withExceptions(task: Task, exceptions: Record<string, RecurrenceException>): Task {
  const state = task.recurrenceState;
  return {
    ...task,
    recurrenceState: {
      ...(isObject(state) ? state : {}),
      exceptions,
      revisions: Array.isArray(state?.revisions) ? state.revisions : [],
    },
  };
}

/**
 * The working view counts every completed day as cancelled; the scanning view also cancels
 * every day that has an exception, which the search visits on its own.
 */
function views(task: Task): { working: Task; scanning: Task; exceptionDays: string[] } {
  const stored = task.recurrenceState?.exceptions;
  const exceptions: Record<string, RecurrenceException> = isObject(stored) ? { ...stored } : {};
  for (const day of Array.isArray(task.completedDates) ? task.completedDates : []) {
    if (typeof day === "string") exceptions[day] = { ...exceptions[day], cancelled: true };
  }
  const exceptionDays = Object.keys(exceptions);
  const cancelled = Object.fromEntries(exceptionDays.map((day) => [day, { cancelled: true }]));
  return {
    working: withExceptions(task, exceptions),
    scanning: withExceptions(task, cancelled),
    exceptionDays,
  };
}

interface Version {
  task: Task;
  from?: string;
  stopped: boolean;
}

function seriesVersions(task: Task): Version[] {
  return [
    { task, stopped: false },
    ...sortedRevisions(task).map((revision) => ({
      task: layOver(task, revision.task),
      from: revision.from,
      stopped: revision.stopped === true,
    })),
  ];
}

function boundDay(text: unknown): string | undefined {
  return typeof text === "string" && text.length === 10 && isDayKey(text) ? text : undefined;
}

function latest(days: (string | undefined)[]): string | undefined {
  return days.reduce<string | undefined>(
    (found, day) => (day !== undefined && (found === undefined || day > found) ? day : found),
    undefined,
  );
}

function earliest(days: (string | undefined)[]): string | undefined {
  return days.reduce<string | undefined>(
    (found, day) => (day !== undefined && (found === undefined || day < found) ? day : found),
    undefined,
  );
}

/**
 * The day a version's search starts from: today moved back by the days from its anchor to its
 * own timing moment (never forward: a moment before the anchor moves nothing).
 */
function searchStart(version: Task, now: Date, today: string): string {
  const anchor = versionAnchor(version);
  const moment = taskTiming(version, now).date;
  const lead = anchor !== undefined && moment !== null ? daysBetween(anchor, dayKey(moment)) : 0;
  const day = shiftDay(today, -Math.max(0, Number.isInteger(lead) ? lead : 0));
  const rule = version.recurrenceRule;
  if (!rule) return day;
  const midnight = parseDateTime(day);
  return midnight ? shiftDay(ruleDayKey(midnight, rule), -1) : day;
}

/** The first day from `from` to `to` on which the scanning view occurs. */
function firstScannedDay(version: Task, scanning: Task, from: string, to: string): string | null {
  const rule = version.recurrenceRule;
  if (rule) {
    for (let day = nextOccurrenceDay(rule, from); day !== null && day <= to;) {
      if (occursOnDay(scanning, day)) return day;
      day = nextOccurrenceDay(rule, shiftDay(day, 1));
    }
    return null;
  }
  const last = earliest([to, shiftDay(from, OLDER_FORM_SEARCH_DAYS)])!;
  for (const day of daysFrom(from, last)) if (occursOnDay(scanning, day)) return day;
  return null;
}

function momentOf(task: Task, now: Date): number {
  return taskTiming(task, now).date?.getTime() ?? Number.POSITIVE_INFINITY;
}

/** The still open occurrence of a series with the earliest moment, or null. */
export function nextPendingOccurrence(task: Task, now: Date): Task | null {
  if (!Number.isFinite(now.getTime())) return null;
  const today = dayKey(now);
  const { working, scanning, exceptionDays } = views(task);
  const candidates = new Map<string, Task>();
  const consider = (occurrence: Task): boolean => {
    if (!isPendingCandidate(occurrence)) return false;
    const timing = taskTiming(occurrence, now);
    const accepted =
      timing.state === "ongoing" || (timing.date !== null && dayKey(timing.date) >= today);
    if (accepted) candidates.set(occurrence.id, occurrence);
    return accepted;
  };

  for (const day of exceptionDays) {
    if (occursOnDay(working, day)) consider(projectOccurrence(working, day));
  }

  const versions = seriesVersions(task);
  versions.forEach((entry, index) => {
    if (entry.stopped) return;
    const version = entry.task;
    const rule = version.recurrenceRule;
    const ruleStart = rule
      ? boundDay(rule.dtstart?.slice(0, 10))
      : (versionAnchor(version) ?? today);
    let from = latest([
      searchStart(version, now, today),
      entry.from,
      boundDay(version.recurrenceStartDate),
      ruleStart,
    ])!;
    const nextFrom = versions[index + 1]?.from;
    const to = earliest([
      nextFrom === undefined ? LAST_DAY : shiftDay(nextFrom, -1),
      boundDay(version.recurrenceEndDate?.slice(0, 10)),
    ])!;
    for (let attempt = 0; attempt < (rule ? RULE_ATTEMPTS : 1); attempt += 1) {
      const day = firstScannedDay(version, scanning, from, to);
      if (day === null || consider(projectOccurrence(working, day))) break;
      from = shiftDay(day, 1);
    }
  });

  for (const entry of occurrencesInRange(working, today, today)) {
    if (taskTiming(entry.task, now).state === "ongoing") consider(entry.task);
  }

  let best: Task | null = null;
  for (const candidate of candidates.values()) {
    if (best === null) {
      best = candidate;
      continue;
    }
    const difference = momentOf(candidate, now) - momentOf(best, now);
    if (difference < 0 || (difference === 0 && candidate.id < best.id)) best = candidate;
  }
  return best;
}
