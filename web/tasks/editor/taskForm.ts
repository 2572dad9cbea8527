// What the task editor does with its form before handing it to the host: the checks in the
// order the user sees their messages, the type clean-up, the all-day state of a new rule,
// the goal outcome taken from the title, and the form rewritten when the edit scope changes.
import { retimeRule } from "../../calendar/materialize";
import { normalizeRecurrenceRule } from "../../calendar/recurrenceRule";
import type { TaskCopy } from "../copy/buildTaskCopy";
import { parseDateTime } from "../dates";
import type { EditScope } from "../edits/accountTasks";
import { isReminderTask, taskEnd, taskStart } from "../occurrences/taskDays";
import type { Goal } from "../structure/structureTypes";
import type { Task } from "../taskTypes";
import { RECURRENCE_FIELDS } from "./editorSections";
import { setRuleAllDay, isDateOnly } from "./repeatRules";

export const MAX_TITLE_LENGTH = 500;
export const MAX_MINUTES = 10080;

function json(value: unknown): string {
  return JSON.stringify(value) ?? "";
}

function inRange(value: unknown, min: number, max: number): boolean {
  return typeof value === "number" && Number.isFinite(value) && value >= min && value <= max;
}

function badOptionalNumber(value: unknown): boolean {
  return value !== undefined && !(typeof value === "number" && Number.isFinite(value));
}

function invalidTimes(form: Task): boolean {
  const startText = taskStart(form);
  const endText = taskEnd(form);
  if (startText === undefined || endText === undefined) return false;
  const start = parseDateTime(startText);
  const end = parseDateTime(endText);
  if (!start || !end) return false;
  if (isDateOnly(endText)) {
    const startDay = new Date(start.getFullYear(), start.getMonth(), start.getDate());
    return end.getTime() < startDay.getTime();
  }
  return end.getTime() <= start.getTime();
}

function invalidRepeat(form: Task, opened: Task): boolean {
  if (
    form.recurrenceRule !== undefined &&
    json(form.recurrenceRule) !== json(opened.recurrenceRule) &&
    normalizeRecurrenceRule(form.recurrenceRule) === null
  ) {
    return true;
  }
  if (form.recurrenceFrequency === undefined) return false;
  if (
    form.recurrenceFrequency === "weekly" &&
    form.recurrenceRule === undefined &&
    !(Array.isArray(form.recurringDays) && form.recurringDays.length > 0)
  ) {
    return true;
  }
  return (
    form.recurrenceStartDate !== undefined &&
    form.recurrenceEndDate !== undefined &&
    form.recurrenceEndDate < form.recurrenceStartDate
  );
}

function invalidGoal(goal: Goal, openedGoal: Goal | undefined): boolean {
  if (typeof goal.target !== "string" || goal.target.trim() === "") return true;
  if (goal.targetValue === undefined) return false;
  if (goal.targetValue !== (goal.startValue ?? 0)) return false;
  return goal.targetValue !== openedGoal?.targetValue || goal.startValue !== openedGoal?.startValue;
}

/**
 * The message of the first failing check of the form against the task as opened, or empty
 * text when the form may be saved.
 */
export function validateTaskForm(
  form: Task,
  opened: Task,
  copy: TaskCopy,
  repeatInputError = "",
): string {
  if (typeof form.title !== "string" || form.title.trim() === "") return copy.invalidTitle;
  if (form.title.length > MAX_TITLE_LENGTH) return copy.titleTooLong;
  if (!inRange(form.estimatedMinutes, 0, MAX_MINUTES) || !inRange(form.priority, 0, 100)) {
    return copy.invalidNumber;
  }
  if (invalidTimes(form)) return copy.invalidTime;
  if (repeatInputError) return repeatInputError;
  if (invalidRepeat(form, opened)) return copy.invalidRepeat;
  const goal = form.structure?.goal;
  if (goal && invalidGoal(goal, opened.structure?.goal)) return copy.invalidGoal;
  if (
    goal &&
    [goal.targetValue, goal.startValue, goal.currentValue, goal.progress].some(badOptionalNumber)
  ) {
    return copy.invalidNumber;
  }
  const items = form.structure?.items ?? [];
  if (
    items.some(
      (item) =>
        typeof item.title !== "string" ||
        item.title.trim() === "" ||
        (item.quantity !== undefined && !(Number.isFinite(item.quantity) && item.quantity > 0)),
    )
  ) {
    return copy.invalidNumber;
  }
  return "";
}

const PLAIN_PURPOSES = new Set([undefined, "schedule", "one_time", "reminder"]);

/**
 * The form with the fields its type does not use removed. Strict (new tasks and captured
 * candidates) always cleans; an edit cleans only when it changes whether the task is a
 * reminder, so an edit that keeps the type keeps every field.
 */
export function normalizeTypeFields(task: Task, opened: Task, strict: boolean): Task {
  const reminder = isReminderTask(task);
  const typeChange = !strict && reminder !== isReminderTask(opened);
  if (!strict && !typeChange) return task;
  const next = { ...task };
  if (reminder) {
    next.reminderAt ??=
      task.scheduledStart ?? task.startTime ?? (strict ? task.deadline : undefined);
    if (next.reminderAt === undefined) delete next.reminderAt;
    delete next.scheduledStart;
    delete next.startTime;
    delete next.scheduledEnd;
    delete next.endTime;
    if (strict) delete next.deadline;
    return next;
  }
  delete next.reminderAt;
  if (
    strict &&
    PLAIN_PURPOSES.has(task.taskCategory || undefined) &&
    taskStart(task) !== undefined
  ) {
    delete next.deadline;
  }
  return next;
}

/** A rule added in this edit takes the task's all-day state and time of day. */
export function alignNewRule(task: Task, opened: Task): Task {
  const rule = task.recurrenceRule;
  if (!rule || opened.recurrenceRule) return task;
  const reminder = isReminderTask(task);
  const reference = reminder ? task.reminderAt : taskStart(task);
  const allDay =
    !reminder && task.calendarAllDay !== undefined
      ? task.calendarAllDay
      : reference !== undefined
        ? isDateOnly(reference)
        : rule.allDay === true;
  let next = (rule.allDay === true) === allDay ? rule : setRuleAllDay(rule, allDay);
  if (!allDay && reference !== undefined && !isDateOnly(reference)) {
    const moment = parseDateTime(reference);
    if (moment) next = retimeRule(next, moment);
  }
  return next === rule ? task : { ...task, recurrenceRule: next };
}

/** A goal without an outcome takes the task's title as its outcome. */
export function fillGoalTarget(task: Task): Task {
  const structure = task.structure;
  const goal = structure?.goal;
  const title = typeof task.title === "string" ? task.title.trim() : "";
  if (!structure || !goal || goal.target.trim() !== "" || title === "") return task;
  return {
    ...task,
    structure: { ...structure, kind: structure.kind ?? "goal", goal: { ...goal, target: title } },
  };
}

/** Checklist rows left without a title are not saved. */
export function dropBlankItems(task: Task): Task {
  const items = task.structure?.items;
  if (!items || !items.some((item) => item.title.trim() === "")) return task;
  return {
    ...task,
    structure: { ...task.structure, items: items.filter((item) => item.title.trim() !== "") },
  };
}

const SCOPE_TIME_FIELDS = [
  "scheduledStart",
  "scheduledEnd",
  "startTime",
  "endTime",
  "reminderAt",
  "deadline",
] as const;

/**
 * The form moved between an occurrence and its series when the edit scope switches between
 * "all" and another scope: the time fields take the source's dates and keep their times, and
 * the repeat fields are the source's.
 */
export function rewriteForScope(
  form: Task,
  from: EditScope,
  to: EditScope,
  seriesTask: Task | undefined,
  occurrence: Task,
  date: string | undefined,
): Task {
  if (!seriesTask || date === undefined || (from === "all") === (to === "all")) return form;
  const source = to === "all" ? seriesTask : occurrence;
  const next: Task = { ...form };
  for (const field of SCOPE_TIME_FIELDS) {
    const value = form[field];
    if (value === undefined) continue;
    const own = source[field];
    const day =
      typeof own === "string"
        ? own.slice(0, 10)
        : to === "all" && seriesTask.recurrenceStartDate
          ? seriesTask.recurrenceStartDate.slice(0, 10)
          : date;
    next[field] = day + value.slice(10);
  }
  for (const field of RECURRENCE_FIELDS) {
    if (source[field] === undefined) delete next[field];
    else (next as Record<string, unknown>)[field] = source[field];
  }
  return next;
}

/** Local noon of a day with the local offset: when a backdated progress change happened. */
export function progressRecordedAt(day: string): string {
  const noon = parseDateTime(`${day}T12:00:00`) ?? new Date();
  const offset = -noon.getTimezoneOffset();
  const sign = offset >= 0 ? "+" : "-";
  const hours = String(Math.floor(Math.abs(offset) / 60)).padStart(2, "0");
  const minutes = String(Math.abs(offset) % 60).padStart(2, "0");
  return `${day}T12:00:00.000${sign}${hours}:${minutes}`;
}
