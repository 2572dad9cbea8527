// Goal progress of a recurring series: shared by all its occurrences, or kept per occurrence.
import { instantMs } from "../dates";
import { isRecurring } from "../recurring";
import type { Goal, ProgressEntry, TaskStructure } from "../structure/structureTypes";
import { isObject } from "../structure/text";
import type { Task, TaskSnapshot } from "../taskTypes";
import { normalizeProgressHistory } from "./history";

export interface ProgressFields {
  currentValue?: number;
  progress?: number;
  progressHistory?: ProgressEntry[];
}

/** The goal of a task or snapshot, when it has one. */
export function goalOf(holder: Task | TaskSnapshot | undefined): Goal | undefined {
  const goal = holder?.structure?.goal;
  return isObject(goal) ? goal : undefined;
}

function snapshotsOf(task: Task): TaskSnapshot[] {
  const state = task.recurrenceState;
  if (!isObject(state)) return [];
  const exceptions = isObject(state.exceptions) ? Object.values(state.exceptions) : [];
  const revisions = Array.isArray(state.revisions) ? state.revisions : [];
  return [...exceptions, ...revisions]
    .map((entry) => (isObject(entry) && isObject(entry.task) ? entry.task : undefined))
    .filter((snapshot): snapshot is TaskSnapshot => snapshot !== undefined);
}

/** Whether the task is a recurring goal whose occurrences share one progress. */
export function hasSharedProgress(task: Task): boolean {
  const goal = goalOf(task);
  return goal !== undefined && goal.recurrenceProgress !== "each" && isRecurring(task);
}

export function progressFields(goal: Goal): ProgressFields {
  const fields: ProgressFields = {};
  if (goal.currentValue !== undefined) fields.currentValue = goal.currentValue;
  if (goal.progress !== undefined) fields.progress = goal.progress;
  if (Array.isArray(goal.progressHistory) && goal.progressHistory.length > 0) {
    fields.progressHistory = goal.progressHistory;
  }
  return fields;
}

function latestReceiptMs(goal: Goal): number {
  const latest = normalizeProgressHistory(goal.progressHistory)?.at(-1);
  return latest ? instantMs(latest.recordedAt) : -Infinity;
}

const seriesCache = new WeakMap<Task, ProgressFields | undefined>();

/**
 * The progress of the goal (among the task's and its snapshots') with the newest receipt,
 * carrying the union of all their histories.
 */
export function seriesProgress(task: Task): ProgressFields | undefined {
  if (seriesCache.has(task)) return seriesCache.get(task);
  const goals = [goalOf(task), ...snapshotsOf(task).map(goalOf)].filter(
    (goal): goal is Goal => goal !== undefined,
  );
  let newest: Goal | undefined;
  let newestMs = -Infinity;
  for (const goal of goals) {
    const latest = latestReceiptMs(goal);
    if (newest === undefined || latest > newestMs) {
      newest = goal;
      newestMs = latest;
    }
  }
  let fields: ProgressFields | undefined;
  if (newest) {
    fields = progressFields(newest);
    const union = normalizeProgressHistory(
      goals.flatMap((goal) => (Array.isArray(goal.progressHistory) ? goal.progressHistory : [])),
    );
    if (union) fields.progressHistory = union;
    else delete fields.progressHistory;
  }
  seriesCache.set(task, fields);
  return fields;
}

function withFields(goal: Goal, fields: ProgressFields, withHistory: boolean): Goal {
  const result: Goal = { ...goal };
  delete result.currentValue;
  delete result.progress;
  if (withHistory) delete result.progressHistory;
  if (fields.currentValue !== undefined) result.currentValue = fields.currentValue;
  if (fields.progress !== undefined) result.progress = fields.progress;
  if (withHistory && fields.progressHistory) result.progressHistory = fields.progressHistory;
  return result;
}

/** The task's goal with its progress fields replaced by the series progress. */
export function applySeriesProgress(task: Task, series: ProgressFields): Goal | undefined {
  const goal = goalOf(task);
  return goal ? withFields(goal, series, true) : undefined;
}

/** The holder with its structure's goal replaced. */
export function withGoal<T extends Task | TaskSnapshot>(holder: T, goal: Goal): T {
  return { ...holder, structure: { ...(holder.structure as TaskStructure), goal } };
}

/**
 * The task with the given progress on its goal and the same value on every snapshot's goal. The
 * history is kept once, on the task's own goal (the given one joined with what the snapshots
 * still carry), so that a series edited day by day does not store it again for every day.
 */
export function spreadSeriesProgress(task: Task, fields: ProgressFields): Task {
  const goal = goalOf(task);
  const state = task.recurrenceState;
  let result = task;
  if (goal) {
    const progressHistory = normalizeProgressHistory([
      ...(fields.progressHistory ?? []),
      ...snapshotsOf(task).flatMap((snapshot) => goalOf(snapshot)?.progressHistory ?? []),
    ]);
    result = withGoal(task, withFields(goal, { ...fields, progressHistory }, true));
  }
  if (!isObject(state)) return result;
  const spread = (snapshot: TaskSnapshot): TaskSnapshot => {
    const own = goalOf(snapshot);
    if (!own) return snapshot;
    const values = withFields(own, fields, false);
    if (goal) delete values.progressHistory;
    return withGoal(snapshot, values);
  };
  const exceptions = Object.fromEntries(
    Object.entries(state.exceptions).map(([day, exception]) => [
      day,
      exception.task ? { ...exception, task: spread(exception.task) } : exception,
    ]),
  );
  const revisions = state.revisions.map((revision) => ({
    ...revision,
    task: spread(revision.task),
  }));
  return { ...result, recurrenceState: { ...state, exceptions, revisions } };
}
