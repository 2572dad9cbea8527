// The account's cloud-sync switch against the backend's `user_preferences` row: reading the
// row (only when it changed, for an automatic run), adopting a newer remote choice, pushing a
// newer local one with a write guarded by the row's `updated_at`, and the user's own switch.
import { reconcileCloudSyncSetting } from "../../tasks/cloudRows/cloudSyncSetting";
import type { Account, Workspace } from "../../tasks/workspaceTypes";
import { DesktopCloudError, isCloudError } from "../cloudError";
import { ownerKey, timestampMs, type JsonRecord } from "../cloudHelpers";
import type { PreferenceRow, SyncCaches } from "./syncCaches";
import type { SyncClient } from "./syncClient";

export const PREFERENCE_COLUMNS = "payload,category_metadata,updated_at";
const ATTEMPTS = 3;

/** The row as the client keeps it, or `format`. */
export function preferenceFrom(value: unknown): PreferenceRow {
  const row = value as JsonRecord | null;
  const payload = row?.payload;
  if (
    typeof row !== "object" ||
    row === null ||
    typeof payload !== "object" ||
    payload === null ||
    Array.isArray(payload) ||
    typeof row.updated_at !== "string" ||
    !Number.isFinite(Date.parse(row.updated_at))
  ) {
    throw new DesktopCloudError("format");
  }
  return {
    payload: payload as JsonRecord,
    category_metadata: row.category_metadata,
    updated_at: row.updated_at,
  };
}

function rowPath(userId: string): string {
  return `/rest/v1/user_preferences?select=${PREFERENCE_COLUMNS}&user_id=eq.${userId}`;
}

export async function readPreferences(
  cloud: SyncClient,
  caches: SyncCaches,
  userId: string,
  epoch: number,
  owner: string,
  force: boolean,
): Promise<PreferenceRow | null> {
  const cached = caches.preferenceRow?.userId === userId ? caches.preferenceRow.row : undefined;
  const filtered = !force && cached !== undefined && cached !== null;
  const path = filtered
    ? `${rowPath(userId)}&updated_at=neq.${encodeURIComponent(cached.updated_at)}`
    : rowPath(userId);
  const reply = await cloud.request(path);
  cloud.ensure(epoch, owner);
  if (!Array.isArray(reply) || reply.length > 1) throw new DesktopCloudError("format");
  if (filtered && reply.length === 0) return cached;
  const row = reply.length === 0 ? null : preferenceFrom(reply[0]);
  caches.preferenceRow = { userId, row };
  return row;
}

/** Caches a row a write answered, while the account is still the same. */
export function notePreferences(
  cloud: SyncClient,
  caches: SyncCaches,
  userId: string,
  epoch: number,
  row: unknown,
): void {
  if (epoch !== cloud.epoch) return;
  try {
    caches.preferenceRow = { userId, row: preferenceFrom(row) };
  } catch {
    caches.preferenceRow = null;
  }
}

type Action = "adopt" | "push" | "none";

export function syncChoiceAction(account: Account | undefined, payload: JsonRecord): Action {
  const decision = reconcileCloudSyncSetting(
    {
      enabled: account?.cloudSyncEnabled,
      updatedAt:
        typeof account?.cloudSyncUpdatedAt === "string" ? account.cloudSyncUpdatedAt : undefined,
    },
    payload,
  );
  if (decision.action === "adopt-remote") return "adopt";
  if (decision.action === "push-local") return "push";
  return "none";
}

function adopt(workspace: Workspace, owner: string, payload: JsonRecord): Workspace {
  const account = workspace.accounts[owner];
  if (!account) return workspace;
  const enabled = payload.cloudSyncEnabled === true;
  const next: Account = { ...account, cloudSyncEnabled: enabled };
  if (typeof payload.cloudSyncUpdatedAt === "string") {
    next.cloudSyncUpdatedAt = payload.cloudSyncUpdatedAt;
  } else {
    delete next.cloudSyncUpdatedAt;
  }
  return {
    ...workspace,
    accounts: { ...workspace.accounts, [owner]: next },
    settings: { ...workspace.settings, cloudSyncEnabled: enabled },
  };
}

/** Agrees the account's switch with the preference row; `conflict` after three lost writes. */
export async function syncChoice(
  cloud: SyncClient,
  caches: SyncCaches,
  forceRead = true,
): Promise<void> {
  const userId = cloud.state.user?.id;
  if (typeof userId !== "string") return;
  const owner = ownerKey(userId);
  const epoch = cloud.epoch;
  for (let attempt = 0; attempt < ATTEMPTS; attempt += 1) {
    const row = await readPreferences(
      cloud,
      caches,
      userId,
      epoch,
      owner,
      forceRead || attempt > 0,
    );
    const payload = row?.payload ?? {};
    const account = cloud.store.getSnapshot().data.accounts[owner];
    const action = syncChoiceAction(account, payload);
    if (action === "none") return;
    if (action === "adopt") {
      cloud.updateRemote((workspace) => adopt(workspace, owner, payload));
      return;
    }
    const updatedAt = new Date(
      Math.max(cloud.now(), row ? timestampMs(row.updated_at) + 1 : 0),
    ).toISOString();
    const body: JsonRecord = {
      user_id: userId,
      payload: {
        ...payload,
        cloudSyncEnabled: account?.cloudSyncEnabled === true,
        cloudSyncUpdatedAt: account?.cloudSyncUpdatedAt,
      },
      updated_at: updatedAt,
    };
    const headers = { Prefer: "return=representation" };
    try {
      const reply = row
        ? await cloud.request(
            `${rowPath(userId)}&updated_at=eq.${encodeURIComponent(row.updated_at)}`,
            { method: "PATCH", body, headers },
          )
        : await cloud.request(rowPath(userId), { method: "POST", body, headers });
      cloud.ensure(epoch, owner);
      if (Array.isArray(reply) && reply.length === 1) {
        notePreferences(cloud, caches, userId, epoch, reply[0]);
        return;
      }
    } catch (error) {
      if (!isCloudError(error, "conflict")) throw error;
    }
  }
  throw new DesktopCloudError("conflict");
}
