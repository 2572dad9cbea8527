import type { Task } from "../taskTypes";

/** An unsaved new task kept in the account. */
export interface TaskDraft {
  task: Task;
  candidates?: Task[];
  pickedIds?: string[];
  sourceText?: string;
}
