// Choosing between the local and the remote cloud-sync switch of an account.
import { instantOrZero } from "./rowInstants";

export interface LocalSyncSwitch {
  enabled?: boolean;
  updatedAt?: string;
}

export interface RemoteSyncPreference {
  cloudSyncEnabled?: unknown;
  cloudSyncUpdatedAt?: unknown;
}

export type SyncSettingDecision =
  | { action: "none" }
  | { action: "push-local" }
  | { action: "adopt-remote"; enabled: boolean; updatedAt?: string };

function adopt(enabled: boolean, time: number, text: unknown): SyncSettingDecision {
  return time > 0 && typeof text === "string"
    ? { action: "adopt-remote", enabled, updatedAt: text }
    : { action: "adopt-remote", enabled };
}

/** Whether to keep, send or take over the account's cloud-sync switch. */
export function reconcileCloudSyncSetting(
  local: LocalSyncSwitch,
  remote: RemoteSyncPreference,
): SyncSettingDecision {
  const remoteValue =
    typeof remote.cloudSyncEnabled === "boolean" ? remote.cloudSyncEnabled : undefined;
  const localTime = instantOrZero(local.updatedAt);
  const remoteTime = instantOrZero(remote.cloudSyncUpdatedAt);
  if (localTime === 0) {
    if (remoteValue === undefined) return { action: "none" };
    if (remoteTime > 0) return adopt(remoteValue, remoteTime, remote.cloudSyncUpdatedAt);
    if (remoteValue && local.enabled !== true) return { action: "adopt-remote", enabled: true };
    return { action: "none" };
  }
  if (remoteValue !== undefined) {
    if (remoteTime > localTime || (remoteTime === localTime && remoteValue !== local.enabled)) {
      return adopt(remoteValue, remoteTime, remote.cloudSyncUpdatedAt);
    }
    if (remoteTime === localTime) return { action: "none" };
  }
  return { action: "push-local" };
}
