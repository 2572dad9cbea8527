// A task read from one row of the hosted `tasks` table.
import { normalizeRecurrenceRule } from "../../calendar/recurrence";
import { isDayKey } from "../dates";
import { sanitizeAttachments } from "../structure/attachments";
import { structureWithItems } from "../structure/sanitizeStructure";
import { isObject } from "../structure/text";
import type { Task } from "../taskTypes";
import { fromRowInstant, readInstant, sameInstant } from "./rowInstants";
import { sanitizeRowRecurrenceState } from "./rowSnapshot";
import { DATE_ONLY_MARKER } from "./taskToRow";

const TASK_TEMPLATES = ["general", "class", "project", "shopping", "appointment", "routine"];
const ROW_TASK_CATEGORIES = [
  "one_time",
  "recurring",
  "habit",
  "schedule",
  "reminder",
  "list",
  "other",
];
const FREQUENCIES = ["daily", "weekly", "monthly", "yearly"];
const ZONED = /(?:Z|[+-]\d{2}(?::?\d{2})?)$/;

function isDateAlone(value: unknown): boolean {
  return typeof value === "string" && value.length === 10 && isDayKey(value);
}

/** The day the date-only marker restores for a column, when it applies. */
function markedDay(row: Record<string, unknown>, column: string): string | undefined {
  const structure = row.structure;
  const marker = isObject(structure) ? structure[DATE_ONLY_MARKER] : undefined;
  if (row.calendar_all_day !== true || !isObject(marker) || marker.version !== 1) return undefined;
  const field = isObject(marker.fields) ? marker.fields[column] : undefined;
  const value = row[column];
  if (!isObject(field) || !isDayKey(field.day) || typeof field.timestamp !== "string") {
    return undefined;
  }
  if (typeof value !== "string" || !ZONED.test(field.timestamp) || !ZONED.test(value)) {
    return undefined;
  }
  return sameInstant(field.timestamp, value) ? field.day : undefined;
}

function setMember(task: Record<string, unknown>, member: string, value: unknown): void {
  if (value !== undefined && value !== null) task[member] = value;
}

function oneOf(value: unknown, allowed: readonly string[]): string | undefined {
  return typeof value === "string" && allowed.includes(value) ? value : undefined;
}

/** A non-empty text, else undefined. */
function text(value: unknown): string | undefined {
  return typeof value === "string" && value !== "" ? value : undefined;
}

function numberOnly(value: unknown): number | undefined {
  return typeof value === "number" ? value : undefined;
}

function listOnly(value: unknown): unknown[] | undefined {
  return Array.isArray(value) ? value : undefined;
}

/** The task of a row; members whose column is missing or null stay absent. */
export function rowToTask(row: Record<string, unknown>): Task {
  const scheduled =
    row.task_type === "schedule" ||
    row.task_category === "schedule" ||
    row.task_category === "one_time";
  const allDayWithoutEnd = row.calendar_all_day === true && !row.end_time && !row.scheduled_end;
  let structure = structureWithItems(row.structure, row.shopping_items);
  const fixed =
    typeof row.deadline === "string" &&
    !isDateAlone(row.deadline) &&
    readInstant(row.deadline) !== undefined &&
    sameInstant(structure?.fixedDeadlineAt, row.deadline);
  let deadline = fromRowInstant(row.deadline, !fixed);
  if (deadline === undefined && !scheduled) {
    deadline = fromRowInstant(row.end_time) ?? fromRowInstant(row.scheduled_end);
  }
  if (fixed && structure && deadline !== undefined)
    structure = { ...structure, fixedDeadlineAt: deadline };

  const task: Record<string, unknown> = {};
  setMember(task, "id", row.id);
  for (const [column, member] of [
    ["title", "title"],
    ["note", "note"],
    ["category", "category"],
    ["priority", "priority"],
    ["estimated_minutes", "estimatedMinutes"],
    ["task_type", "taskType"],
    ["is_completed", "isCompleted"],
    ["yearly_month", "yearlyMonth"],
    ["notification_lead_minutes", "notificationLeadMinutes"],
    ["notification_notify_at_end", "notificationNotifyAtEnd"],
    ["location", "location"],
    ["archived_at", "archivedAt"],
    ["created_at", "createdAt"],
    ["updated_at", "updatedAt"],
  ] as const) {
    setMember(task, member, row[column]);
  }
  setMember(task, "taskCategory", oneOf(row.task_category, ROW_TASK_CATEGORIES));
  setMember(task, "template", oneOf(row.template, TASK_TEMPLATES));
  setMember(task, "recurrenceFrequency", oneOf(row.recurrence_frequency, FREQUENCIES));
  setMember(task, "monthlyDay", numberOnly(row.monthly_day));
  setMember(task, "yearlyDay", numberOnly(row.yearly_day));
  setMember(task, "progress", numberOnly(row.progress));
  setMember(task, "shoppingItems", listOnly(row.shopping_items));
  setMember(task, "recurringDays", listOnly(row.recurring_days));
  task.completedDates = listOnly(row.completed_dates) ?? [];

  setMember(task, "deadline", deadline);
  const startMidnight = allDayWithoutEnd;
  setMember(
    task,
    "startTime",
    markedDay(row, "start_time") ?? fromRowInstant(row.start_time, startMidnight),
  );
  setMember(
    task,
    "scheduledStart",
    markedDay(row, "scheduled_start") ?? fromRowInstant(row.scheduled_start, startMidnight),
  );
  setMember(task, "endTime", markedDay(row, "end_time") ?? fromRowInstant(row.end_time));
  setMember(
    task,
    "scheduledEnd",
    markedDay(row, "scheduled_end") ?? fromRowInstant(row.scheduled_end),
  );
  setMember(task, "reminderAt", fromRowInstant(row.reminder_at));

  const state = row.recurrence_state;
  setMember(task, "recurrenceState", sanitizeRowRecurrenceState(state));
  setMember(
    task,
    "recurrenceRule",
    isObject(state) ? normalizeRecurrenceRule(state.rule) : undefined,
  );
  setMember(
    task,
    "recurrenceStartDate",
    text(row.recurrence_start_day) ?? row.recurrence_start_date,
  );
  setMember(task, "recurrenceEndDate", text(row.recurrence_end_day) ?? row.recurrence_end_date);
  if (Array.isArray(row.attachments)) task.attachments = sanitizeAttachments(row.attachments);
  if (row.calendar_all_day === true) task.calendarAllDay = true;
  setMember(task, "structure", structure);
  if (row.wechat_cloud_reminder === true && typeof row.reminder_at === "string") {
    task.weChatCloudReminderAt = row.reminder_at;
  }
  return task as Task;
}
