// The task validator: answers the task itself or throws the code of the first rule it breaks.
import { normalizeRecurrenceRule } from "../calendar/recurrence";
import { dayKey, isDateTimeText, isRealDate, parseDateTime } from "./dates";
import { validateProgressHistory } from "./goalProgress/history";
import { isObject, isWholeNumber, jsonLengthBound, type JsonObject } from "./structure/text";
import { taskDefaults } from "./taskRecord";
import type { Task } from "./taskTypes";

const MAX_TASK_JSON = 200_000;
const TASK_TYPES = new Set(["once", "schedule", "reminder"]);
const FREQUENCIES = new Set(["daily", "weekly", "monthly", "yearly"]);
const DATE_MEMBERS = [
  "deadline",
  "startTime",
  "endTime",
  "scheduledStart",
  "scheduledEnd",
  "reminderAt",
  "recurrenceStartDate",
  "recurrenceEndDate",
] as const;
const SNAPSHOT_PLACEHOLDER_ID = "snapshot";
const SNAPSHOT_PLACEHOLDER_TIME = "2000-01-01T00:00:00.000Z";

function fail(code: string): never {
  throw new Error(code);
}

function isText(value: unknown, max: number): value is string {
  return typeof value === "string" && value.length <= max;
}

function isNumberIn(value: unknown, min: number, max: number): value is number {
  return typeof value === "number" && Number.isFinite(value) && value >= min && value <= max;
}

function hasBasicMembers(task: JsonObject): boolean {
  return (
    isText(task.id, 128) &&
    task.id !== "" &&
    isText(task.title, 500) &&
    task.title.trim() !== "" &&
    isText(task.note, 50_000) &&
    typeof task.category === "string" &&
    isNumberIn(task.estimatedMinutes, 0, 10_080) &&
    isNumberIn(task.priority, 0, 100) &&
    typeof task.isCompleted === "boolean" &&
    TASK_TYPES.has(task.taskType as string) &&
    Array.isArray(task.completedDates) &&
    task.completedDates.every(isDateTimeText) &&
    isDateTimeText(task.createdAt) &&
    (task.updatedAt === undefined || isDateTimeText(task.updatedAt))
  );
}

/** An end may not lie before the start; a date-only end may not lie on an earlier day. */
function rangeIsOrdered(task: JsonObject): boolean {
  const startText = task.scheduledStart ?? task.startTime;
  const endText = task.scheduledEnd ?? task.endTime;
  if (typeof startText !== "string" || typeof endText !== "string") return true;
  const start = parseDateTime(startText);
  const end = parseDateTime(endText);
  if (!start || !end) return true;
  if (endText.length === 10) return endText >= dayKey(start);
  return end.getTime() >= start.getTime();
}

function olderFormIsComplete(task: JsonObject): boolean {
  switch (task.recurrenceFrequency) {
    case "weekly":
      return Array.isArray(task.recurringDays) && task.recurringDays.length > 0;
    case "monthly":
      return isWholeNumber(task.monthlyDay, 1, 31);
    case "yearly":
      return (
        Number.isInteger(task.yearlyMonth) &&
        Number.isInteger(task.yearlyDay) &&
        isRealDate(2000, task.yearlyMonth as number, task.yearlyDay as number)
      );
    default:
      return true;
  }
}

function checkStructure(structure: unknown): void {
  if (!isObject(structure)) fail("invalid-structure");
  const { alarm, items, goal, periodTarget } = structure;
  if (alarm !== undefined && !(isObject(alarm) && typeof alarm.enabled === "boolean")) {
    fail("invalid-alarm");
  }
  if (items !== undefined) {
    const valid =
      Array.isArray(items) &&
      items.length <= 200 &&
      items.every(
        (item) =>
          isObject(item) &&
          isText(item.id, 128) &&
          isText(item.title, 500) &&
          typeof item.isCompleted === "boolean" &&
          (item.source === "input" || item.source === "suggestion"),
      );
    if (!valid) fail("invalid-checklist");
  }
  if (goal !== undefined) {
    if (!isObject(goal) || !isText(goal.target, 2000)) fail("invalid-goal");
    for (const key of ["targetValue", "startValue", "currentValue", "progress"]) {
      if (goal[key] !== undefined && !isNumberIn(goal[key], -Infinity, Infinity)) {
        fail("invalid-goal");
      }
    }
    if (goal.progress !== undefined && !isNumberIn(goal.progress, 0, 100)) fail("invalid-goal");
    if (
      goal.targetDate !== undefined &&
      !(typeof goal.targetDate === "string" && goal.targetDate.length === 10)
    ) {
      fail("invalid-goal");
    }
    if (goal.progressHistory !== undefined && !validateProgressHistory(goal.progressHistory)) {
      fail("invalid-goal-history");
    }
  }
  if (periodTarget !== undefined) {
    const valid =
      isObject(periodTarget) &&
      periodTarget.period === "week" &&
      isWholeNumber(periodTarget.count, 1, 10_000) &&
      (periodTarget.completions === undefined ||
        (Array.isArray(periodTarget.completions) &&
          periodTarget.completions.every(
            (entry) =>
              isObject(entry) &&
              isText(entry.id, 128) &&
              isText(entry.completedAt, 40) &&
              isDateTimeText(entry.completedAt),
          )));
    if (!valid) fail("invalid-period-target");
  }
}

function isTaskAttachment(value: unknown): boolean {
  return (
    isObject(value) &&
    isText(value.id, 128) &&
    (value.kind === "photo" || value.kind === "voice") &&
    isText(value.relativePath, 1024) &&
    isText(value.fileName, 500) &&
    isText(value.mimeType, 100) &&
    isWholeNumber(value.byteSize, 0, Number.MAX_SAFE_INTEGER) &&
    isText(value.createdAt, 40) &&
    isDateTimeText(value.createdAt)
  );
}

function checkSnapshot(value: unknown, allowEmpty: boolean): void {
  if (!isObject(value)) fail("invalid-recurrence-snapshot");
  if (allowEmpty && Object.keys(value).length === 0) return;
  const valid =
    isText(value.title, 500) &&
    isText(value.note, 50_000) &&
    isText(value.category, 500) &&
    isNumberIn(value.priority, -Infinity, Infinity) &&
    isNumberIn(value.estimatedMinutes, -Infinity, Infinity) &&
    TASK_TYPES.has(value.taskType as string);
  if (!valid) fail("invalid-recurrence-snapshot");
  checkNested(value, 1);
  checkTask(
    {
      ...taskDefaults(SNAPSHOT_PLACEHOLDER_ID, SNAPSHOT_PLACEHOLDER_TIME),
      ...value,
      id: SNAPSHOT_PLACEHOLDER_ID,
    },
    0,
  );
}

function checkRecurrenceState(state: unknown, depth: number): void {
  if (depth >= 1) fail("invalid-recurrence-state");
  const valid =
    isObject(state) &&
    isObject(state.exceptions) &&
    Object.keys(state.exceptions).length <= 20_000 &&
    Array.isArray(state.revisions) &&
    state.revisions.length <= 10_000;
  if (!valid) fail("invalid-recurrence-state");
  for (const [day, exception] of Object.entries(state.exceptions as JsonObject)) {
    const validException =
      day.length === 10 &&
      isDateTimeText(day) &&
      isObject(exception) &&
      (exception.cancelled === undefined || typeof exception.cancelled === "boolean");
    if (!validException) fail("invalid-recurrence-state");
    if (exception.task !== undefined) checkSnapshot(exception.task, false);
  }
  for (const revision of state.revisions as unknown[]) {
    const validRevision =
      isObject(revision) &&
      isText(revision.from, 10) &&
      isDateTimeText(revision.from) &&
      (revision.stopped === undefined || typeof revision.stopped === "boolean");
    if (!validRevision) fail("invalid-recurrence-state");
    checkSnapshot(revision.task, revision.stopped === true);
  }
}

// The members a task and the snapshots of its series hold alike. The rule is not among them:
// `checkTask` checks it, for a task and for each snapshot, as reading a rule is not cheap.
function checkNested(task: JsonObject, depth: number): void {
  if (depth > 1) fail("nested-recurrence");
  if (task.structure !== undefined) checkStructure(task.structure);
  if (task.attachments !== undefined) {
    const valid =
      Array.isArray(task.attachments) &&
      task.attachments.length <= 18 &&
      task.attachments.every(isTaskAttachment);
    if (!valid) fail("invalid-attachments");
  }
  if (task.recurrenceState !== undefined) checkRecurrenceState(task.recurrenceState, depth);
}

function checkTask(value: unknown, depth: number): void {
  if (!isObject(value) || !hasBasicMembers(value)) fail("invalid-task");
  const task = value;
  for (const member of DATE_MEMBERS) {
    if (task[member] !== undefined && !isDateTimeText(task[member])) fail("invalid-date");
  }
  if (task.habitDurationDays !== undefined && !isWholeNumber(task.habitDurationDays, 1, 36_500)) {
    fail("invalid-habit");
  }
  if (task.habitMetric !== undefined && !isText(task.habitMetric, 200)) fail("invalid-habit");
  if (!rangeIsOrdered(task)) fail("invalid-range");
  if (
    task.recurrenceFrequency !== undefined &&
    !FREQUENCIES.has(task.recurrenceFrequency as string)
  ) {
    fail("invalid-recurrence");
  }
  if (
    task.recurringDays !== undefined &&
    !(
      Array.isArray(task.recurringDays) &&
      task.recurringDays.every((day) => isWholeNumber(day, 0, 6))
    )
  ) {
    fail("invalid-recurrence");
  }
  if (
    task.notificationLeadMinutes !== undefined &&
    !isWholeNumber(task.notificationLeadMinutes, 0, 10_080)
  ) {
    fail("invalid-reminder");
  }
  if (
    task.notificationNotifyAtEnd !== undefined &&
    typeof task.notificationNotifyAtEnd !== "boolean"
  ) {
    fail("invalid-reminder");
  }
  if (task.calendarAllDay !== undefined && typeof task.calendarAllDay !== "boolean") {
    fail("invalid-calendar");
  }
  if (task.recurrenceRule !== undefined) {
    if (!normalizeRecurrenceRule(task.recurrenceRule)) fail("invalid-recurrence");
  } else if (!olderFormIsComplete(task)) {
    fail("invalid-recurrence");
  }
  const { recurrenceStartDate: from, recurrenceEndDate: to } = task;
  if (typeof from === "string" && typeof to === "string" && from > to) fail("invalid-range");
  const goal = isObject(task.structure) ? task.structure.goal : undefined;
  if (isObject(goal) && goal.targetDate !== undefined && !isDateTimeText(goal.targetDate)) {
    fail("invalid-date");
  }
  checkNested(task, depth);
  // The bound settles nearly every task without writing its text.
  const oversized =
    jsonLengthBound(task, MAX_TASK_JSON) > MAX_TASK_JSON &&
    JSON.stringify(task).length > MAX_TASK_JSON;
  if (oversized) fail("task-too-large");
}

/** Answers the same object when it is a valid task; otherwise throws the code of the fault. */
export function validateTask(value: unknown): Task {
  checkTask(value, 0);
  return value as Task;
}
