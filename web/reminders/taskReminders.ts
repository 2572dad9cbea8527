// The start, end and focus-timer reminders of an owner's tasks.
import type { Reminder } from "../shell/bridge/reminders";
import { dayKey } from "../tasks/dates";
import { clockEndText, clockStartText } from "../tasks/occurrences/clockFields";
import { shiftDay } from "../tasks/occurrences/dayShift";
import { occurrencesInRange } from "../tasks/occurrences/range";
import { isCompletedOn, isParcelTask } from "../tasks/occurrences/taskDays";
import { isRecurring } from "../tasks/recurring";
import type { Task } from "../tasks/taskTypes";
import type { FocusTimer } from "../tasks/workspaceTypes";
import { earliestReminders, isDeliverable } from "./reminderList";
import { firstCodePoints } from "./reminderText";

/** Reminders due up to a day before today's midnight are still handed over. */
const LOOK_BACK_MS = 86_400_000;
const DEFAULT_LEAD_MINUTES = 10;
/** Recurring tasks are expanded from yesterday to this many days after today. */
const DAYS_AHEAD = 21;

function firstNonEmpty(...values: unknown[]): string | undefined {
  return values.find((value): value is string => typeof value === "string" && value !== "");
}

/**
 * The moment of a time field in milliseconds, read as the web view reads it (no offset means
 * local time); NaN for a missing value or a date alone.
 */
function momentOf(text: string | undefined): number {
  if (text === undefined || text === "" || text.length === 10) return Number.NaN;
  return Date.parse(text);
}

function lastChange(task: Task): number {
  const text = firstNonEmpty(task.updatedAt, task.createdAt);
  return text === undefined ? Number.NaN : Date.parse(text);
}

/** The moment the task is about: its reminder, a deadline of its own, else its start or end. */
function targetOf(task: Task, start: number, end: number, endText: string | undefined): number {
  const reminder = momentOf(task.reminderAt);
  if (Number.isFinite(reminder)) return reminder;
  const deadline = momentOf(task.deadline);
  if (task.calendarAllDay === true) {
    const shared = [task.startTime, task.scheduledStart, task.endTime, task.scheduledEnd].some(
      (text) => momentOf(text) === deadline,
    );
    return Number.isFinite(deadline) && !shared ? deadline : Number.NaN;
  }
  if (Number.isFinite(deadline) && task.deadline !== endText) return deadline;
  return Number.isFinite(start) ? start : end;
}

function remindersOfTask(task: Task, cutoff: number): Reminder[] {
  if (task.isCompleted === true || task.archivedAt !== undefined || isParcelTask(task)) return [];
  const start = momentOf(clockStartText(task));
  const endText = clockEndText(task);
  const end = momentOf(endText);
  const target = targetOf(task, start, end, endText);
  if (!Number.isFinite(target)) return [];
  const hasSpan = Number.isFinite(start) && Number.isFinite(end) && end > start;
  const endMoment = task.calendarAllDay !== true && hasSpan ? end : undefined;
  const leadMinutes =
    typeof task.notificationLeadMinutes === "number" &&
    Number.isFinite(task.notificationLeadMinutes)
      ? task.notificationLeadMinutes
      : endMoment !== undefined
        ? DEFAULT_LEAD_MINUTES
        : 0;
  let at = target - Math.round(leadMinutes * 60_000);
  // A lead time never reaches back before the task's last edit.
  const changed = lastChange(task);
  if (changed > at && changed < target) at = target;
  const title = firstCodePoints(task.title, 240);
  const body = firstCodePoints(task.note, 180);
  const reminders: Reminder[] = [];
  if (Number.isFinite(at) && at >= cutoff) {
    reminders.push({ id: `${task.id}:start:${at}`, title, body, at });
  }
  if (
    endMoment !== undefined &&
    task.notificationNotifyAtEnd !== false &&
    endMoment >= cutoff &&
    endMoment !== at
  ) {
    reminders.push({ id: `${task.id}:end:${endMoment}`, title, body, at: endMoment });
  }
  return reminders;
}

/** The occurrences from yesterday to three weeks ahead that are not completed on their day. */
function openOccurrences(task: Task, today: string): Task[] {
  return occurrencesInRange(task, shiftDay(today, -1), shiftDay(today, DAYS_AHEAD))
    .filter((entry) => !isCompletedOn(task, entry.date ?? today))
    .map((entry) => entry.task);
}

function focusReminder(
  tasks: readonly Task[],
  timer: FocusTimer | null,
  owner: string,
  cutoff: number,
): Reminder[] {
  if (!timer || timer.owner !== owner || timer.endsAt === null || timer.endsAt < cutoff) return [];
  const task = tasks.find((candidate) => candidate.id === timer.taskId);
  if (!task) return [];
  return [
    {
      id: `focus:${timer.taskId}:${timer.endsAt}`,
      title: firstCodePoints(task.title, 240),
      body: "Vellacor",
      at: timer.endsAt,
    },
  ];
}

/**
 * The task and focus-timer reminders, earliest first and at most 2,000. `dayStart` is today's
 * local midnight in milliseconds.
 */
export function buildTaskReminders(
  tasks: readonly Task[],
  dayStart: number,
  timer: FocusTimer | null,
  owner: string,
): Reminder[] {
  const cutoff = dayStart - LOOK_BACK_MS;
  const today = dayKey(new Date(dayStart));
  const reminders: Reminder[] = [];
  for (const task of tasks) {
    const sources = isRecurring(task) ? openOccurrences(task, today) : [task];
    for (const source of sources) reminders.push(...remindersOfTask(source, cutoff));
  }
  reminders.push(...focusReminder(tasks, timer, owner, cutoff));
  return earliestReminders(reminders.filter(isDeliverable));
}
