// One user action of the friends page at a time: a click while another action runs does
// nothing; an answer that arrives after the page left its user or workspace is dropped.

/** An action's work; what it answers is the page update to make with its result. */
export type Action = () => Promise<void | (() => void)>;

export interface RunnerHooks {
  /** Whether the page is still mounted for the user and owner it was built for. */
  isCurrent(): boolean;
  setBusy(busy: boolean): void;
  setError(error: unknown): void;
  setNotice(notice: string): void;
}

export type RunAction = (action: Action, notice?: string) => Promise<void>;

export function createActionRunner(hooks: RunnerHooks): RunAction {
  let running = false;
  return async (action, notice = "") => {
    if (running) return;
    running = true;
    hooks.setBusy(true);
    hooks.setError(null);
    hooks.setNotice("");
    try {
      const update = await action();
      if (!hooks.isCurrent()) return;
      update?.();
      if (notice) hooks.setNotice(notice);
    } catch (failure) {
      if (hooks.isCurrent()) hooks.setError(failure);
    } finally {
      running = false;
      if (hooks.isCurrent()) hooks.setBusy(false);
    }
  };
}
