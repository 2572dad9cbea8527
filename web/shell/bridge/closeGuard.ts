import { invoke, listen } from "./native";
import { isDesktop } from "./platform";
import { nativeWindow } from "./windowOps";

export const QUIT_REQUESTED_EVENT = "desktop-quit-requested";

// Set by a quit request (from the menu, the tray or quitDesktop); taken by the close guard.
let quitRequested = false;

// The save step resolves true once everything the page holds is stored.
export type SaveStep = () => Promise<boolean> | boolean;

// Joins the native quit protocol: the shell refuses every close of the main window and
// reports it here; the guard saves, then tells the shell to quit or to hide the window.
// Resolves with the function that removes the guard.
export async function guardClose(save: SaveStep): Promise<() => void> {
  if (!isDesktop) return () => {};
  let busy = false;

  const stopQuit = await listen(QUIT_REQUESTED_EVENT, () => {
    quitRequested = true;
    nativeWindow.close().catch(() => {});
  });

  const stopClose = await nativeWindow.onCloseRequested(async () => {
    if (busy) return;
    busy = true;
    let quit = quitRequested;
    quitRequested = false;
    try {
      if (!(await save())) return;
      // A quit asked for while this close was saving still ends in quitting: the user
      // asked to quit, and the quit's own close request already stood the watchdog down.
      quit ||= quitRequested;
      quitRequested = false;
      await invoke("finish_close", { quit });
    } catch {
      // The store shows its own save error; the window simply stays open.
    } finally {
      busy = false;
    }
  });

  return () => {
    stopQuit();
    stopClose();
  };
}

// Quits the program the safe way: the close guard saves first, then quits.
export async function quitDesktop(): Promise<void> {
  if (!isDesktop) return;
  quitRequested = true;
  await nativeWindow.close();
}
