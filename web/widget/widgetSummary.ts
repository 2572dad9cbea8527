// The summary the main window publishes to the desktop widget: today's open entries, the
// counts, the running focus timer and the widget's texts.
import { textDirection } from "../shell/theme/rootAttributes";
import type { ThemeSetting } from "../shell/theme/rootAttributes";
import { isRecurring } from "../tasks/recurring";
import type { Task } from "../tasks/taskTypes";
import {
  isOverdue,
  taskTimeLabel,
  todayEntries,
  todayEntryKey,
  type TodayEntry,
} from "../tasks/todayQueries";
import type { FocusTimer } from "../tasks/workspaceTypes";

export interface WidgetItem {
  key: string;
  taskId: string;
  /** Present only for an occurrence of a recurring task. */
  date?: string;
  title: string;
  time: string;
  overdue: boolean;
  canToggle: boolean;
}

export interface WidgetLabels {
  open: string;
  add: string;
  hide: string;
  complete: string;
  empty: string;
  allDone: string;
  overdue: string;
  focus: string;
}

export interface WidgetSummary {
  locale: string;
  dir: "rtl" | "ltr";
  theme: ThemeSetting;
  date: string;
  items: WidgetItem[];
  more: number;
  done: number;
  focus: { title: string; endsAt: number | null; remainingMs: number } | null;
  labels: WidgetLabels;
}

export interface WidgetSummaryInput {
  tasks: readonly Task[];
  /** Today's day key. */
  today: string;
  /** The user's order of today's entries. */
  orderIds?: readonly string[] | null;
  locale: string;
  theme: ThemeSetting;
  timer: FocusTimer | null;
  labels: WidgetLabels;
}

const MAX_ITEMS = 7;

// A task shared with or by a friend is completed from the Friends page, so the widget's
// check is never offered for it.
function isSharedTask(task: Task): boolean {
  return task.assignmentId !== undefined || task.sharedTaskRole !== undefined;
}

function widgetItem(entry: TodayEntry, today: string, locale: string): WidgetItem {
  const shown = entry.projection ?? entry.task;
  return {
    key: `${todayEntryKey(entry)}:${entry.date ?? ""}`,
    taskId: entry.task.id,
    ...(entry.date === undefined ? {} : { date: entry.date }),
    title: shown.title,
    time: taskTimeLabel(shown, locale),
    overdue: entry.date === undefined && isOverdue(entry.task, today),
    canToggle: !isSharedTask(entry.task) && !(entry.date === undefined && isRecurring(entry.task)),
  };
}

/** Today at noon in the locale: long month, day of the month and short weekday. */
function dateLabel(today: string, locale: string): string {
  const [year, month, day] = today.split("-").map(Number);
  const noon = new Date(2000, 0, 1, 12);
  noon.setFullYear(year, month - 1, day);
  const options: Intl.DateTimeFormatOptions = { month: "long", day: "numeric", weekday: "short" };
  try {
    return new Intl.DateTimeFormat(locale, options).format(noon);
  } catch {
    return new Intl.DateTimeFormat(undefined, options).format(noon);
  }
}

export function buildWidgetSummary(input: WidgetSummaryInput): WidgetSummary {
  const { tasks, today, orderIds, locale, theme, timer, labels } = input;
  const { pending, done } = todayEntries(tasks, today, orderIds);
  const focusTask = timer && tasks.find((task) => task.id === timer.taskId);
  return {
    locale,
    dir: textDirection(locale),
    theme,
    date: dateLabel(today, locale),
    items: pending.slice(0, MAX_ITEMS).map((entry) => widgetItem(entry, today, locale)),
    more: Math.max(0, pending.length - MAX_ITEMS),
    done: done.length,
    focus: timer
      ? { title: focusTask?.title ?? "", endsAt: timer.endsAt, remainingMs: timer.remainingMs }
      : null,
    labels,
  };
}
