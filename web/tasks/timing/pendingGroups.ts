// The All to-dos view's lines: every open task once (a series as its next open occurrence),
// grouped from overdue to undated, with the counts of the view's subtitle.
import { dayKey } from "../dates";
import { parseOccurrenceId } from "../occurrences/taskDays";
import { isRecurring } from "../recurring";
import type { Task } from "../taskTypes";
import { isPendingCandidate, nextPendingOccurrence } from "./nextPending";
import { taskTiming, type TaskTiming } from "./taskTiming";

export const PENDING_GROUPS = ["overdue", "today", "next7Days", "later", "undated"] as const;
export type PendingGroupKey = (typeof PENDING_GROUPS)[number];

export type PendingSort = "deadline" | "name" | "createdAt";

export interface PendingEntry {
  /** The stored task. */
  task: Task;
  /** The task itself, or the occurrence chosen for a series. */
  projection: Task;
  /** The occurrence day of an occurrence. */
  date?: string;
  /** The local day of the timing's moment. */
  displayDate?: string;
  timing: TaskTiming;
}

export interface PendingGroup {
  key: PendingGroupKey;
  entries: PendingEntry[];
}

export interface PendingGroups {
  groups: PendingGroup[];
  totalCount: number;
  soonCount: number;
  overdueCount: number;
}

export interface PendingOptions {
  query?: string;
  sort?: PendingSort;
  locale: string;
  /** Whether a category passes the page's category filter. */
  matchesCategory?: (category: string) => boolean;
}

export function pendingEntries(tasks: readonly Task[], now: Date): PendingEntry[] {
  if (!Number.isFinite(now.getTime())) return [];
  const ids = new Set(tasks.map((task) => task.id));
  const taken = new Set<string>();
  const entries: PendingEntry[] = [];
  for (const task of tasks) {
    if (task.archivedAt !== undefined || taken.has(task.id)) continue;
    taken.add(task.id);
    const { taskId, day } = parseOccurrenceId(task.id);
    if (day !== undefined && taskId !== task.id && ids.has(taskId)) continue;
    const projection =
      isRecurring(task) && day === undefined ? nextPendingOccurrence(task, now) : task;
    if (!projection || !isPendingCandidate(projection)) continue;
    const timing = taskTiming(projection, now);
    entries.push({
      task,
      projection,
      date: parseOccurrenceId(projection.id).day,
      displayDate: timing.date ? dayKey(timing.date) : undefined,
      timing,
    });
  }
  return entries;
}

function groupOf(timing: TaskTiming): PendingGroupKey {
  if (timing.state === "past" || timing.state === "overdue") return "overdue";
  if (timing.state === "undated") return "undated";
  if (timing.state === "ongoing" || timing.dayDifference === 0) return "today";
  return (timing.dayDifference ?? 0) <= 7 ? "next7Days" : "later";
}

function isSoon(timing: TaskTiming): boolean {
  if (timing.state === "ongoing") return true;
  if (timing.state === "overdue" || timing.state === "past") return false;
  return timing.dayDifference !== null && timing.dayDifference >= 0 && timing.dayDifference <= 7;
}

function searchText(task: Task): string {
  return [task.title, task.note, task.category, task.location]
    .map((text) => (typeof text === "string" ? text : ""))
    .join("\n")
    .toLowerCase();
}

function collator(locale: string): Intl.Collator {
  try {
    return new Intl.Collator(locale);
  } catch {
    return new Intl.Collator();
  }
}

function createdMs(task: Task): number {
  const ms = Date.parse(task.createdAt);
  return Number.isNaN(ms) ? Number.NEGATIVE_INFINITY : ms;
}

function comparer(sort: PendingSort, locale: string) {
  const names = collator(locale);
  const byName = (a: PendingEntry, b: PendingEntry) =>
    names.compare(a.projection.title, b.projection.title) ||
    (a.projection.id < b.projection.id ? -1 : a.projection.id > b.projection.id ? 1 : 0);
  if (sort === "name") return byName;
  if (sort === "createdAt") {
    return (a: PendingEntry, b: PendingEntry) =>
      Math.sign(createdMs(b.task) - createdMs(a.task)) || byName(a, b);
  }
  const moment = (entry: PendingEntry) => entry.timing.date?.getTime() ?? Number.POSITIVE_INFINITY;
  return (a: PendingEntry, b: PendingEntry) => {
    const difference = moment(a) - moment(b);
    return (Number.isNaN(difference) ? 0 : Math.sign(difference)) || byName(a, b);
  };
}

export function groupPendingTasks(
  tasks: readonly Task[],
  now: Date,
  options: PendingOptions,
): PendingGroups {
  const entries = pendingEntries(tasks, now);
  const query = (options.query ?? "").trim().toLocaleLowerCase(options.locale);
  const shown = entries.filter(
    (entry) =>
      (query === "" || searchText(entry.projection).includes(query)) &&
      (options.matchesCategory?.(entry.projection.category) ?? true),
  );
  const compare = comparer(options.sort ?? "deadline", options.locale);
  const groups = PENDING_GROUPS.map((key) => ({
    key,
    entries: shown.filter((entry) => groupOf(entry.timing) === key).sort(compare),
  })).filter((group) => group.entries.length > 0);
  return {
    groups,
    totalCount: entries.length,
    soonCount: entries.filter((entry) => isSoon(entry.timing)).length,
    overdueCount: entries.filter((entry) => entry.timing.state === "overdue").length,
  };
}
