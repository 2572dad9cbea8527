// Task lists that open views hold outside the workspace (an editor's unsaved form, an undo
// record): the collector counts them as part of the workspace while they are registered.
import { useEffect } from "react";
import type { Task } from "../tasks/taskTypes";

export const pinnedTaskLists = new Set<readonly Task[]>();

/** Keeps the list pinned while the calling view is shown and the list is not empty. */
export function usePinnedTasks(tasks: readonly Task[] | null | undefined): void {
  useEffect(() => {
    if (!tasks || tasks.length === 0) return;
    pinnedTaskLists.add(tasks);
    return () => {
      pinnedTaskLists.delete(tasks);
    };
  }, [tasks]);
}
