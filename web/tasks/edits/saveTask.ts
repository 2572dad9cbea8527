// Saving an edited task: a new task, a one-off task, or one occurrence, this and the following
// occurrences, or the whole of a recurring series.
import { CLOCK_FIELDS, type RecurrenceRule } from "../../calendar/recurrence";
import { materializeOccurrence, reanchorRule, retimeRule } from "../../calendar/materialize";
import { isDayKey, parseDateTime } from "../dates";
import { editProgressHistory, type ProgressEdit } from "../goalProgress/edit";
import {
  checklistChanged,
  recordProgressChange,
  seedProgressHistory,
} from "../goalProgress/record";
import {
  mergeOccurrenceProgress,
  seriesFirstDay,
  type OccurrenceProgressUpdate,
} from "../goalProgress/occurrenceProgress";
import {
  applySeriesProgress,
  goalOf,
  hasSharedProgress,
  progressFields,
  seriesProgress,
  spreadSeriesProgress,
  withGoal,
} from "../goalProgress/series";
import { projectOccurrence, withSeriesProgress } from "../occurrences/project";
import { isReminderTask, parseOccurrenceId } from "../occurrences/taskDays";
import { daySnapshot, snapshotOf } from "../occurrences/version";
import { isRecurring } from "../recurring";
import type { Goal } from "../structure/structureTypes";
import { sameJson } from "../structure/text";
import { TASK_SNAPSHOT_KEYS, type RecurrenceState, type Task } from "../taskTypes";
import { validateTask } from "../validateTask";
import type { Account } from "../workspaceTypes";
import {
  assertNotDeleted,
  assertWritable,
  findTaskIndex,
  newEntryId,
  withStructure,
  withTaskAt,
  type EditScope,
} from "./accountTasks";

export interface SaveOptions {
  /** false: a new goal task starts without its first progress receipt. */
  initialProgress?: boolean;
  /** A correction of the goal's progress history instead of an edit of the task. */
  goalProgressEdit?: ProgressEdit;
  /** When the progress change happened (a receipt dated to an earlier day). */
  progressRecordedAt?: string;
}

interface SaveContext {
  existing: Task;
  /** The version the user edited: the occurrence, else the series with its progress. */
  previous: Task;
  scope: EditScope;
  day?: string;
  now: Date;
  stamp: string;
}

/** The time a save re-times a rule to: a reminder's reminder time, else the start. */
function editedTime(task: Task): string | undefined {
  return (
    (isReminderTask(task) ? task.reminderAt : undefined) ?? task.startTime ?? task.scheduledStart
  );
}

/** Records the goal's progress change against the version the user edited. */
function withProgressChange(candidate: Task, context: SaveContext, options: SaveOptions): Task {
  const { existing, previous, scope, now, stamp } = context;
  let edited = candidate;
  let takenOver = false;
  if (isRecurring(existing) && scope === "all" && hasSharedProgress(edited)) {
    const goal = goalOf(edited);
    const previousGoal = goalOf(previous);
    const series = seriesProgress(existing);
    const unchanged =
      goal !== undefined &&
      previousGoal !== undefined &&
      goal.currentValue === previousGoal.currentValue &&
      goal.progress === previousGoal.progress;
    if (unchanged && series) {
      edited = withGoal(edited, applySeriesProgress(edited, series)!);
      takenOver = true;
    }
  }
  if (options.goalProgressEdit !== undefined) {
    if (!previous.structure) return edited;
    return withStructure(
      edited,
      editProgressHistory(previous.structure, options.goalProgressEdit, now),
    );
  }
  if (takenOver && !checklistChanged(previous.structure, edited.structure)) return edited;
  const recordedAt = options.progressRecordedAt ?? stamp;
  return withStructure(
    edited,
    recordProgressChange(previous.structure, edited.structure, newEntryId(), recordedAt, now),
  );
}

/** The rule switched to all day (dates alone) or to timed (midnight); clock hints are dropped. */
function withAllDay(rule: RecurrenceRule, allDay: boolean): RecurrenceRule {
  const form = (text: string) => (allDay ? text.slice(0, 10) : `${text.slice(0, 10)}T00:00:00`);
  const converted: RecurrenceRule = { ...rule, dtstart: form(rule.dtstart) };
  if (rule.clockAnchor !== undefined) converted.clockAnchor = form(rule.clockAnchor);
  delete converted.clockHints;
  if (allDay) converted.allDay = true;
  else delete converted.allDay;
  return converted;
}

/** The edited rule brought in line with the edited dates, and the dates with the scope. */
function withRuleChange(candidate: Task, context: SaveContext): Task {
  const { existing, previous, scope, day } = context;
  let rule = candidate.recurrenceRule;
  if (!rule || !existing.recurrenceRule) return candidate;
  const oldRule =
    (day !== undefined && scope !== "all" ? previous.recurrenceRule : undefined) ??
    existing.recurrenceRule;
  const allDay = candidate.calendarAllDay ?? rule.allDay === true;
  if (allDay !== (rule.allDay === true)) rule = withAllDay(rule, allDay);
  const time = editedTime(candidate);
  const moment = time === undefined ? undefined : parseDateTime(time);
  if (moment && !allDay && (time !== editedTime(previous) || oldRule.allDay === true)) {
    rule = retimeRule(rule, moment);
  }
  if (scope === "following" && day !== undefined) {
    const changed = !sameJson(rule.rules, oldRule.rules) || rule.timeZone !== oldRule.timeZone;
    if (changed && rule.dtstart.slice(0, 10) === oldRule.dtstart.slice(0, 10)) {
      rule = reanchorRule(rule, rule.allDay ? day : `${day}${rule.dtstart.slice(10)}`);
    }
  }
  const result: Task = { ...candidate, recurrenceRule: rule };
  if (scope === "all" && day !== undefined) {
    return materializeOccurrence(result, existing.recurrenceRule.dtstart.slice(0, 10));
  }
  return result;
}

/** A rule without the members that only record which occurrence the dates belong to. */
function ruleMeaning(rule: unknown): unknown {
  if (typeof rule !== "object" || rule === null) return rule;
  const { clockAnchor: _anchor, clockHints: _hints, ...meaning } = rule as RecurrenceRule;
  return meaning;
}

function goalWithoutProgress(goal: Goal | undefined): Goal | undefined {
  if (!goal) return goal;
  const { currentValue: _value, progress: _progress, progressHistory: _history, ...rest } = goal;
  return rest;
}

/** A date member as the instant it denotes (a date alone stays a date). */
function dateMeaning(value: unknown): unknown {
  if (typeof value !== "string" || value.length === 10) return value;
  return parseDateTime(value)?.getTime() ?? value;
}

/**
 * Whether an edit of the whole series left every snapshot member as it was. Dates count by the
 * instant they denote and rules without their clock bookkeeping, so that an unchanged occurrence
 * moved back to the series' first day compares equal.
 */
function snapshotUnchanged(existing: Task, edited: Task): boolean {
  const shared = hasSharedProgress(existing);
  return TASK_SNAPSHOT_KEYS.every((key) => {
    let before: unknown = existing[key];
    let after: unknown = edited[key];
    if ((CLOCK_FIELDS as readonly string[]).includes(key)) {
      before = dateMeaning(before);
      after = dateMeaning(after);
    } else if (key === "recurrenceRule") {
      before = ruleMeaning(before);
      after = ruleMeaning(after);
    } else if (key === "structure" && shared) {
      before = { ...existing.structure, goal: goalWithoutProgress(goalOf(existing)) };
      after = { ...edited.structure, goal: goalWithoutProgress(goalOf(edited)) };
    }
    return sameJson(before, after);
  });
}

/** One occurrence, or this and the following ones, of a recurring task. */
function saveOccurrences(
  existing: Task,
  edited: Task,
  scope: EditScope,
  day: string,
  stamp: string,
) {
  const state: RecurrenceState = existing.recurrenceState ?? { exceptions: {}, revisions: [] };
  const snapshot = snapshotOf(edited);
  let { exceptions, revisions } = state;
  if (scope === "single") {
    exceptions = { ...exceptions, [day]: { task: daySnapshot(existing, day, edited) } };
  } else {
    exceptions = Object.fromEntries(
      Object.entries(exceptions).filter(
        ([exceptionDay, exception]) => exceptionDay < day || exception.cancelled === true,
      ),
    );
    revisions = [
      ...revisions.filter((revision) => revision.from < day),
      {
        from: day,
        task: { ...snapshot, recurrenceStartDate: snapshot.recurrenceStartDate ?? day },
      },
    ];
  }
  return { ...existing, updatedAt: stamp, recurrenceState: { ...state, exceptions, revisions } };
}

/** The whole series: a real change drops the revisions and every exception but cancelled days. */
function saveSeries(existing: Task, edited: Task): Task {
  const state = existing.recurrenceState;
  const result: Task = { ...edited, isCompleted: existing.isCompleted };
  if (!state) {
    delete result.recurrenceState;
    return result;
  }
  if (snapshotUnchanged(existing, edited)) return { ...result, recurrenceState: state };
  const exceptions = Object.fromEntries(
    Object.entries(state.exceptions).filter(([, exception]) => exception.cancelled === true),
  );
  return { ...result, recurrenceState: { ...state, exceptions, revisions: [] } };
}

/** Goal progress after a save of a series: spread when shared, else merged per occurrence. */
function withSeriesGoalProgress(existing: Task, result: Task, edited: Task, context: SaveContext) {
  if (hasSharedProgress(result)) {
    const goal = goalOf(result);
    const series = seriesProgress(result) ?? (goal && progressFields(goal));
    return series ? spreadSeriesProgress(result, series) : result;
  }
  const editedGoal = goalOf(edited);
  const day =
    context.day !== undefined && context.scope !== "all" ? context.day : seriesFirstDay(result);
  const updates: OccurrenceProgressUpdate[] =
    editedGoal && day !== undefined
      ? [{ day, receipts: editedGoal.progressHistory ?? [], authoritative: true }]
      : [];
  return mergeOccurrenceProgress(existing, result, updates);
}

/**
 * Saves an edited task (its id may be an occurrence id) with the given scope; `day` defaults to
 * the occurrence's day. Answers the new account or throws a validation code,
 * "shared-task-readonly", "occurrence-date-required" or "deleted-task-id".
 */
export function saveTask(
  account: Account,
  edited: Task,
  scope: EditScope = "all",
  day?: string,
  options: SaveOptions = {},
): Account {
  const { taskId, day: idDay } = parseOccurrenceId(typeof edited.id === "string" ? edited.id : "");
  const occurrenceDay = day ?? idDay;
  const index = findTaskIndex(account, taskId);
  const existing = index >= 0 ? account.tasks[index] : undefined;
  const now = new Date();
  const stamp = now.toISOString();
  const title = typeof edited.title === "string" ? edited.title.trim() : edited.title;
  let candidate = validateTask({ ...edited, id: taskId, title, updatedAt: stamp });
  assertWritable(existing);

  let result: Task;
  if (!existing) {
    const structure = candidate.structure;
    if (structure?.goal && options.initialProgress !== false) {
      candidate = withStructure(candidate, seedProgressHistory(structure, newEntryId(), stamp));
    }
    result = candidate;
  } else {
    const recurring = isRecurring(existing);
    const previous =
      occurrenceDay !== undefined && recurring
        ? projectOccurrence(existing, occurrenceDay)
        : withSeriesProgress(existing);
    const context: SaveContext = { existing, previous, scope, day: occurrenceDay, now, stamp };
    candidate = withRuleChange(withProgressChange(candidate, context, options), context);
    if (!recurring) {
      result = candidate;
    } else if (scope !== "all") {
      if (!isDayKey(occurrenceDay)) throw new Error("occurrence-date-required");
      result = saveOccurrences(existing, candidate, scope, occurrenceDay, stamp);
    } else {
      result = saveSeries(existing, candidate);
    }
    if (recurring) result = withSeriesGoalProgress(existing, result, candidate, context);
  }
  validateTask(result);
  assertNotDeleted(account, result.id);
  return withTaskAt(account, index, result);
}
