// Which tasks a task page lists, and in which order: the search and category filter, then
// the page's and the view's own rules.
import { isHabit } from "../../trackers/habits/habits";
import { categoryLabel } from "../../shell/localisation";
import { categoryMatches } from "../categories/accountCategories";
import { dayKey, parseDateTime } from "../dates";
import { shiftDay } from "../occurrences/dayShift";
import { daysUntilTarget } from "../occurrences/goalMeasures";
import { nextVisibleOccurrence, occurrencesInRange } from "../occurrences/range";
import { isCompletedOn, isMemoTask, isParcelTask, taskAnchorDay } from "../occurrences/taskDays";
import { isRecurring } from "../recurring";
import type { Task } from "../taskTypes";
import { isGoalTask, isOneOffDoneToday, isOverdue } from "../todayQueries";

export type TaskPage = "today" | "calendar" | "goals" | "history";

export type TaskView =
  "today" | "pending" | "upcoming" | "unscheduled" | "all" | "ongoing" | "completed" | "archived";

/** The view a page opens with. */
export const FIRST_VIEW: Record<TaskPage, TaskView> = {
  today: "today",
  calendar: "all",
  goals: "ongoing",
  history: "all",
};

/** The views a page offers, in the order of its view buttons. */
export const PAGE_VIEWS: Record<TaskPage, TaskView[]> = {
  today: ["today", "pending", "upcoming", "unscheduled", "all"],
  calendar: [],
  goals: ["ongoing", "completed"],
  history: ["all", "completed", "archived"],
};

export interface ListQuery {
  page: TaskPage;
  view: TaskView;
  /** The search text as typed. */
  search: string;
  /** The chosen category, or empty for all. */
  category: string;
  categoryParents: Record<string, string>;
  memos: boolean;
  today: string;
  /** The history range's first and last day, or empty. */
  from: string;
  until: string;
  locale: string;
}

/** The tasks the list pages work on: neither parcels nor habits. */
export function pageTasks(tasks: readonly Task[]): Task[] {
  return tasks.filter((task) => !isParcelTask(task) && !isHabit(task));
}

/** A series, or a one-off task that has no day, is open and is neither goal nor memo. */
export function isUnscheduled(task: Task): boolean {
  return (
    task.archivedAt === undefined &&
    !isGoalTask(task) &&
    !isMemoTask(task) &&
    !task.isCompleted &&
    !isRecurring(task) &&
    taskAnchorDay(task) === undefined
  );
}

/**
 * A series' first occurrence that shows on or after the day. Older repeat fields without a
 * rule are searched a year ahead (four years for yearly ones).
 */
export function nextOccurrenceFrom(task: Task, day: string): string | undefined {
  return nextVisibleOccurrence(task, day);
}

function lower(text: string, locale: string): string {
  try {
    return text.toLocaleLowerCase(locale);
  } catch {
    return text.toLowerCase();
  }
}

function text(value: unknown): string {
  return typeof value === "string" ? value : "";
}

/** Whether the task's title, note, category, location or goal outcome holds the search. */
export function matchesSearch(task: Task, search: string, locale: string): boolean {
  const wanted = lower(search.trim(), locale);
  if (wanted === "") return true;
  const category = text(task.category);
  const haystack = [
    text(task.title),
    text(task.note),
    category,
    category ? categoryLabel(locale, category) : "",
    text(task.location),
    text(task.structure?.goal?.target),
  ].join(" ");
  return lower(haystack, locale).includes(wanted);
}

function createdDay(task: Task): string | undefined {
  const created = parseDateTime(text(task.createdAt));
  return created ? dayKey(created) : undefined;
}

function inHistoryRange(task: Task, from: string, until: string): boolean {
  if (isRecurring(task) || (from === "" && until === "")) return true;
  const first = from || "1900-01-01";
  const last = until || "9999-12-31";
  if (taskAnchorDay(task) !== undefined) return occurrencesInRange(task, first, last).length > 0;
  const created = createdDay(task);
  return created !== undefined && created >= first && created <= last;
}

function everCompleted(task: Task): boolean {
  return isRecurring(task) ? (task.completedDates ?? []).length > 0 : task.isCompleted === true;
}

function occursOn(task: Task, day: string): boolean {
  return occurrencesInRange(task, day, day).length > 0;
}

function keepsTask(task: Task, query: ListQuery, searching: boolean): boolean {
  const { page, view, today } = query;
  if (page === "goals") {
    if (!isGoalTask(task)) return false;
    return view === "completed"
      ? task.isCompleted === true
      : task.isCompleted !== true && task.archivedAt === undefined;
  }
  if (page === "today" && query.memos) return isMemoTask(task) && task.archivedAt === undefined;
  if (page !== "history") {
    if (!searching && (isGoalTask(task) || isMemoTask(task))) return false;
    if (task.archivedAt !== undefined) return false;
  }
  if (page === "calendar") return true;
  if (page === "history") {
    if (view === "completed" && !everCompleted(task)) return false;
    if (view === "archived" && task.archivedAt === undefined) return false;
    return inHistoryRange(task, query.from, query.until);
  }
  if (searching || view === "all") return true;
  if (view === "unscheduled") return isUnscheduled(task);
  if (view === "upcoming") {
    if (isRecurring(task)) return nextOccurrenceFrom(task, shiftDay(today, 1)) !== undefined;
    const anchor = taskAnchorDay(task);
    return anchor !== undefined && anchor > today;
  }
  if (view === "pending") return !isCompletedOn(task, today);
  return occursOn(task, today) || isOverdue(task, today) || isOneOffDoneToday(task, today);
}

function priorityOf(task: Task): number {
  return typeof task.priority === "number" ? task.priority : 0;
}

function compareGoals(today: string) {
  return (a: Task, b: Task) => {
    const left = daysUntilTarget(a, today) ?? Infinity;
    const right = daysUntilTarget(b, today) ?? Infinity;
    if (left !== right) return left < right ? -1 : 1;
    return priorityOf(b) - priorityOf(a);
  };
}

function compareTasks(today: string) {
  return (a: Task, b: Task) => {
    const doneA = isCompletedOn(a, today) ? 1 : 0;
    const doneB = isCompletedOn(b, today) ? 1 : 0;
    if (doneA !== doneB) return doneA - doneB;
    const anchorA = taskAnchorDay(a) ?? "9999";
    const anchorB = taskAnchorDay(b) ?? "9999";
    if (anchorA !== anchorB) return anchorA < anchorB ? -1 : 1;
    return priorityOf(b) - priorityOf(a);
  };
}

/** The page tasks the page lists for its view, search and category, in the page's order. */
export function listTasks(tasks: readonly Task[], query: ListQuery): Task[] {
  const searching = query.search.trim() !== "";
  const listed = tasks.filter(
    (task) =>
      matchesSearch(task, query.search, query.locale) &&
      (query.category === "" ||
        categoryMatches(task.category, query.category, query.categoryParents)) &&
      keepsTask(task, query, searching),
  );
  return listed.sort(
    query.page === "goals" ? compareGoals(query.today) : compareTasks(query.today),
  );
}

/** The categories the filter offers: the account's and those the tasks use, in the locale's order. */
export function filterCategories(
  categories: readonly string[],
  tasks: readonly Task[],
  locale: string,
): string[] {
  const names = new Set(categories);
  for (const task of tasks) {
    if (text(task.category).trim() !== "") names.add(task.category);
  }
  let collator: Intl.Collator;
  try {
    collator = new Intl.Collator(locale);
  } catch {
    collator = new Intl.Collator();
  }
  return [...names].sort(collator.compare);
}
