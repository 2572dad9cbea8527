// Goal progress of a series whose occurrences keep their own: the receipts of each day, merged
// across edits and syncs.
import { instantMs, isDayKey } from "../dates";
import { projectOccurrence } from "../occurrences/project";
import { dayOfText, taskStart } from "../occurrences/taskDays";
import { daySnapshot, occursOnDay } from "../occurrences/version";
import type { Goal, ProgressEntry } from "../structure/structureTypes";
import { isObject } from "../structure/text";
import type { RecurrenceState, Task, TaskSnapshot } from "../taskTypes";
import { MAX_RECEIPTS, normalizeProgressHistory, sortReceipts } from "./history";
import { goalOf, withGoal } from "./series";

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
