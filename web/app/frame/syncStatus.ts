import type { DesktopCloudState } from "../../cloud/desktopCloud";
import { cloudText, refusedTasksText } from "../../cloud/cloudText";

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

/** The sync card's full label: its title, the status and the titles of refused tasks. */
export function syncCardLabel(locale: string, state: DesktopCloudState): string {
  const parts = [cloudText(locale, "cloudSync"), syncStatusText(locale, state)];
  const refused = state.user ? (state.refusedTasks ?? []) : [];
  if (refused.length) parts.push(refusedTasksText(locale, refused));
  return parts.join(" · ");
}
