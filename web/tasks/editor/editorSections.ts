// The task editor's sections and the conversions its fields make: which sections a task
// fills, the task type and all-day switches, the date-input texts, and repeat choices.
import { retimeRule } from "../../calendar/materialize";
import type { Frequency } from "../../calendar/recurrenceRule";
import type { TaskCopy } from "../copy/buildTaskCopy";
import { dayKey, parseDateTime } from "../dates";
import { weekdayOf } from "../occurrences/dayShift";
import { taskAnchorDay, taskStart } from "../occurrences/taskDays";
import { RECURRENCE_KEYS } from "../occurrences/version";
import { isRecurring } from "../recurring";
import type { Task } from "../taskTypes";
import { applyRuleToTask, ruleFromLegacyFields, setRuleAllDay, isDateOnly } from "./repeatRules";

export const EDITOR_SECTIONS = [
  "time",
  "repeat",
  "category",
  "checklist",
  "goal",
  "location",
  "note",
  "effort",
  "more",
  "attachments",
] as const;
export type EditorSection = (typeof EDITOR_SECTIONS)[number];

export const SECTION_HEADINGS: Record<EditorSection, keyof TaskCopy> = {
  time: "timeSection",
  repeat: "recurrence",
  category: "category",
  checklist: "checklist",
  goal: "goal",
  location: "location",
  note: "note",
  effort: "effort",
  more: "more",
  attachments: "attachments",
};

export const RECURRENCE_FIELDS = [...RECURRENCE_KEYS, "recurrenceState"] as const;

const TIME_FIELDS = [
  "scheduledStart",
  "startTime",
  "scheduledEnd",
  "endTime",
  "reminderAt",
  "deadline",
] as const;

const DEFAULT_ESTIMATE = 25;
const DEFAULT_PRIORITY = 50;

function filled(task: Task, section: EditorSection): boolean {
  const structure = task.structure;
  switch (section) {
    case "time":
      return (
        task.taskType === "reminder" ||
        TIME_FIELDS.some((field) => task[field] !== undefined) ||
        task.notificationLeadMinutes !== undefined ||
        task.calendarAllDay === true
      );
    case "repeat":
      return isRecurring(task);
    case "category":
      return typeof task.category === "string" && task.category !== "";
    case "checklist":
      return (structure?.items?.length ?? 0) > 0;
    case "goal":
      return structure?.goal !== undefined;
    case "location":
      return typeof task.location === "string" && task.location !== "";
    case "note":
      return typeof task.note === "string" && task.note !== "";
    case "effort":
      return task.estimatedMinutes !== DEFAULT_ESTIMATE || task.priority !== DEFAULT_PRIORITY;
    case "more":
      return (
        (task.template !== undefined && task.template !== "general") ||
        task.taskCategory === "habit" ||
        structure?.waitingFor !== undefined ||
        structure?.waitingWhat !== undefined ||
        structure?.periodTarget !== undefined ||
        structure?.timeframe !== undefined
      );
    case "attachments":
      return (task.attachments?.length ?? 0) > 0;
  }
}

/** The sections that show a value of the task, in section order. */
export function filledSections(task: Task): EditorSection[] {
  return EDITOR_SECTIONS.filter((section) => filled(task, section));
}

/** The task as a reminder or a scheduled task, its times carried over to the new type. */
export function setTaskType(task: Task, type: "schedule" | "reminder"): Task {
  const next: Task = { ...task, taskType: type, taskCategory: type };
  const start = taskStart(task);
  if (type === "reminder") {
    const reminderAt = task.reminderAt ?? start;
    if (reminderAt !== undefined) next.reminderAt = reminderAt;
  } else if (start === undefined && task.reminderAt !== undefined) {
    next.scheduledStart = task.reminderAt;
    next.startTime = task.reminderAt;
    if (isDateOnly(task.reminderAt) || task.calendarAllDay === true) next.calendarAllDay = true;
  }
  return next;
}

function pad(value: number): string {
  return String(value).padStart(2, "0");
}

function wallText(date: Date): string {
  return `${dayKey(date)}T${pad(date.getHours())}:${pad(date.getMinutes())}`;
}

/** The text a date-and-time field shows for a stored value. */
export function toDateTimeInput(value: string | undefined): string {
  if (!value) return "";
  if (isDateOnly(value)) return `${value}T00:00`;
  if (!/(Z|[+-]\d{2}:?\d{2})$/.test(value)) return value.slice(0, 16);
  const date = parseDateTime(value);
  return date ? wallText(date) : "";
}

/** The stored value of a date-and-time field's text. */
export function fromDateTimeInput(text: string): string | undefined {
  if (text === "") return undefined;
  return text.length === 16 ? `${text}:00` : text;
}

/** The text a date field shows for a stored value: its local day. */
export function toDateInput(value: string | undefined): string {
  if (!value) return "";
  const date = parseDateTime(value);
  return date ? dayKey(date) : "";
}

const START_FIELDS = ["scheduledStart", "startTime"] as const;
const END_FIELDS = ["scheduledEnd", "endTime"] as const;
const MINUTE_MS = 60_000;

function atNine(day: string): Date | undefined {
  return parseDateTime(`${day}T09:00:00`);
}

/** The task as an all-day task (dates only) or a timed one (dates get times). */
export function setAllDay(task: Task, on: boolean): Task {
  const next: Task = { ...task, calendarAllDay: on };
  if (on) {
    for (const field of [...START_FIELDS, ...END_FIELDS]) {
      const value = task[field];
      if (value === undefined) continue;
      const day = toDateInput(value);
      if (day) next[field] = day;
      else delete next[field];
    }
  } else {
    const start = taskStart(task);
    const reference =
      start === undefined ? undefined : isDateOnly(start) ? atNine(start) : parseDateTime(start);
    const minutes =
      Number.isFinite(task.estimatedMinutes) && task.estimatedMinutes > 0
        ? Math.round(task.estimatedMinutes)
        : 60;
    for (const field of START_FIELDS) {
      const value = task[field];
      if (value !== undefined && isDateOnly(value)) next[field] = `${value}T09:00:00`;
    }
    for (const field of END_FIELDS) {
      const value = task[field];
      if (value === undefined || !isDateOnly(value)) continue;
      const endDay = parseDateTime(value);
      if (!reference || !endDay) {
        next[field] = `${value}T10:00:00`;
        continue;
      }
      let end = new Date(endDay);
      end.setHours(reference.getHours(), reference.getMinutes() + minutes, 0, 0);
      if (end.getTime() <= reference.getTime()) {
        end = new Date(reference.getTime() + minutes * MINUTE_MS);
      }
      next[field] = `${wallText(end)}:00`;
    }
  }
  const rule = task.recurrenceRule;
  if (rule && (rule.allDay === true) !== on) {
    let converted = setRuleAllDay(rule, on);
    const newStart = taskStart(next);
    if (!on && newStart !== undefined && !isDateOnly(newStart)) {
      const moment = parseDateTime(newStart);
      if (moment) converted = retimeRule(converted, moment);
    }
    next.recurrenceRule = converted;
  }
  return next;
}

/** The task without any repeat. */
export function clearRecurrence(task: Task): Task {
  const next = { ...task };
  for (const field of RECURRENCE_FIELDS) delete next[field];
  return next;
}

function startDayOf(task: Task): string {
  const present = task.recurrenceStartDate ? toDateInput(task.recurrenceStartDate) : "";
  return present || taskAnchorDay(task) || dayKey();
}

/** The task repeating with an older-style frequency, its lists defaulting to the start day. */
export function applyFrequency(task: Task, frequency: Frequency): Task {
  const next: Task = { ...task, recurrenceFrequency: frequency };
  delete next.recurrenceRule;
  const start = startDayOf(task);
  next.recurrenceStartDate = start;
  if (!(Array.isArray(task.recurringDays) && task.recurringDays.length > 0)) {
    next.recurringDays = [weekdayOf(start)];
  }
  next.monthlyDay ??= Number(start.slice(8, 10));
  next.yearlyMonth ??= Number(start.slice(5, 7));
  next.yearlyDay ??= Number(start.slice(8, 10));
  return next;
}

/** The task repeating by a simple rule of the frequency, built from its repeat fields. */
export function applyRuleForFrequency(task: Task, frequency: Frequency, now = new Date()): Task {
  const start = (
    task.recurrenceRule?.dtstart ??
    task.recurrenceStartDate ??
    taskAnchorDay(task) ??
    dayKey(now)
  ).slice(0, 10);
  const source: Task = { ...task, recurrenceStartDate: start, recurrenceFrequency: frequency };
  if (task.recurrenceRule) {
    delete source.recurringDays;
    delete source.monthlyDay;
    delete source.yearlyMonth;
    delete source.yearlyDay;
    delete source.recurrenceEndDate;
  }
  return applyRuleToTask(task, ruleFromLegacyFields(source, frequency, now));
}

/** The frequency select's value: "custom" for a rule, else the frequency or empty. */
export function frequencyChoice(task: Task): string {
  if (task.recurrenceRule) return "custom";
  return task.recurrenceFrequency ?? "";
}
