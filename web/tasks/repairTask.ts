// Repair of a task read from storage: small, safe fixes, then the full validation.
import { instantMs, toMillisecondPrecision } from "./dates";
import { normalizeProgressHistory } from "./goalProgress/history";
import { isObject, type JsonObject } from "./structure/text";
import { snapshotOf } from "./occurrences/version";
import type { Task } from "./taskTypes";
import { validateTask } from "./validateTask";

const TIME_MEMBERS = [
  "createdAt",
  "updatedAt",
  "archivedAt",
  "deadline",
  "startTime",
  "endTime",
  "scheduledStart",
  "scheduledEnd",
  "reminderAt",
  "recurrenceStartDate",
  "recurrenceEndDate",
] as const;

const TASK_TYPES = new Set(["once", "schedule", "reminder"]);

/** The holder with its goal's progress history normalised (dropped when nothing is left). */
function withNormalizedHistory<T extends JsonObject>(holder: T): T {
  const structure = holder.structure;
  if (!isObject(structure) || !isObject(structure.goal)) return holder;
  const goal = structure.goal;
  if (goal.progressHistory === undefined) return holder;
  const history = normalizeProgressHistory(goal.progressHistory);
  const nextGoal: JsonObject = { ...goal };
  if (history) nextGoal.progressHistory = history;
  else delete nextGoal.progressHistory;
  return { ...holder, structure: { ...structure, goal: nextGoal } };
}

/** Normalises the histories of every snapshot and fills empty stopped revisions. */
function repairRecurrenceState(task: JsonObject, now: Date): JsonObject {
  const state = task.recurrenceState;
  if (!isObject(state) || !Array.isArray(state.revisions)) return task;
  const exceptions = isObject(state.exceptions)
    ? Object.fromEntries(
        Object.entries(state.exceptions).map(([day, exception]) => [
          day,
          isObject(exception) && isObject(exception.task)
            ? { ...exception, task: withNormalizedHistory(exception.task) }
            : exception,
        ]),
      )
    : state.exceptions;
  let filled = false;
  const revisions = state.revisions.map((revision: unknown) => {
    if (!isObject(revision) || !isObject(revision.task)) return revision;
    if (revision.stopped === true && Object.keys(revision.task).length === 0) {
      filled = true;
      return { ...revision, task: snapshotOf(task) };
    }
    return { ...revision, task: withNormalizedHistory(revision.task) };
  });
  const repaired: JsonObject = { ...task, recurrenceState: { ...state, exceptions, revisions } };
  if (filled) {
    const last = [task.updatedAt, task.createdAt]
      .map((time) => (typeof time === "string" ? instantMs(time) : Number.NaN))
      .find(Number.isFinite);
    repaired.updatedAt = new Date(Math.max(now.getTime(), (last ?? 0) + 1)).toISOString();
  }
  return repaired;
}

function clampMember(task: JsonObject, member: string, min: number, max: number): void {
  const value = task[member];
  if (typeof value === "number" && Number.isFinite(value)) {
    task[member] = Math.min(max, Math.max(min, value));
  }
}

/** A valid task made from a stored value, or undefined when it cannot be made valid. */
export function repairTask(value: unknown, now: Date = new Date()): Task | undefined {
  if (!isObject(value)) return undefined;
  let task: JsonObject = { ...value };
  for (const member of TIME_MEMBERS) {
    if (typeof task[member] === "string") task[member] = toMillisecondPrecision(task[member]);
  }
  if (Array.isArray(task.completedDates)) {
    task.completedDates = task.completedDates.map(toMillisecondPrecision);
  }
  task = withNormalizedHistory(task);
  if (!TASK_TYPES.has(task.taskType as string)) {
    task.taskType = task.taskCategory === "reminder" ? "reminder" : "schedule";
  }
  clampMember(task, "estimatedMinutes", 0, 10_080);
  clampMember(task, "priority", 0, 100);
  task = repairRecurrenceState(task, now);
  try {
    return validateTask(task);
  } catch {
    return undefined;
  }
}
