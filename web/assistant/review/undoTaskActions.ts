// Undoing the last batch of applied proposals: the task list is rebuilt from the state before
// the batch, unless the tasks changed since.
import { DesktopCloudError } from "../../cloud/cloudError";
import type { Task } from "../../tasks/taskTypes";
import type { Account } from "../../tasks/workspaceTypes";
import type { ProposedTaskAction } from "./proposals";

/** The last applied batch, kept by the page while it is shown. */
export interface UndoRecord {
  before: Account;
  after: Account;
  chatId: string;
  messageId: string;
  items: ProposedTaskAction[];
}

/** Copies a deleted task's attachment files to its new id and answers the copy. */
export type CloneAttachments = (source: Task, target: Task) => Promise<Task>;

/**
 * The task list and tombstones that undo the batch, read against the current account. Tasks
 * the batch deleted come back under a new id (their old id stays tombstoned); tasks it changed
 * come back as they were, stamped now so they win over the changed version when synchronised.
 */
export async function undoneTasks(
  record: UndoRecord,
  current: Account,
  cloneAttachments: CloneAttachments,
  now: Date = new Date(),
): Promise<{ tasks: Task[]; deleted: Record<string, string> }> {
  if (
    JSON.stringify(current.tasks) !== JSON.stringify(record.after.tasks) ||
    JSON.stringify(current.deleted) !== JSON.stringify(record.after.deleted)
  ) {
    throw new DesktopCloudError("conflict");
  }
  const stamp = now.toISOString();
  const deleted = { ...current.deleted };
  const after = new Map(record.after.tasks.map((task) => [task.id, JSON.stringify(task)]));
  const tasks: Task[] = [];
  for (const task of record.before.tasks) {
    if (deleted[task.id] !== undefined) {
      tasks.push(
        await cloneAttachments(task, { ...task, id: crypto.randomUUID(), updatedAt: stamp }),
      );
    } else if (after.get(task.id) === JSON.stringify(task)) {
      tasks.push(task);
    } else {
      tasks.push({ ...task, updatedAt: stamp });
    }
  }
  return { tasks, deleted };
}
