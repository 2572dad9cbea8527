// A task as one row of the hosted `tasks` table.
import { normalizeRecurrenceRule } from "../../calendar/recurrence";
import { dayKey, isDayKey } from "../dates";
import { usesCompletionRegister } from "../structure/structureMerge";
import { isObject } from "../structure/text";
import type { Task } from "../taskTypes";
import { readInstant, sameInstant, toRowInstant } from "./rowInstants";
import { sanitizeRowRecurrenceState } from "./rowSnapshot";

/** One row of the hosted `tasks` table, shared with the phone app. */
export type TasksRow = Record<string, unknown> & { id: string; updated_at: string };

/** The structure member that lets a reader restore date-only values from their instants. */
export const DATE_ONLY_MARKER = "__vellacorDateOnly";

/** Date columns that may hold a date alone, and the task members they come from. */
export const DATE_ONLY_COLUMNS = [
  ["start_time", "startTime"],
  ["end_time", "endTime"],
  ["scheduled_start", "scheduledStart"],
  ["scheduled_end", "scheduledEnd"],
] as const;

function orNull<T>(value: T | undefined): T | null {
  return value === undefined ? null : value;
}

/** A series bound as an instant (a date alone: its local midnight) and as a local day key. */
function seriesBound(text: string | undefined): { instant: string | null; day: string | null } {
  if (text !== undefined && text.length === 10 && isDayKey(text)) {
    return { instant: toRowInstant(text), day: text };
  }
  const instant = readInstant(text);
  return instant
    ? { instant: instant.toISOString(), day: dayKey(instant) }
    : { instant: null, day: null };
}

function rowStructure(task: Task): Record<string, unknown> | null {
  const own = isObject(task.structure) ? task.structure : undefined;
  const structure: Record<string, unknown> = { ...own };
  delete structure.fixedDeadlineAt;
  delete structure[DATE_ONLY_MARKER];
  const deadline = task.deadline;
  if (
    typeof deadline === "string" &&
    !(deadline.length === 10 && isDayKey(deadline)) &&
    sameInstant(own?.fixedDeadlineAt, deadline)
  ) {
    structure.fixedDeadlineAt = toRowInstant(deadline);
  }
  if (task.calendarAllDay === true) {
    const fields: Record<string, { day: string; timestamp: string | null }> = {};
    for (const [column, member] of DATE_ONLY_COLUMNS) {
      const value = task[member];
      if (typeof value === "string" && value.length === 10 && isDayKey(value)) {
        fields[column] = { day: value, timestamp: toRowInstant(value) };
      }
    }
    if (Object.keys(fields).length > 0) structure[DATE_ONLY_MARKER] = { version: 1, fields };
  }
  return own || Object.keys(structure).length > 0 ? structure : null;
}

function rowRecurrenceState(task: Task): Record<string, unknown> | null {
  const rule = task.recurrenceRule ? normalizeRecurrenceRule(task.recurrenceRule) : null;
  const state = sanitizeRowRecurrenceState(task.recurrenceState);
  if (rule) return { ...(state ?? { exceptions: {}, revisions: [] }), rule };
  return state ?? null;
}

function numberOr(value: unknown, fallback: number): number {
  return typeof value === "number" && !Number.isNaN(value) ? value : fallback;
}

/** The row of a task for the signed-in user; `stamp` overrides its `updated_at`. */
export function taskToRow(task: Task, userId: string, stamp?: string): TasksRow {
  const now = new Date().toISOString();
  const start = seriesBound(task.recurrenceStartDate);
  const end = seriesBound(task.recurrenceEndDate);
  return {
    id: task.id,
    user_id: userId,
    title: typeof task.title === "string" ? task.title : "",
    note: typeof task.note === "string" ? task.note : "",
    category: typeof task.category === "string" ? task.category : "其他",
    priority: numberOr(task.priority, 50),
    estimated_minutes: numberOr(task.estimatedMinutes, 30),
    is_completed: task.isCompleted === true,
    task_type: task.taskType,
    task_category: orNull(task.taskCategory),
    template: orNull(task.template),
    completed_dates: Array.isArray(task.completedDates) ? task.completedDates : [],
    recurring_days: orNull(task.recurringDays),
    recurrence_frequency: orNull(task.recurrenceFrequency),
    monthly_day: orNull(task.monthlyDay),
    yearly_month: orNull(task.yearlyMonth),
    yearly_day: orNull(task.yearlyDay),
    notification_lead_minutes: orNull(task.notificationLeadMinutes),
    notification_notify_at_end: orNull(task.notificationNotifyAtEnd),
    location: orNull(task.location),
    shopping_items: orNull(task.shoppingItems),
    progress: orNull(task.progress),
    habit_duration_days: null,
    habit_metric: null,
    deadline: toRowInstant(task.deadline),
    start_time: toRowInstant(task.startTime),
    end_time: toRowInstant(task.endTime),
    scheduled_start: toRowInstant(task.scheduledStart),
    scheduled_end: toRowInstant(task.scheduledEnd),
    reminder_at: toRowInstant(task.reminderAt),
    recurrence_start_date: start.instant,
    recurrence_end_date: end.instant,
    recurrence_start_day: start.day,
    recurrence_end_day: end.day,
    recurrence_state: rowRecurrenceState(task),
    structure: rowStructure(task),
    attachments: orNull(task.attachments),
    calendar_all_day: task.calendarAllDay === true,
    ...(usesCompletionRegister(task) && { goal_step_sync_version: 1 }),
    deleted_at: null,
    archived_at: orNull(task.archivedAt),
    created_at: task.createdAt || now,
    updated_at: stamp ?? task.updatedAt ?? now,
  };
}
