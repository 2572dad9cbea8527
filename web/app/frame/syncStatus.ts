import type { DesktopCloudState } from "../../cloud/desktopCloud";
import { cloudText } from "../../cloud/cloudText";

// The sidebar's line about cloud sync: a failure, the client's start, an invitation to sign
// in, or the state of the signed-in account's sync.
export function syncStatusText(locale: string, state: DesktopCloudState): string {
  if (state.sync === "error") return cloudText(locale, "syncFailed");
  if (!state.ready) return cloudText(locale, "working");
  if (!state.user) return cloudText(locale, "goSignIn");
  if (state.sync === "syncing") return cloudText(locale, "syncing");
  if (state.sync === "idle") return cloudText(locale, state.lastSync ? "syncReady" : "syncPending");
  return cloudText(locale, "syncDisabled");
}
