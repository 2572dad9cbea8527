// What the main window does with an action the desktop widget sends.
import { toggleTaskCompletion } from "../tasks/edits/toggleCompletion";
import type { Task } from "../tasks/taskTypes";
import type { Account } from "../tasks/workspaceTypes";
import type { WidgetAction } from "./widgetAction";

export interface WidgetActionTargets {
  tasks: readonly Task[];
  companion: boolean;
  updateAccount(change: (account: Account) => Account): void;
  guardedAction(action: () => unknown): Promise<void>;
  /** Ends the focus timer when it belongs to the task on that day. */
  endTimerFor(task: { id: string }, day?: string): void;
  leaveCompanion(): void;
  closePalette(): void;
  /** Opens the task (or a new task) in the editor of the Today page. */
  requestOpen(taskId?: string): void;
}

export function handleWidgetAction(action: WidgetAction, targets: WidgetActionTargets): void {
  const day = action.date ?? undefined;
  const taskId = action.taskId ?? undefined;
  if (action.kind === "toggle") {
    const task = targets.tasks.find((candidate) => candidate.id === taskId);
    if (!task) return;
    void targets.guardedAction(() => {
      targets.updateAccount((account) => toggleTaskCompletion(account, task, day));
      targets.endTimerFor(task, day);
    });
    return;
  }
  if (targets.companion) targets.leaveCompanion();
  if (action.kind === "new" || taskId !== undefined) {
    targets.closePalette();
    targets.requestOpen(taskId);
  }
}
