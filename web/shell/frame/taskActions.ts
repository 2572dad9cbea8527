// The frame's edit functions for the task pages: save, delete, complete, focus and delete
// many, each a change of the current account.
import { useCallback, useMemo } from "react";
import type { EditScope } from "../../tasks/edits/accountTasks";
import { deleteTask } from "../../tasks/edits/deleteTask";
import { saveTask, type SaveOptions } from "../../tasks/edits/saveTask";
import { toggleTaskCompletion } from "../../tasks/edits/toggleCompletion";
import type { Task } from "../../tasks/taskTypes";
import { useFrame } from "./frameActions";

export interface TaskActions {
  onSave(task: Task, scope?: EditScope, date?: string, options?: SaveOptions): Promise<void>;
  onDelete(task: Task, scope?: EditScope, date?: string): Promise<void>;
  onToggle(task: Task, date?: string): void;
  onFocus(task: Task): void;
  onDeleteMany(tasks: Task[]): Promise<void>;
}

export function useTaskActions(): TaskActions {
  const { updateAccount, guardedAction } = useFrame();

  // Save and delete throw to their caller, which shows its own error; the change is
  // applied at once, so the promise settles after it.
  const onSave = useCallback(
    async (task: Task, scope?: EditScope, date?: string, options?: SaveOptions) =>
      updateAccount((account) => saveTask(account, task, scope, date, options)),
    [updateAccount],
  );
  const onDelete = useCallback(
    async (task: Task, scope?: EditScope, date?: string) =>
      updateAccount((account) => deleteTask(account, task, scope, date)),
    [updateAccount],
  );
  const onToggle = useCallback(
    (task: Task, date?: string) =>
      void guardedAction(() =>
        updateAccount((account) => toggleTaskCompletion(account, task, date)),
      ),
    [updateAccount, guardedAction],
  );
  // The focus timer is not part of the frame yet.
  const onFocus = useCallback(() => {}, []);
  const onDeleteMany = useCallback(
    async (tasks: Task[]) =>
      updateAccount((account) =>
        tasks.reduce((current, task) => deleteTask(current, task, "all"), account),
      ),
    [updateAccount],
  );

  return useMemo(
    () => ({ onSave, onDelete, onToggle, onFocus, onDeleteMany }),
    [onSave, onDelete, onToggle, onFocus, onDeleteMany],
  );
}
