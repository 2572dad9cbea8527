// The version of a recurring series in force on a day, and whether the series occurs that day.
import { materializeOccurrence } from "../../calendar/materialize";
import { CLOCK_FIELDS, ruleOccursOn, type RecurrenceRule } from "../../calendar/recurrence";
import { isDayKey } from "../dates";
import { isRecurring } from "../recurring";
import { isObject, sameJson } from "../structure/text";
import {
  TASK_SNAPSHOT_KEYS,
  type RecurrenceException,
  type RecurrenceRevision,
  type Task,
  type TaskSnapshot,
} from "../taskTypes";
import { shiftDay, weekdayOf } from "./dayShift";
import { dayOfText, taskAnchorDay } from "./taskDays";

/** The snapshot members of a task (or snapshot) that are set. */
export function snapshotOf(task: object): TaskSnapshot {
  const source = task as Record<string, unknown>;
  const snapshot: Record<string, unknown> = {};
  for (const key of TASK_SNAPSHOT_KEYS) {
    if (source[key] !== undefined) snapshot[key] = source[key];
  }
  return snapshot as TaskSnapshot;
}

/** The task with every snapshot member replaced: members the snapshot lacks become unset. */
export function layOver(task: Task, snapshot: TaskSnapshot): Task {
  const result: Record<string, unknown> = { ...task };
  for (const key of TASK_SNAPSHOT_KEYS) {
    if (snapshot[key] !== undefined) result[key] = snapshot[key];
    else delete result[key];
  }
  return result as Task;
}

export function exceptionOf(task: Task, day: string): RecurrenceException | undefined {
  const exceptions = task.recurrenceState?.exceptions;
  if (!isObject(exceptions) || !Object.hasOwn(exceptions, day)) return undefined;
  const exception = exceptions[day];
  return isObject(exception) ? exception : undefined;
}

/** The snapshot that replaces one day of the series, when there is one. */
export function exceptionSnapshot(task: Task, day: string): TaskSnapshot | undefined {
  const snapshot = exceptionOf(task, day)?.task;
  return isObject(snapshot) ? snapshot : undefined;
}

/** The revisions sorted by their first day. */
export function sortedRevisions(task: Task): RecurrenceRevision[] {
  const revisions = task.recurrenceState?.revisions;
  if (!Array.isArray(revisions)) return [];
  return revisions
    .filter(isObject)
    .sort((a, b) => (a.from < b.from ? -1 : a.from > b.from ? 1 : 0));
}

/** The revision with the greatest `from` not after the day. */
function revisionInForce(task: Task, day: string): RecurrenceRevision | undefined {
  let found: RecurrenceRevision | undefined;
  for (const revision of sortedRevisions(task)) {
    if (revision.from <= day) found = revision;
  }
  return found;
}

/**
 * The snapshot members that say when a series recurs. A day's own snapshot does not need them:
 * a day with a snapshot occurs whatever its rule says.
 */
export const RECURRENCE_KEYS = [
  "recurrenceFrequency",
  "recurrenceRule",
  "recurrenceStartDate",
  "recurrenceEndDate",
  "recurringDays",
  "monthlyDay",
  "yearlyMonth",
  "yearlyDay",
] as const satisfies readonly (keyof TaskSnapshot)[];

/** The stretch's version in force on a day, before the day's own snapshot; none when stopped. */
function stretchVersion(task: Task, day: string): Task | undefined {
  const revision = revisionInForce(task, day);
  if (revision?.stopped === true) return undefined;
  return revision ? layOver(task, revision.task) : task;
}

/**
 * Per rule object, the rule as an occurrence carries it (anchored on its day), by the day and the
 * members the anchoring reads. A series keeps its rule object across edits of single days.
 */
const anchoredRules = new WeakMap<RecurrenceRule, Map<string, RecurrenceRule | undefined>>();

function ruleOn(version: Task, rule: RecurrenceRule, day: string): RecurrenceRule | undefined {
  const key = JSON.stringify([day, version.taskCategory, ...CLOCK_FIELDS.map((f) => version[f])]);
  let days = anchoredRules.get(rule);
  if (!days) {
    days = new Map();
    anchoredRules.set(rule, days);
  }
  if (!days.has(key)) days.set(key, materializeOccurrence(version, day).recurrenceRule);
  return days.get(key);
}

/** The recurrence members of a version as its occurrence on the day carries them. */
function recurrenceOn(version: Task, day: string): TaskSnapshot {
  const members: Record<string, unknown> = {};
  for (const key of RECURRENCE_KEYS) {
    if (version[key] !== undefined) members[key] = version[key];
  }
  if (version.recurrenceRule) members.recurrenceRule = ruleOn(version, version.recurrenceRule, day);
  return members as TaskSnapshot;
}

/** A day's snapshot that holds no recurrence member takes those of the version it replaces. */
function withVersionRecurrence(snapshot: TaskSnapshot, version: Task, day: string): TaskSnapshot {
  if (RECURRENCE_KEYS.some((key) => snapshot[key] !== undefined)) return snapshot;
  return { ...snapshot, ...recurrenceOn(version, day) };
}

/**
 * The snapshot of an edited occurrence as the day's exception stores it: without the recurrence
 * members when they are exactly those the day takes from the series, so that a series edited
 * day by day stores each day's own values only.
 */
export function daySnapshot(task: Task, day: string, occurrence: object): TaskSnapshot {
  const snapshot = snapshotOf(occurrence);
  const version = stretchVersion(task, day);
  if (!version) return snapshot;
  const series = recurrenceOn(version, day);
  if (!RECURRENCE_KEYS.every((key) => sameJson(snapshot[key], series[key]))) return snapshot;
  const compact: Record<string, unknown> = { ...snapshot };
  for (const key of RECURRENCE_KEYS) delete compact[key];
  return compact as TaskSnapshot;
}

/** The series as it stands on a day, or undefined when the day is cancelled or stopped. */
export function effectiveVersion(task: Task, day: string): Task | undefined {
  const version = stretchVersion(task, day);
  if (!version || exceptionOf(task, day)?.cancelled === true) return undefined;
  const snapshot = exceptionSnapshot(task, day);
  return snapshot ? layOver(version, withVersionRecurrence(snapshot, version, day)) : version;
}

/** The day a version of a series counts its dates from. */
export function versionAnchor(version: Task): string | undefined {
  return (
    taskAnchorDay(version) ??
    dayOfText(version.recurrenceStartDate?.slice(0, 10)) ??
    dayOfText(version.createdAt)
  );
}

/** The first day of a version of a series. */
export function seriesStartDay(version: Task): string | undefined {
  const ruleStart = version.recurrenceRule?.dtstart?.slice(0, 10);
  return (
    version.recurrenceStartDate?.slice(0, 10) ??
    (isDayKey(ruleStart) ? ruleStart : undefined) ??
    taskAnchorDay(version) ??
    dayOfText(version.createdAt)
  );
}

function dayOfMonth(day: string): number {
  return Number(day.slice(8, 10));
}

/** Whether the older recurrence members (frequency, weekdays, month and year days) hit a day. */
function olderFormOccurs(version: Task, day: string, start: string | undefined): boolean {
  switch (version.recurrenceFrequency ?? "weekly") {
    case "daily":
      return true;
    case "weekly":
      return Array.isArray(version.recurringDays) && version.recurringDays.includes(weekdayOf(day));
    case "monthly": {
      const wanted = version.monthlyDay ?? (start === undefined ? undefined : dayOfMonth(start));
      return dayOfMonth(day) === wanted;
    }
    case "yearly":
      return (
        Number(day.slice(5, 7)) === version.yearlyMonth &&
        dayOfMonth(day) === (version.yearlyDay ?? 1)
      );
    default:
      return false;
  }
}

/**
 * Whether the task has an occurrence on the day. `ruleHolds` tells that the rule of the version
 * in force on the day is already known to occur on it, so that it is not expanded again.
 */
export function occursOnDay(task: Task, day: string, ruleHolds = false): boolean {
  if (!isRecurring(task)) return taskAnchorDay(task) === day;
  if (!isDayKey(day)) return false;
  if (exceptionOf(task, day)?.cancelled === true) return false;
  const version = stretchVersion(task, day);
  if (!version) return false;
  if (exceptionSnapshot(task, day)) return true;
  const start = seriesStartDay(version);
  if (start !== undefined && day < start) return false;
  const end = version.recurrenceEndDate?.slice(0, 10);
  if (end !== undefined && day > end) return false;
  if (version.recurrenceRule) return ruleHolds || ruleOccursOn(version.recurrenceRule, day);
  return olderFormOccurs(version, day, start);
}

/** One stretch of a series: a version and the days it governs (open ends unbounded). */
export interface Stretch {
  version: Task;
  first?: string;
  last?: string;
}

/** The stretches of a series that are not stopped: the task itself, then each revision. */
export function seriesStretches(task: Task): Stretch[] {
  const revisions = sortedRevisions(task);
  const lastBefore = (index: number) =>
    index < revisions.length ? shiftDay(revisions[index].from, -1) : undefined;
  const stretches: Stretch[] = [{ version: task, last: lastBefore(0) }];
  revisions.forEach((revision, index) => {
    if (revision.stopped === true) return;
    stretches.push({
      version: layOver(task, revision.task),
      first: revision.from,
      last: lastBefore(index + 1),
    });
  });
  return stretches;
}
