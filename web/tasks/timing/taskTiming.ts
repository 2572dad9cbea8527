// The timing of a task: which of its moments matters, how far away it is, and whether it is
// running, late or still ahead.
import { dayKey, parseDateTime } from "../dates";
import { clockEndText, clockStartText } from "../occurrences/clockFields";
import { daysBetween } from "../occurrences/dayShift";
import { parseOccurrenceId } from "../occurrences/taskDays";
import type { Task } from "../taskTypes";

export type TimingKind = "start" | "deadline" | "reminder";
export type TimingState = "ongoing" | "past" | "overdue" | "today" | "upcoming" | "undated";

export interface TaskTiming {
  kind: TimingKind | null;
  date: Date | null;
  dateOnly: boolean;
  state: TimingState;
  /** Calendar days from today to the moment's day; negative for a past day. */
  dayDifference: number | null;
  /** Whole minutes to the moment (up when ahead, down when behind); null for whole days. */
  minutesRemaining: number | null;
}

interface Moment {
  date: Date;
  dateOnly: boolean;
}

const UNDATED: TaskTiming = {
  kind: null,
  date: null,
  dateOnly: false,
  state: "undated",
  dayDifference: null,
  minutesRemaining: null,
};

function momentOf(text: unknown): Moment | undefined {
  if (typeof text !== "string") return undefined;
  const date = parseDateTime(text);
  return date ? { date, dateOnly: text.length === 10 } : undefined;
}

function nonBlank(value: unknown): boolean {
  return typeof value === "string" && value.trim() !== "";
}

/** A schedule with nothing to tick off or wait for: its start says more than its deadline. */
function isPlainSchedule(task: Task): boolean {
  const structure = task.structure;
  if (Array.isArray(structure?.items) && structure.items.length > 0) return false;
  if (Array.isArray(task.shoppingItems) && task.shoppingItems.length > 0) return false;
  if (nonBlank(structure?.waitingFor) || nonBlank(structure?.waitingWhat)) return false;
  if (structure?.periodTarget !== undefined) return false;
  const purpose = task.taskCategory;
  return purpose ? purpose === "schedule" : task.taskType === "schedule";
}

/** The deadline is one of the task's start or end times, as text or as the same instant. */
function deadlineIsATime(task: Task, deadline: Moment): boolean {
  return [task.scheduledEnd, task.endTime, task.scheduledStart, task.startTime].some(
    (text) => text === task.deadline || momentOf(text)?.date.getTime() === deadline.date.getTime(),
  );
}

function chooseMoment(task: Task): [TimingKind, Moment] | undefined {
  const start = momentOf(clockStartText(task));
  const deadline = momentOf(task.deadline);
  if (task.taskType === "reminder" || task.taskCategory === "reminder") {
    const moment = momentOf(task.reminderAt) ?? deadline ?? start;
    return moment && ["reminder", moment];
  }
  if (deadline && !isPlainSchedule(task) && !(start && deadlineIsATime(task, deadline))) {
    return ["deadline", deadline];
  }
  if (start) return ["start", start];
  if (deadline) return ["deadline", deadline];
  const day = parseOccurrenceId(task.id).day;
  const occurrenceDay = day === undefined ? undefined : momentOf(day);
  return occurrenceDay && ["start", occurrenceDay];
}

export function taskTiming(task: Task, now: Date): TaskTiming {
  const chosen = chooseMoment(task);
  if (!chosen || !Number.isFinite(now.getTime())) return { ...UNDATED };
  const [kind, moment] = chosen;
  const date = moment.date;
  const dayDifference = daysBetween(dayKey(now), dayKey(date));
  const dateOnly = moment.dateOnly || (kind === "start" && task.calendarAllDay === true);
  const past = dateOnly ? dayDifference < 0 : date.getTime() < now.getTime();
  let state: TimingState = dayDifference === 0 ? "today" : "upcoming";
  const end = kind === "start" ? momentOf(clockEndText(task))?.date : undefined;
  const running =
    end !== undefined &&
    end.getTime() > date.getTime() &&
    date.getTime() <= now.getTime() &&
    end.getTime() > now.getTime() &&
    (!dateOnly || dayDifference < 0);
  if (running) state = "ongoing";
  else if (past) state = kind === "start" ? "past" : "overdue";
  const minutes = (date.getTime() - now.getTime()) / 60_000;
  return {
    kind,
    date,
    dateOnly,
    state,
    dayDifference,
    minutesRemaining: dateOnly ? null : minutes >= 0 ? Math.ceil(minutes) : Math.floor(minutes),
  };
}
