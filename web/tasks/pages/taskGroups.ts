// The groups a task list is shown in, the user's manual order of today, and paging.
import { parseDateTime } from "../dates";
import type { TaskCopy } from "../copy/buildTaskCopy";
import { shiftDay } from "../occurrences/dayShift";
import { isCompletedOn, taskAnchorDay } from "../occurrences/taskDays";
import { isOverdue } from "../todayQueries";
import { entryKey, isTodayDayView, type TaskEntry } from "./taskEntries";
import type { ListQuery } from "./taskListFilter";

export type GroupTone = "overdue" | "done";

export interface TaskGroup {
  key: string;
  label?: string;
  tone?: GroupTone;
  entries: TaskEntry[];
}

type GroupCopy = Pick<
  TaskCopy,
  "overdueGroup" | "completed" | "today" | "noDate" | "tomorrow" | "yesterday"
>;

/**
 * Whether a group's rows show their dates: not under a heading that already names the day
 * (a date, today) or in the done group.
 */
export function groupShowsDates(group: Pick<TaskGroup, "key">): boolean {
  return group.key !== "today" && group.key !== "done" && !/^\d{4}-\d{2}-\d{2}$/.test(group.key);
}

/** Whether the entry is completed on its day (today for one-off tasks). */
export function isEntryDone(entry: TaskEntry, today: string): boolean {
  return isCompletedOn(entry.task, entry.date ?? today);
}

function dropEmpty(groups: TaskGroup[]): TaskGroup[] {
  const kept = groups.filter((group) => group.entries.length > 0);
  if (kept.length !== 1) return kept;
  const [only] = kept;
  return [
    { key: only.key, entries: only.entries, tone: only.tone === "overdue" ? "overdue" : undefined },
  ];
}

function dayGroups(entries: TaskEntry[], copy: GroupCopy, today: string): TaskGroup[] {
  const overdue: TaskEntry[] = [];
  const done: TaskEntry[] = [];
  const open: TaskEntry[] = [];
  for (const entry of entries) {
    if (entry.date === undefined && isOverdue(entry.task, today)) overdue.push(entry);
    else if (isEntryDone(entry, today)) done.push(entry);
    else open.push(entry);
  }
  return dropEmpty([
    { key: "overdue", label: copy.overdueGroup, tone: "overdue", entries: overdue },
    { key: "today", label: copy.today, entries: open },
    { key: "done", label: copy.completed, tone: "done", entries: done },
  ]);
}

const yearFormats = new Map<string, Intl.DateTimeFormat>();

function format(locale: string, withYear: boolean): Intl.DateTimeFormat {
  const id = `${locale}|${withYear}`;
  let found = yearFormats.get(id);
  if (!found) {
    const options: Intl.DateTimeFormatOptions = {
      month: "long",
      day: "numeric",
      weekday: "short",
      ...(withYear ? { year: "numeric" } : {}),
    };
    try {
      found = new Intl.DateTimeFormat(locale, options);
    } catch {
      found = new Intl.DateTimeFormat(undefined, options);
    }
    yearFormats.set(id, found);
  }
  return found;
}

/** The heading of a day's group: no date, today, tomorrow, yesterday, else the day written out. */
export function dateGroupLabel(
  day: string | undefined,
  today: string,
  copy: GroupCopy,
  locale: string,
): string {
  if (day === undefined) return copy.noDate;
  if (day === today) return copy.today;
  if (day === shiftDay(today, 1)) return copy.tomorrow;
  if (day === shiftDay(today, -1)) return copy.yesterday;
  const date = parseDateTime(day);
  if (!date) return day;
  date.setHours(12);
  return format(locale, day.slice(0, 4) !== today.slice(0, 4)).format(date);
}

function groupDay(entry: TaskEntry): string | undefined {
  return entry.displayDate ?? entry.date ?? taskAnchorDay(entry.task);
}

function byDate(
  entries: TaskEntry[],
  copy: GroupCopy,
  today: string,
  locale: string,
  descending: boolean,
): TaskGroup[] {
  const groups = new Map<string, TaskEntry[]>();
  for (const entry of entries) {
    const key = groupDay(entry) ?? "none";
    const list = groups.get(key);
    if (list) list.push(entry);
    else groups.set(key, [entry]);
  }
  const days = [...groups.keys()].filter((key) => key !== "none").sort();
  if (descending) days.reverse();
  if (groups.has("none")) days.push("none");
  return days.map((key) => ({
    key,
    label: dateGroupLabel(key === "none" ? undefined : key, today, copy, locale),
    entries: groups.get(key)!,
  }));
}

/** The entries in the groups of the page, view and search. */
export function groupTaskEntries(
  entries: TaskEntry[],
  query: Pick<ListQuery, "page" | "view" | "search" | "today" | "locale">,
  copy: GroupCopy,
): TaskGroup[] {
  const { page, view, search, today, locale } = query;
  if (isTodayDayView(query)) return dayGroups(entries, copy, today);
  if ((page === "today" && view === "upcoming" && search.trim() === "") || page === "history") {
    return byDate(entries, copy, today, locale, page === "history");
  }
  return entries.length === 0 ? [] : [{ key: "all", entries }];
}

/** Today's entries in the stored order: the open ones in that order, then the done ones. */
export function manualOrderGroups(
  entries: TaskEntry[],
  order: readonly string[],
  today: string,
  copy: GroupCopy,
): TaskGroup[] {
  const position = new Map(order.map((key, index) => [key, index]));
  const place = (entry: TaskEntry) => position.get(entryKey(entry)) ?? Infinity;
  const open = entries.filter((entry) => !isEntryDone(entry, today));
  const done = entries.filter((entry) => isEntryDone(entry, today));
  open.sort((a, b) => place(a) - place(b));
  return dropEmpty([
    { key: "today", label: copy.today, entries: open },
    { key: "done", label: copy.completed, tone: "done", entries: done },
  ]);
}

export interface ShownGroup extends TaskGroup {
  /** How many entries the group has, shown or not. */
  total: number;
}

/** Groups cut to their first `limit` entries in all, each keeping its other fields. */
export function cutGroups<Group extends TaskGroup>(
  groups: readonly Group[],
  limit: number,
): Group[] {
  let room = limit;
  const cut: Group[] = [];
  for (const group of groups) {
    if (room <= 0) break;
    cut.push(
      group.entries.length <= room ? group : { ...group, entries: group.entries.slice(0, room) },
    );
    room -= group.entries.length;
  }
  return cut;
}

/** The groups cut to the first `limit` entries in all, and how many entries are left out. */
export function limitGroups(
  groups: TaskGroup[],
  limit: number,
): { groups: ShownGroup[]; hidden: number } {
  const all = groups
    .filter((group) => group.entries.length > 0)
    .map((group) => ({ ...group, total: group.entries.length }));
  const shown = cutGroups(all, limit);
  const count = (list: TaskGroup[]) => list.reduce((sum, group) => sum + group.entries.length, 0);
  return { groups: shown, hidden: count(all) - count(shown) };
}
