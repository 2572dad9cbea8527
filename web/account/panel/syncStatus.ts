// The cloud sync card's status line, from the client's sync state and the account's switch.
import type { CloudTextKey } from "../../cloud/cloudText";
import type { DesktopCloudState } from "../../cloud/desktopCloud";

export type SyncStatusIcon = "refresh" | "cloudOff" | "check";

export interface SyncStatus {
  icon: SyncStatusIcon;
  text: CloudTextKey;
}

export function syncStatus(
  state: Pick<DesktopCloudState, "sync" | "lastSync">,
  syncOn: boolean,
): SyncStatus {
  if (state.sync === "syncing") return { icon: "refresh", text: "syncing" };
  if (state.sync === "error") return { icon: "cloudOff", text: "syncFailed" };
  if (!syncOn) return { icon: "cloudOff", text: "syncDisabled" };
  return { icon: "check", text: state.lastSync ? "syncReady" : "syncPending" };
}

/** Cloud sync of an account counts as on unless its record switched it off. */
export function cloudSyncOn(account: { cloudSyncEnabled?: unknown } | undefined): boolean {
  return account?.cloudSyncEnabled !== false;
}

/** Account deletion is confirmed by exactly the upper-case word, nothing around it. */
export function deleteConfirmed(typed: string): boolean {
  return typed === "DELETE";
}
