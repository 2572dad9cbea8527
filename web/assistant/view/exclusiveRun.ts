// The assistant page's one run at a time: sending, finishing a dictation, resolving
// proposals, undo and saving a "Make tasks" card. A run started while another runs is
// ignored; a failure shows only when the run was not stopped and the page is still current.

export interface RunHooks {
  /** Whether the page is still mounted for the owner it was built for. */
  isCurrent(): boolean;
  setBusy(busy: boolean): void;
  setError(error: unknown): void;
  setStatus(text: string): void;
}

export interface ExclusiveRun {
  /** Runs the work unless another run is going; answers whether it ran. */
  run(work: (signal: AbortSignal) => Promise<void>): Promise<boolean>;
  /** Aborts the running work, if any, and frees the page for the next run. */
  abort(): void;
  isRunning(): boolean;
}

export function createExclusiveRun(hooks: RunHooks): ExclusiveRun {
  let running: AbortController | null = null;
  return {
    async run(work) {
      if (running) return false;
      const own = new AbortController();
      running = own;
      hooks.setBusy(true);
      hooks.setError(null);
      hooks.setStatus("");
      try {
        await work(own.signal);
      } catch (error) {
        if (!own.signal.aborted && hooks.isCurrent()) hooks.setError(error);
      } finally {
        if (running === own) {
          running = null;
          if (hooks.isCurrent()) hooks.setBusy(false);
        }
      }
      return true;
    },
    abort() {
      running?.abort();
      running = null;
      hooks.setBusy(false);
    },
    isRunning: () => running !== null,
  };
}
