// Turns a model's answer into validated tasks. Nothing of the answer is trusted: every task is
// rebuilt field by field, clamped, defaulted and checked by the task validator.
import { normalizeRecurrenceRule } from "../../calendar/recurrenceRule";
import { DesktopCloudError } from "../../cloud/cloudError";
import {
  defaultedFields,
  markDefaultedFields,
  type DefaultableField,
} from "../../cloud/defaultedFields";
import { isDayKey, parseDateTime } from "../../tasks/dates";
import type { Task } from "../../tasks/taskTypes";
import { validateTask } from "../../tasks/validateTask";
import { completeAiRecurrence } from "./completeAiRecurrence";

const MAX_TASKS = 100;
const MAX_TITLE = 240;
const MAX_NOTE = 8000;
const MAX_ITEMS = 200;

const COPIED_FIELDS = [
  "title",
  "note",
  "deadline",
  "estimatedMinutes",
  "priority",
  "category",
  "taskType",
  "completedDates",
  "recurringDays",
  "template",
  "taskCategory",
  "recurrenceFrequency",
  "notificationLeadMinutes",
  "notificationNotifyAtEnd",
  "monthlyDay",
  "yearlyMonth",
  "yearlyDay",
  "startTime",
  "endTime",
  "reminderAt",
  "location",
  "shoppingItems",
  "progress",
  "scheduledStart",
  "scheduledEnd",
  "archivedAt",
  "calendarAllDay",
  "structure",
  "habitMetric",
  "habitDurationDays",
] as const;

const DATE_FIELDS = [
  "deadline",
  "startTime",
  "endTime",
  "reminderAt",
  "scheduledStart",
  "scheduledEnd",
  "recurrenceStartDate",
  "recurrenceEndDate",
] as const;

type Fields = Record<string, unknown>;

function isObject(value: unknown): value is Fields {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function formatError(): DesktopCloudError {
  return new DesktopCloudError("format");
}

const isInteger = (value: unknown, min: number, max: number): value is number =>
  Number.isInteger(value) && (value as number) >= min && (value as number) <= max;
const isFiniteNumber = (value: unknown): value is number =>
  typeof value === "number" && Number.isFinite(value);
const clamp = (value: number, min: number, max: number) => Math.min(max, Math.max(min, value));

/**
 * The model's day-and-lead members mapped onto task fields, as both reading paths need them:
 * a lead becomes the notification lead, a stated day without a clock an all-day start, and a
 * switched-off repetition loses its repetition fields. A bad day is a format error.
 */
export function mapModelTaskFields(entry: Fields): Fields {
  const mapped = { ...entry };
  if (mapped.reminderLeadMinutes !== undefined && mapped.reminderLeadMinutes !== null) {
    mapped.notificationLeadMinutes = mapped.reminderLeadMinutes;
  }
  if (mapped.date !== undefined && mapped.date !== null) {
    if (typeof mapped.date !== "string" || mapped.date.length !== 10 || !isDayKey(mapped.date)) {
      throw formatError();
    }
    if (!mapped.scheduledStart && !mapped.startTime && !mapped.reminderAt) {
      mapped.scheduledStart = mapped.date;
      mapped.calendarAllDay = true;
    }
  }
  if (mapped.recurrenceEnabled === false) {
    for (const field of [
      "recurrenceFrequency",
      "recurringDays",
      "monthlyDay",
      "yearlyMonth",
      "yearlyDay",
      "recurrenceStartDate",
      "recurrenceEndDate",
    ]) {
      delete mapped[field];
    }
  }
  return mapped;
}

function dayOrInstant(text: string): { day: string; ms: number } | null {
  const date = parseDateTime(text);
  return date ? { day: text.slice(0, 10), ms: date.getTime() } : null;
}

/** Removes each field a model got wrong, keeping the rest of the task. */
export function sanitizeAiTaskFields(fields: Fields): void {
  for (const field of DATE_FIELDS) {
    const value = fields[field];
    if (value !== undefined && (typeof value !== "string" || !parseDateTime(value)))
      delete fields[field];
  }
  if (fields.recurringDays !== undefined) {
    const days = Array.isArray(fields.recurringDays)
      ? [...new Set(fields.recurringDays.filter((day) => isInteger(day, 0, 6)))]
      : [];
    if (days.length) fields.recurringDays = days;
    else delete fields.recurringDays;
  }
  if (
    fields.notificationLeadMinutes !== undefined &&
    !isInteger(fields.notificationLeadMinutes, 0, 10080)
  ) {
    delete fields.notificationLeadMinutes;
  }
  for (const field of ["notificationNotifyAtEnd", "calendarAllDay"]) {
    if (fields[field] !== undefined && typeof fields[field] !== "boolean") delete fields[field];
  }
  if (fields.habitDurationDays !== undefined && !isInteger(fields.habitDurationDays, 1, 36500)) {
    delete fields.habitDurationDays;
  }
  if (
    fields.habitMetric !== undefined &&
    !(typeof fields.habitMetric === "string" && fields.habitMetric.length <= 200)
  ) {
    delete fields.habitMetric;
  }
  if (
    typeof fields.recurrenceStartDate === "string" &&
    typeof fields.recurrenceEndDate === "string" &&
    fields.recurrenceEndDate.slice(0, 10) < fields.recurrenceStartDate.slice(0, 10)
  ) {
    delete fields.recurrenceEndDate;
  }
  const startText = (fields.scheduledStart ?? fields.startTime) as string | undefined;
  const endText = (fields.scheduledEnd ?? fields.endTime) as string | undefined;
  const start = startText ? dayOrInstant(startText) : null;
  const end = endText ? dayOrInstant(endText) : null;
  if (start && end) {
    const bareEnd = endText!.length === 10;
    if (bareEnd ? end.day < start.day : end.ms < start.ms) {
      delete fields.scheduledEnd;
      delete fields.endTime;
    }
  }
}

function rebuildStructure(value: unknown): Fields | undefined {
  if (!isObject(value)) return undefined;
  const structure: Fields = { ...value };
  for (const member of [
    "kind",
    "items",
    "goal",
    "periodTarget",
    "waitingFor",
    "waitingWhat",
    "timeframe",
    "alarm",
  ]) {
    if (structure[member] === null) delete structure[member];
  }
  if (structure.periodTarget !== undefined) {
    const target = structure.periodTarget;
    if (isObject(target) && target.period === "week" && isInteger(target.count, 1, 10000)) {
      structure.periodTarget = { period: "week", count: target.count };
    } else delete structure.periodTarget;
  }
  if (
    structure.alarm !== undefined &&
    !(isObject(structure.alarm) && typeof structure.alarm.enabled === "boolean")
  ) {
    delete structure.alarm;
  }
  if (structure.goal !== undefined) {
    if (isObject(structure.goal)) {
      const goal: Fields = { ...structure.goal };
      for (const [member, value] of Object.entries(goal)) if (value === null) delete goal[member];
      for (const member of ["targetValue", "currentValue", "startValue", "progress"]) {
        if (goal[member] !== undefined && !isFiniteNumber(goal[member])) delete goal[member];
      }
      if (isFiniteNumber(goal.progress)) goal.progress = clamp(goal.progress, 0, 100);
      if (
        goal.targetDate !== undefined &&
        !(typeof goal.targetDate === "string" && isDayKey(goal.targetDate))
      ) {
        delete goal.targetDate;
      }
      structure.goal = goal;
    } else delete structure.goal;
  }
  if (structure.items !== undefined) {
    if (!Array.isArray(structure.items) || structure.items.length > MAX_ITEMS) throw formatError();
    structure.items = structure.items
      .filter(
        (item): item is Fields =>
          isObject(item) && typeof item.title === "string" && item.title.trim() !== "",
      )
      .map((item) => {
        const rebuilt: Fields = {
          ...item,
          id: crypto.randomUUID(),
          isCompleted: false,
          source: "input",
        };
        if (rebuilt.quantity === null) delete rebuilt.quantity;
        if (rebuilt.unit === null) delete rebuilt.unit;
        return rebuilt;
      });
  }
  return structure;
}

function withTitleAsGoalTarget(structure: Fields, title: string): Fields {
  const goal = structure.goal;
  if (isObject(goal) && (typeof goal.target !== "string" || !goal.target.trim())) {
    return { ...structure, goal: { ...goal, target: title } };
  }
  return structure;
}

/** One proposed task, validated; fails with `format` when it cannot be repaired. */
export function importAiTask(value: unknown, createdAt: string): Task {
  if (!isObject(value)) throw formatError();
  if (typeof value.title !== "string" || !value.title.trim() || value.title.length > MAX_TITLE) {
    throw formatError();
  }
  const defaulted = new Set<DefaultableField>();
  const fields: Fields = {};
  for (const field of COPIED_FIELDS) {
    if (value[field] !== null && value[field] !== undefined) fields[field] = value[field];
  }
  for (const field of ["recurrenceStartDate", "recurrenceEndDate"]) {
    if (typeof value[field] === "string") fields[field] = value[field];
  }
  if (value.recurrenceRule !== undefined && value.recurrenceRule !== null) {
    const rule = normalizeRecurrenceRule(value.recurrenceRule);
    if (rule) fields.recurrenceRule = rule;
  }

  if (value.taskType !== "reminder" && value.taskType !== "schedule") defaulted.add("taskType");
  fields.taskType = value.taskType === "reminder" ? "reminder" : "schedule";
  fields.title = (value.title as string).trim();
  if (typeof fields.note === "string") fields.note = fields.note.slice(0, MAX_NOTE);
  else {
    fields.note = "";
    defaulted.add("note");
  }
  // A model told to leave out zero minutes means none when the member is missing.
  if (isFiniteNumber(fields.estimatedMinutes))
    fields.estimatedMinutes = clamp(Math.round(fields.estimatedMinutes), 0, 1440);
  else {
    fields.estimatedMinutes =
      value.estimatedMinutes === undefined || value.estimatedMinutes === null ? 0 : 30;
    defaulted.add("estimatedMinutes");
  }
  if (isFiniteNumber(fields.priority)) fields.priority = clamp(fields.priority, 0, 100);
  else {
    fields.priority = 50;
    defaulted.add("priority");
  }
  if (typeof fields.category === "string" && fields.category.trim())
    fields.category = fields.category.trim();
  else {
    fields.category = "";
    defaulted.add("category");
  }

  sanitizeAiTaskFields(fields);
  if (fields.structure !== undefined) {
    const structure = rebuildStructure(fields.structure);
    if (structure) fields.structure = withTitleAsGoalTarget(structure, fields.title as string);
    else delete fields.structure;
  }
  completeAiRecurrence(fields, createdAt);

  const candidate = {
    ...fields,
    taskCategory: typeof fields.taskCategory === "string" ? fields.taskCategory : fields.taskType,
    id: crypto.randomUUID(),
    createdAt,
    updatedAt: createdAt,
    isCompleted: false,
    completedDates: [],
  };
  let task: Task;
  try {
    task = validateTask(candidate);
  } catch {
    throw formatError();
  }
  return markDefaultedFields(task, defaulted);
}

/** Every task of a model's answer; an empty answer is an empty list. */
export function importAiTasks(value: unknown): Task[] {
  let entries: unknown[] = [];
  if (Array.isArray(value)) entries = value;
  else if (isObject(value) && Array.isArray(value.tasks)) entries = value.tasks;
  else if (isObject(value) && typeof value.title === "string") entries = [value];
  else throw formatError();
  if (entries.length > MAX_TASKS) throw formatError();
  const createdAt = new Date().toISOString();
  return entries.map((entry) =>
    importAiTask(isObject(entry) ? mapModelTaskFields(entry) : entry, createdAt),
  );
}

/** The fields `importAiTask` filled in itself for a task it returned. */
export function aiDefaultedFields(task: Task): ReadonlySet<DefaultableField> {
  return defaultedFields(task);
}

function setBoth(patch: Fields, fields: readonly string[], value: unknown): void {
  for (const field of fields) patch[field] = value;
}

/** A safe patch for an edit the model proposed: only fields it may change, each checked. */
export function aiEditPatch(value: unknown): Partial<Task> {
  const patch: Fields = {};
  if (!isObject(value)) return patch;
  if (typeof value.title === "string" && value.title.trim()) patch.title = value.title.trim();
  if (typeof value.note === "string") patch.note = value.note;
  if (typeof value.category === "string") patch.category = value.category;
  for (const field of ["deadline", "location"]) {
    if (typeof value[field] === "string") {
      const text = (value[field] as string).trim();
      patch[field] = text ? text : undefined;
    }
  }
  if (isFiniteNumber(value.priority)) patch.priority = clamp(Math.round(value.priority), 0, 100);
  if (isFiniteNumber(value.estimatedMinutes)) {
    patch.estimatedMinutes = clamp(Math.round(value.estimatedMinutes), 0, 1440);
  }
  if (value.taskType === "schedule" || value.taskType === "reminder")
    patch.taskType = value.taskType;
  const start = value.scheduledStart ?? value.startTime;
  if (typeof start === "string") {
    if (!start.trim()) setBoth(patch, ["scheduledStart", "startTime"], undefined);
    else if (parseDateTime(start)) setBoth(patch, ["scheduledStart", "startTime"], start);
  }
  const end = value.scheduledEnd ?? value.endTime;
  if (typeof end === "string") {
    if (!end.trim()) setBoth(patch, ["scheduledEnd", "endTime"], undefined);
    else if (parseDateTime(end)) setBoth(patch, ["scheduledEnd", "endTime"], end);
  }
  if (typeof value.reminderAt === "string") {
    if (!value.reminderAt.trim()) patch.reminderAt = undefined;
    else if (parseDateTime(value.reminderAt)) patch.reminderAt = value.reminderAt;
  }
  return patch as Partial<Task>;
}
