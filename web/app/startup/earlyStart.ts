// What the page's entry starts before the rest of the page's code has arrived: joining the
// native quit protocol and reading the stored workspace, so the shell reads the file while
// the page's code is fetched and run.
import { guardClose, type SaveStep } from "../../shell/bridge/closeGuard";
import { readWorkspace } from "./storedWorkspace";

export interface EarlyStart {
  guarded: Promise<unknown>;
  stored: Promise<unknown>;
  /** Sets what a close stores first; until the store exists a close has nothing to save. */
  saveWith(step: SaveStep): void;
}

export function startEarly(): EarlyStart {
  let save: SaveStep = () => true;
  const guarded = guardClose(() => save());
  const stored = readWorkspace();
  // The page awaits both once its code has run; a failure waits for it there.
  guarded.catch(() => {});
  stored.catch(() => {});
  return {
    guarded,
    stored,
    saveWith: (step) => {
      save = step;
    },
  };
}
