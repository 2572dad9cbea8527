// The entries of a task list: a task, or one occurrence of a series, with the day it is
// shown under.
import { shiftDay } from "../occurrences/dayShift";
import { projectOccurrence } from "../occurrences/project";
import { occurrencesInRange } from "../occurrences/range";
import { isCompletedOn, taskAnchorDay } from "../occurrences/taskDays";
import { isRecurring } from "../recurring";
import type { Task } from "../taskTypes";
import { nextOccurrenceFrom, type ListQuery } from "./taskListFilter";

export interface TaskEntry {
  task: Task;
  /** The occurrence's day, for an entry of a series. */
  date?: string;
  /** The series as it is on that day. */
  projection?: Task;
  /** The day the entry is listed under. */
  displayDate?: string;
}

/** The entry's key: the task id, with "::" and the day for an occurrence. */
export function entryKey(entry: TaskEntry): string {
  return entry.date === undefined ? entry.task.id : `${entry.task.id}::${entry.date}`;
}

/** Whether the query lists today's entries in the overdue, today and done groups. */
export function isTodayDayView(query: Pick<ListQuery, "page" | "view" | "search">): boolean {
  return query.page === "today" && query.view === "today" && query.search.trim() === "";
}

/** How far back and forward a series is listed on the history page. */
export function historyRange(query: Pick<ListQuery, "from" | "until" | "today">) {
  return {
    from: query.from || shiftDay(query.today, -90),
    until: query.until || query.today,
  };
}

function laterDay(a: string, b: string): string {
  return a > b ? a : b;
}

function seriesEntries(task: Task, query: ListQuery): TaskEntry[] {
  if (query.page === "history") {
    if (query.view === "archived") return [{ task }];
    const { from, until } = historyRange(query);
    const occurrences = occurrencesInRange(task, from, until);
    if (occurrences.length === 0) return query.from || query.until ? [] : [{ task }];
    return occurrences
      .filter(
        (occurrence) =>
          query.view !== "completed" || isCompletedOn(task, occurrence.date as string),
      )
      .map((occurrence) => ({
        task,
        date: occurrence.date,
        projection: occurrence.task,
        displayDate: occurrence.days[0],
      }));
  }
  const first = query.view === "upcoming" ? shiftDay(query.today, 1) : query.today;
  const next = nextOccurrenceFrom(task, first);
  if (next === undefined) return [{ task }];
  const projection = projectOccurrence(task, next);
  return [
    {
      task,
      date: next,
      projection,
      displayDate: laterDay(taskAnchorDay(projection) ?? next, first),
    },
  ];
}

function todayEntriesOf(task: Task, today: string): TaskEntry[] {
  const occurrences = occurrencesInRange(task, today, today).filter(
    (occurrence) => occurrence.date !== undefined,
  );
  if (occurrences.length === 0) return [{ task }];
  return occurrences.map((occurrence) => ({
    task,
    date: occurrence.date,
    projection: occurrence.task,
    displayDate: today,
  }));
}

/** The entries of the listed tasks, in the list's order. */
export function listEntries(tasks: readonly Task[], query: ListQuery): TaskEntry[] {
  const dayView = isTodayDayView(query);
  return tasks.flatMap((task) => {
    if (dayView) return todayEntriesOf(task, query.today);
    if (!isRecurring(task)) return [{ task }];
    return seriesEntries(task, query);
  });
}
