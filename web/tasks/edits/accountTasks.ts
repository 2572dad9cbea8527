// Small helpers shared by the task edit operations.
import type { TaskStructure } from "../structure/structureTypes";
import type { Task } from "../taskTypes";
import type { Account } from "../workspaceTypes";

/** The scope of a change to a recurring task. */
export type EditScope = "all" | "following" | "single";

export function findTaskIndex(account: Account, id: string): number {
  return account.tasks.findIndex((task) => task.id === id);
}

/** The account with the task at `index` replaced, or appended when `index` is negative. */
export function withTaskAt(account: Account, index: number, task: Task): Account {
  const tasks = [...account.tasks];
  if (index < 0) tasks.push(task);
  else tasks[index] = task;
  return { ...account, tasks };
}

/** Tasks shared by another user are read-only for every edit operation. */
export function assertWritable(task: Task | undefined): void {
  if (task?.assignmentId !== undefined) throw new Error("shared-task-readonly");
}

export function assertNotDeleted(account: Account, id: string): void {
  if (Object.hasOwn(account.deleted ?? {}, id)) throw new Error("deleted-task-id");
}

/** The task with the given structure, or without the member when there is none. */
export function withStructure(task: Task, structure: TaskStructure | undefined): Task {
  const result: Task = { ...task };
  if (structure === undefined) delete result.structure;
  else result.structure = structure;
  return result;
}

export function newEntryId(): string {
  return crypto.randomUUID();
}
