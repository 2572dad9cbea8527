// The frame's focus timer: starting it from a task, pausing, ending and completing it.
import { useCallback, useMemo } from "react";
import type { FrameActions } from "../frameContext/frameActions";
import { chineseTextTag } from "../shell/localisation";
import { dayKey } from "../tasks/dates";
import { toggleTaskCompletion } from "../tasks/edits/toggleCompletion";
import { isCompletedOn, occurrenceId } from "../tasks/occurrences/taskDays";
import type { WorkspaceStore } from "../tasks/store/workspaceStore";
import type { Task } from "../tasks/taskTypes";
import type { FocusTimer, Workspace } from "../tasks/workspaceTypes";
import { startTimer, timerMatchesTask, timerRemaining, togglePause } from "./focusTimer";

export interface FocusControls {
  /** The timer of the current owner, or null. */
  timer: FocusTimer | null;
  /** Starts a timer for a task or occurrence, asking first when another one still runs. */
  start(task: Task): void;
  togglePause(): void;
  end(): void;
  /** Completes the timer's task (its occurrence) unless it is complete already, then ends it. */
  complete(): Promise<void>;
  /** Ends the timer when it belongs to the task (on that day). */
  endFor(task: { id: string }, day?: string): void;
}

function ownTimer(document: Workspace): FocusTimer | null {
  return document.timer && document.timer.owner === document.owner ? document.timer : null;
}

function withTimer(document: Workspace, timer: FocusTimer | null): Workspace {
  return document.timer === timer ? document : { ...document, timer };
}

export function switchQuestion(locale: string): string {
  return locale.startsWith("zh")
    ? chineseTextTag(locale)`結束目前倒數並切換任務？`
    : "End the current timer and switch tasks?";
}

export function useFocusTimer(
  store: WorkspaceStore,
  workspace: Workspace,
  locale: string,
  frame: Pick<FrameActions, "updateAccount" | "guardedAction">,
): FocusControls {
  const timer = ownTimer(workspace);

  const start = useCallback(
    (task: Task) => {
      const now = Date.now();
      const running = ownTimer(store.getSnapshot().data);
      if (running && running.endsAt !== null && timerRemaining(running, now) > 0) {
        if (!window.confirm(switchQuestion(locale))) return;
      }
      store.update((document) => withTimer(document, startTimer(task, document.owner, Date.now())));
    },
    [store, locale],
  );

  const pause = useCallback(
    () =>
      store.update((document) => {
        const current = ownTimer(document);
        if (!current || timerRemaining(current, Date.now()) === 0) return document;
        return withTimer(document, togglePause(current, Date.now()));
      }),
    [store],
  );

  const end = useCallback(
    () => store.update((document) => (ownTimer(document) ? withTimer(document, null) : document)),
    [store],
  );

  const endFor = useCallback(
    (task: { id: string }, day?: string) =>
      store.update((document) =>
        timerMatchesTask(ownTimer(document), task, day) ? withTimer(document, null) : document,
      ),
    [store],
  );

  const { updateAccount, guardedAction } = frame;
  const complete = useCallback(
    () =>
      guardedAction(() => {
        const current = ownTimer(store.getSnapshot().data);
        if (!current) return;
        const { taskId, occurrenceDay } = current;
        updateAccount((account) => {
          const task = account.tasks.find((candidate) => candidate.id === taskId);
          // A task completed elsewhere in the meantime stays completed.
          if (!task || isCompletedOn(task, occurrenceDay ?? dayKey())) return account;
          const target = occurrenceDay ? occurrenceId(taskId, occurrenceDay) : taskId;
          return toggleTaskCompletion(account, { id: target });
        });
        store.update((document) =>
          ownTimer(document) === current ? withTimer(document, null) : document,
        );
      }),
    [store, updateAccount, guardedAction],
  );

  return useMemo(
    () => ({ timer, start, togglePause: pause, end, complete, endFor }),
    [timer, start, pause, end, complete, endFor],
  );
}
