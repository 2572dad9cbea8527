// Folding fetched `tasks` rows into the local tasks: the newer edit wins, and what both sides
// recorded (check-ins, goal-step completions, focus sessions) is combined.
import { repairTask } from "../repairTask";
import { sanitizeFocusHistory } from "../structure/focus";
import { sanitizeStructure } from "../structure/sanitizeStructure";
import { mergeTaskCompletion } from "../structure/structureMerge";
import { isObject, sameJson } from "../structure/text";
import type { Task } from "../taskTypes";
import { applyMergedJournal, mergeCheckInJournals, sameCheckInJournal } from "./checkInMerge";
import { instantOrZero } from "./rowInstants";
import { rowToTask } from "./rowToTask";

type Row = Record<string, unknown>;

export interface MergeHooks {
  /** Reads a row as a task; nothing skips the row. */
  fromRow?: (row: Row) => Task | undefined;
  /** Gives the adopted remote version; nothing skips the row. */
  adoptRemote?: (merged: Task, local: Task | undefined, row: Row) => Task | undefined;
}

/** Members that only this device knows (sharing and calendar links), kept over a newer row. */
const LOCAL_MEMBERS = [
  "calendarSync",
  "appleReminderId",
  "assignmentId",
  "sharedTaskRole",
  "collaborationMode",
  "sharedDayCompletion",
  "sharedCompletedDates",
  "sharedWithName",
  "sharedWithAvatarUrl",
  "sharedWithAvatarColor",
  "sharedWithCount",
] as const;

function keepLocalMembers(merged: Task, local: Task | undefined): Task {
  if (!local) return merged;
  const result: Record<string, unknown> = { ...merged };
  for (const member of LOCAL_MEMBERS) {
    if (local[member] !== undefined) result[member] = local[member];
  }
  return result as Task;
}

function stamped(task: Task, ms: number): Task {
  return { ...task, updatedAt: new Date(ms).toISOString() };
}

function withLocalValue(
  task: Task,
  local: Task,
  member: "structure" | "attachments" | "calendarAllDay",
): Task {
  const result: Record<string, unknown> = { ...task };
  if (local[member] === undefined) delete result[member];
  else result[member] = local[member];
  return result as Task;
}

/** The row's version of a task, with the local journal and local-only values folded in. */
function remoteVersion(candidate: Task, local: Task | undefined, row: Row, rowMs: number): Task {
  if (!local) return candidate;
  let result = candidate;
  if (row.structure === null) result = withLocalValue(result, local, "structure");
  if (!Object.hasOwn(row, "attachments")) result = withLocalValue(result, local, "attachments");
  if (!Object.hasOwn(row, "calendar_all_day"))
    result = withLocalValue(result, local, "calendarAllDay");
  if (result.structure && local.structure) {
    const journal = mergeCheckInJournals(result.structure.checkIns, local.structure.checkIns);
    if (journal && !sameCheckInJournal(journal, result.structure.checkIns)) {
      result = stamped(applyMergedJournal(result, journal), rowMs + 1);
    }
  }
  return result;
}

/** The local task, with the row's check-ins merged into its journal. */
function localVersion(local: Task, row: Row, localMs: number): Task {
  const remote = sanitizeStructure(row.structure);
  if (!local.structure?.checkIns || !remote) return local;
  const journal = mergeCheckInJournals(local.structure.checkIns, remote.checkIns);
  if (!journal || sameCheckInJournal(journal, local.structure.checkIns)) return local;
  return stamped(applyMergedJournal(local, journal), localMs + 1);
}

/** Goal-step completions and focus sessions of both sides joined into the result. */
function withBothSides(result: Task, local: Task, row: Row, latestMs: number): Task {
  const remote = rowToTask(row);
  let merged = mergeTaskCompletion(mergeTaskCompletion(result, local), remote);
  const focus = sanitizeFocusHistory([
    ...(local.structure?.focusHistory ?? []),
    ...(remote.structure?.focusHistory ?? []),
  ]);
  if (focus && !sameJson(focus, merged.structure?.focusHistory)) {
    merged = { ...merged, structure: { ...merged.structure, focusHistory: focus } };
  }
  return merged === result ? result : stamped(merged, latestMs + 1);
}

/**
 * The local tasks with the fetched rows folded in. `baseline` is the local list as it was when
 * the fetch began: a task changed since then keeps its local version (it is uploaded later).
 * Every task taken from a row is repaired and validated; a row that gives no valid task is
 * skipped.
 */
export function mergeRemoteTasks(
  rows: readonly Row[],
  local: readonly Task[],
  baseline: readonly Task[] = local,
  deletedIds: Iterable<string> = [],
  hooks: MergeHooks = {},
): Task[] {
  const fromRow = hooks.fromRow ?? rowToTask;
  const adoptRemote = hooks.adoptRemote ?? keepLocalMembers;
  const deleted = new Set(deletedIds);
  const baselineById = new Map(baseline.map((task) => [task.id, task]));
  const localById = new Map(local.map((task) => [task.id, task]));
  const result = new Map(local.map((task) => [task.id, task]));

  for (const row of rows) {
    if (!isObject(row) || typeof row.id !== "string") continue;
    const id = row.id;
    if ((row.deleted_at !== null && row.deleted_at !== undefined) || deleted.has(id)) {
      result.delete(id);
      continue;
    }
    const localTask = localById.get(id);
    if (baselineById.has(id) && localTask !== baselineById.get(id)) continue;
    const rowMs = instantOrZero(row.updated_at);
    const localMs = localTask ? instantOrZero(localTask.updatedAt ?? localTask.createdAt) : 0;
    let merged: Task | undefined;
    if (!localTask || rowMs > localMs) {
      const candidate = fromRow(row);
      merged =
        candidate && adoptRemote(remoteVersion(candidate, localTask, row, rowMs), localTask, row);
      if (!merged) continue;
    } else {
      merged = localVersion(localTask, row, localMs);
    }
    if (localTask && isObject(row.structure)) {
      merged = withBothSides(merged, localTask, row, Math.max(rowMs, localMs));
    }
    if (merged !== localTask) {
      // What a row brings is repaired and validated like a stored task; a row that still gives
      // no valid task is left out whole, and the local task (if any) stays as it was.
      merged = repairTask(merged);
      if (!merged) continue;
    }
    result.set(id, merged);
  }
  for (const id of deleted) result.delete(id);
  return [...result.values()];
}
