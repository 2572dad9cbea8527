// Goal progress of a recurring series: shared by all its occurrences, or kept per occurrence.
import { instantMs, isDayKey } from "../dates";
import { projectOccurrence } from "../occurrences/project";
import { dayOfText, taskStart } from "../occurrences/taskDays";
import { daySnapshot, occursOnDay } from "../occurrences/version";
import { isRecurring } from "../recurring";
import type { Goal, ProgressEntry, TaskStructure } from "../structure/structureTypes";
import { isObject } from "../structure/text";
import type { RecurrenceState, Task, TaskSnapshot } from "../taskTypes";
import { MAX_RECEIPTS, normalizeProgressHistory, sortReceipts } from "./history";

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

/** Receipts of one occurrence day, from an edit or a sync. */
export interface OccurrenceProgressUpdate {
  day: string;
  receipts: ProgressEntry[];
  /** An authoritative update replaces the day's receipts; another adds to them. */
  authoritative: boolean;
}

/** The first day of a series, under which the receipts of the series' own goal are kept. */
export function seriesFirstDay(task: Task): string | undefined {
  const ruleStart = task.recurrenceRule?.dtstart?.slice(0, 10);
  return (
    (isDayKey(ruleStart) ? ruleStart : undefined) ??
    dayOfText(task.recurrenceStartDate?.slice(0, 10)) ??
    dayOfText(task.reminderAt ?? taskStart(task)) ??
    dayOfText(task.deadline) ??
    dayOfText(task.createdAt)
  );
}

function withoutHistory<T extends Task | TaskSnapshot>(holder: T): T {
  const goal = goalOf(holder);
  if (!goal || goal.progressHistory === undefined) return holder;
  const stripped: Goal = { ...goal };
  delete stripped.progressHistory;
  return withGoal(holder, stripped);
}

/** The task without a history on its goal and on its snapshots' goals (the same object when none). */
function withoutHistories(task: Task): Task {
  let result = withoutHistory(task);
  const state = task.recurrenceState;
  if (!isObject(state)) return result;
  let changed = false;
  const exceptions = Object.fromEntries(
    Object.entries(state.exceptions).map(([day, exception]) => {
      if (!isObject(exception.task)) return [day, exception];
      const task = withoutHistory(exception.task);
      if (task === exception.task) return [day, exception];
      changed = true;
      return [day, { ...exception, task }];
    }),
  );
  const revisions = state.revisions.map((revision) => {
    const task = withoutHistory(revision.task);
    if (task === revision.task) return revision;
    changed = true;
    return { ...revision, task };
  });
  if (changed) result = { ...result, recurrenceState: { ...state, exceptions, revisions } };
  return result;
}

/** Receipts per occurrence day; a receipt id belongs to the first day that claims it. */
class DayReceipts {
  readonly days = new Map<string, ProgressEntry[]>();
  private readonly claimed = new Set<string>();

  claim(day: string | undefined, history: unknown): void {
    if (day === undefined) return;
    for (const receipt of normalizeProgressHistory(history) ?? []) {
      if (this.claimed.has(receipt.id)) continue;
      this.claimed.add(receipt.id);
      this.days.set(day, [...(this.days.get(day) ?? []), receipt]);
    }
  }

  apply(update: OccurrenceProgressUpdate): void {
    const receipts = normalizeProgressHistory(update.receipts) ?? [];
    if (update.authoritative) {
      if (receipts.length > 0) this.days.set(update.day, receipts);
      else this.days.delete(update.day);
      return;
    }
    const current = this.days.get(update.day) ?? [];
    const known = new Set(current.map((receipt) => receipt.id));
    const added = receipts.filter((receipt) => !known.has(receipt.id));
    if (added.length > 0) this.days.set(update.day, [...current, ...added]);
  }

  /** Keeps the latest receipts over all days (by time, then day). */
  latest(): Map<string, ProgressEntry[]> {
    const all = [...this.days].flatMap(([day, receipts]) =>
      receipts.map((receipt) => ({ day, receipt, at: instantMs(receipt.recordedAt) })),
    );
    all.sort((a, b) => a.at - b.at || (a.day < b.day ? -1 : a.day > b.day ? 1 : 0));
    const kept = new Map<string, ProgressEntry[]>();
    for (const { day, receipt } of all.slice(-MAX_RECEIPTS)) {
      kept.set(day, [...(kept.get(day) ?? []), receipt]);
    }
    return kept;
  }
}

function exceptionEntries(task: Task): [string, RecurrenceState["exceptions"][string]][] {
  const exceptions = task.recurrenceState?.exceptions;
  return isObject(exceptions) ? Object.entries(exceptions) : [];
}

/**
 * Merges the per-occurrence progress histories of a series whose occurrences keep their own
 * progress: the receipts of `previous` and `next` are gathered per day, the updates applied, and
 * each day that still occurs with a goal keeps its receipts in an exception of its own.
 */
export function mergeOccurrenceProgress(
  previous: Task,
  next: Task,
  updates: OccurrenceProgressUpdate[],
): Task {
  const receipts = new DayReceipts();
  receipts.claim(seriesFirstDay(previous), goalOf(previous)?.progressHistory);
  for (const revision of previous.recurrenceState?.revisions ?? []) {
    receipts.claim(revision.from, goalOf(revision.task)?.progressHistory);
  }
  for (const source of [previous, next]) {
    for (const [day, exception] of exceptionEntries(source)) {
      receipts.claim(day, goalOf(exception.task)?.progressHistory);
    }
  }
  for (const update of updates) receipts.apply(update);
  for (const day of [...receipts.days.keys()]) {
    if (!occursOnDay(next, day) || !goalOf(projectOccurrence(next, day))) {
      receipts.days.delete(day);
    }
  }
  const stripped = withoutHistories(next);
  const kept = receipts.latest();
  if (kept.size === 0) return stripped;
  const state: RecurrenceState = {
    ...(stripped.recurrenceState ?? {}),
    exceptions: { ...stripped.recurrenceState?.exceptions },
    revisions: stripped.recurrenceState?.revisions ?? [],
  };
  for (const [day, dayReceipts] of kept) {
    const occurrence = projectOccurrence(stripped, day);
    const goal: Goal = { ...goalOf(occurrence)!, progressHistory: sortReceipts(dayReceipts) };
    state.exceptions[day] = {
      ...state.exceptions[day],
      task: daySnapshot(stripped, day, withGoal(occurrence, goal)),
    };
  }
  return { ...stripped, recurrenceState: state };
}
