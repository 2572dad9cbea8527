// The trash of deleted tasks: a snapshot of each whole task deleted, kept beside its
// tombstone so that it can be restored under a new id or purged for good.
import { deleteTask } from "../edits/deleteTask";
import type { EditScope } from "../edits/accountTasks";
import { upsertTask } from "../edits/upsertTask";
import { parseOccurrenceId } from "../occurrences/taskDays";
import { isObject } from "../structure/text";
import type { Task } from "../taskTypes";
import type { Account } from "../workspaceTypes";

export const MAX_TRASH_SNAPSHOTS = 100;

export interface TrashSnapshot {
  id: string;
  title: string;
  deletedAt: string;
  task: Task;
}

/** One entry of the tools page's trash tab. */
export interface TrashItem {
  id: string;
  title: string;
  deletedAt: string;
}

export function trashSnapshots(account: Account): Record<string, TrashSnapshot> {
  const stored = account.trashSnapshots;
  if (!isObject(stored)) return {};
  const snapshots: Record<string, TrashSnapshot> = {};
  for (const [id, entry] of Object.entries(stored)) {
    if (isObject(entry) && isObject(entry.task) && typeof entry.deletedAt === "string") {
      snapshots[id] = entry as unknown as TrashSnapshot;
    }
  }
  return snapshots;
}

function withSnapshots(account: Account, snapshots: Record<string, TrashSnapshot>): Account {
  return { ...account, trashSnapshots: snapshots };
}

/** The stored tasks that the given tasks or occurrences belong to, as they are now. */
export function tasksBefore(account: Account, targets: readonly { id: string }[]): Task[] {
  const ids = new Set(targets.map((target) => parseOccurrenceId(target.id).taskId));
  return account.tasks.filter((task) => ids.has(task.id));
}

/**
 * Deletes the targets; a deletion of whole tasks (no scope, or "all") also snapshots each
 * task that got a tombstone, keeping the newest snapshots only.
 */
export function deleteToTrash(
  account: Account,
  targets: readonly { id: string }[],
  scope: EditScope | undefined,
  day: string | undefined,
  now: Date,
): Account {
  const before = tasksBefore(account, targets);
  let next = account;
  for (const target of targets) next = deleteTask(next, target, scope, day);
  if (scope === "single" || scope === "following") return next;
  const snapshots = trashSnapshots(next);
  for (const task of before) {
    if (!Object.hasOwn(next.deleted, task.id)) continue;
    const deletedAt = next.deleted[task.id] ?? now.toISOString();
    snapshots[task.id] = { id: task.id, title: task.title, deletedAt, task };
  }
  const kept = Object.values(snapshots)
    .sort((a, b) => (a.deletedAt < b.deletedAt ? 1 : a.deletedAt > b.deletedAt ? -1 : 0))
    .slice(0, MAX_TRASH_SNAPSHOTS);
  return withSnapshots(next, Object.fromEntries(kept.map((entry) => [entry.id, entry])));
}

/** One item per tombstone, newest first, named by its snapshot when there is one. */
export function trashItems(account: Account): TrashItem[] {
  const snapshots = trashSnapshots(account);
  return Object.entries(account.deleted)
    .map(([id, deletedAt]) => ({
      id,
      title: Object.hasOwn(snapshots, id) ? snapshots[id].title : id,
      deletedAt,
    }))
    .sort((a, b) => (a.deletedAt < b.deletedAt ? 1 : a.deletedAt > b.deletedAt ? -1 : 0));
}

/** A copy of a deleted task under a new id; deleted ids are never reused. */
export function restoredCopy(task: Task, now: Date): Task {
  return { ...task, id: crypto.randomUUID(), updatedAt: now.toISOString() };
}

/** Inserts the restored copy of a trash item and removes its snapshot; the tombstone stays. */
export function restoreTrashSnapshot(account: Account, id: string, copy: Task): Account {
  const snapshots = trashSnapshots(account);
  delete snapshots[id];
  return withSnapshots(upsertTask(account, copy), snapshots);
}

/** Forgets a deleted task for good: its tombstone and its snapshot. */
export function purgeTrashItem(account: Account, id: string): Account {
  const deleted = { ...account.deleted };
  delete deleted[id];
  const snapshots = trashSnapshots(account);
  delete snapshots[id];
  return { ...withSnapshots(account, snapshots), deleted };
}

/** What an undo of a deletion needs. */
export interface UndoRecord {
  owner: string;
  before: Task[];
  after: Task[];
  deletedIds: string[];
  notice: string;
}

/**
 * The tasks to put back, in the order of the tasks before: a tombstoned task as a new copy
 * (made by `copy`, which also copies its attachments), any other with `updatedAt` now.
 */
export async function undoReplacements(
  account: Account,
  record: UndoRecord,
  now: Date,
  copy: (source: Task, target: Task) => Promise<Task>,
): Promise<Task[]> {
  const replacements: Task[] = [];
  for (const task of record.before) {
    if (Object.hasOwn(account.deleted, task.id)) {
      replacements.push(await copy(task, restoredCopy(task, now)));
    } else {
      replacements.push({ ...task, updatedAt: now.toISOString() });
    }
  }
  return replacements;
}

/**
 * Puts the replacements back: a tombstoned task always (as its copy under a new id), any
 * other only while nobody changed it since the deletion. The tombstone keeps the old id
 * deleted, and its trash snapshot stays beside it, so that the trash never lists a row it
 * cannot restore.
 */
export function applyUndo(account: Account, record: UndoRecord, replacements: Task[]): Account {
  let next = account;
  record.before.forEach((task, index) => {
    const tombstoned = Object.hasOwn(next.deleted, task.id);
    const current = next.tasks.find((entry) => entry.id === task.id);
    const after = record.after.find((entry) => entry.id === task.id);
    if (tombstoned || (current !== undefined && current.updatedAt === after?.updatedAt)) {
      next = upsertTask(next, replacements[index]);
    }
  });
  return next;
}
