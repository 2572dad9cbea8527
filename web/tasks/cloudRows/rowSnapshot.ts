// Snapshots and recurrence states read from (and written to) hosted rows.
import { normalizeRecurrenceRule } from "../../calendar/recurrence";
import { isDayKey } from "../dates";
import { sanitizeAttachments } from "../structure/attachments";
import { sanitizeStructure } from "../structure/sanitizeStructure";
import { isObject, isWholeNumber } from "../structure/text";
import {
  TASK_SNAPSHOT_KEYS,
  type RecurrenceException,
  type RecurrenceRevision,
  type RecurrenceState,
  type TaskSnapshot,
  type TaskSnapshotKey,
} from "../taskTypes";

const TASK_TYPES = new Set(["once", "schedule", "reminder"]);
const NUMBER_MEMBERS = new Set<TaskSnapshotKey>([
  "priority",
  "estimatedMinutes",
  "monthlyDay",
  "yearlyMonth",
  "yearlyDay",
  "notificationLeadMinutes",
]);
const FLAG_MEMBERS = new Set<TaskSnapshotKey>(["calendarAllDay", "notificationNotifyAtEnd"]);

function isFiniteNumber(value: unknown): value is number {
  return typeof value === "number" && Number.isFinite(value);
}

/** One snapshot member in the form it must have, or undefined. */
function snapshotMember(key: TaskSnapshotKey, value: unknown): unknown {
  switch (key) {
    case "attachments":
      return Array.isArray(value) ? sanitizeAttachments(value) : undefined;
    case "structure":
      return sanitizeStructure(value);
    case "recurrenceRule":
      return normalizeRecurrenceRule(value) ?? undefined;
    case "shoppingItems":
      return Array.isArray(value) ? value.filter((item) => typeof item === "string") : undefined;
    case "recurringDays":
      return Array.isArray(value) ? value.filter((day) => isWholeNumber(day, 0, 6)) : undefined;
  }
  if (NUMBER_MEMBERS.has(key)) return isFiniteNumber(value) ? value : undefined;
  if (FLAG_MEMBERS.has(key)) return typeof value === "boolean" ? value : undefined;
  return typeof value === "string" ? value : undefined;
}

/** A snapshot from a row, or undefined when it lacks its texts, numbers or type. */
export function sanitizeRowSnapshot(value: unknown): TaskSnapshot | undefined {
  if (!isObject(value)) return undefined;
  const { title, note, category, priority, estimatedMinutes, taskType } = value;
  if (
    typeof title !== "string" ||
    typeof note !== "string" ||
    typeof category !== "string" ||
    !isFiniteNumber(priority) ||
    !isFiniteNumber(estimatedMinutes) ||
    !TASK_TYPES.has(taskType as string)
  ) {
    return undefined;
  }
  const snapshot: Record<string, unknown> = {};
  for (const key of TASK_SNAPSHOT_KEYS) {
    if (value[key] === null || value[key] === undefined) continue;
    const member = snapshotMember(key, value[key]);
    if (member !== undefined) snapshot[key] = member;
  }
  return snapshot as TaskSnapshot;
}

function sanitizeException(value: unknown): RecurrenceException | undefined {
  if (!isObject(value)) return undefined;
  const exception: RecurrenceException = {};
  if (value.cancelled === true) exception.cancelled = true;
  const task = sanitizeRowSnapshot(value.task);
  if (task) exception.task = task;
  if (exception.cancelled && value.skipped === true) exception.skipped = true;
  return Object.keys(exception).length > 0 ? exception : undefined;
}

function sanitizeRevision(value: unknown): RecurrenceRevision | undefined {
  if (!isObject(value) || !isDayKey(value.from)) return undefined;
  const stopped = value.stopped === true;
  // A stopped revision may carry an empty snapshot, as the task validator allows.
  const emptyStop = stopped && isObject(value.task) && Object.keys(value.task).length === 0;
  const task = emptyStop ? {} : sanitizeRowSnapshot(value.task);
  if (!task) return undefined;
  return stopped ? { from: value.from, task, stopped: true } : { from: value.from, task };
}

/** The exceptions and revisions of a row's recurrence state, each checked; other members dropped. */
export function sanitizeRowRecurrenceState(value: unknown): RecurrenceState | undefined {
  if (!isObject(value)) return undefined;
  const exceptions: Record<string, RecurrenceException> = {};
  if (isObject(value.exceptions)) {
    for (const [day, raw] of Object.entries(value.exceptions)) {
      const exception = isDayKey(day) ? sanitizeException(raw) : undefined;
      if (exception) exceptions[day] = exception;
    }
  }
  const revisions = (Array.isArray(value.revisions) ? value.revisions : [])
    .map(sanitizeRevision)
    .filter((revision): revision is RecurrenceRevision => revision !== undefined)
    .sort((a, b) => (a.from < b.from ? -1 : a.from > b.from ? 1 : 0));
  return { exceptions, revisions };
}
