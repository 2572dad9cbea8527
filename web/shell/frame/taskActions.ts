// The frame's edit functions for the task pages: save, delete, complete, focus and delete
// many, each a change of the current account.
import { useCallback, useContext, useMemo } from "react";
import { FocusContext } from "../../focus/focusContext";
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
  // A page shown outside the frame has no focus timer.
  const focus = useContext(FocusContext);

  // Save and delete throw to their caller, which shows its own error; the change is
  // applied at once, so the promise settles after it.
  const onSave = useCallback(
    async (task: Task, scope?: EditScope, date?: string, options?: SaveOptions) =>
      updateAccount((account) => saveTask(account, task, scope, date, options)),
    [updateAccount],
  );
  const onDelete = useCallback(
    async (task: Task, scope?: EditScope, date?: string) => {
      updateAccount((account) => deleteTask(account, task, scope, date));
      focus?.endFor(task, scope === "single" ? date : undefined);
    },
    [updateAccount, focus],
  );
  // Completing or reopening a task ends a focus timer running on it.
  const onToggle = useCallback(
    (task: Task, date?: string) =>
      void guardedAction(() => {
        updateAccount((account) => toggleTaskCompletion(account, task, date));
        focus?.endFor(task, date);
      }),
    [updateAccount, guardedAction, focus],
  );
  const onFocus = useCallback((task: Task) => focus?.start(task), [focus]);
  const onDeleteMany = useCallback(
    async (tasks: Task[]) => {
      updateAccount((account) =>
        tasks.reduce((current, task) => deleteTask(current, task, "all"), account),
      );
      for (const task of tasks) focus?.endFor(task);
    },
    [updateAccount, focus],
  );

  return useMemo(
    () => ({ onSave, onDelete, onToggle, onFocus, onDeleteMany }),
    [onSave, onDelete, onToggle, onFocus, onDeleteMany],
  );
}
