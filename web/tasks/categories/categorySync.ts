// The category pass of a sync run: agreeing the account's category metadata with the hosted
// `user_preferences` row of the signed-in user, guarded by the row's `updated_at`.
import { DesktopCloudError } from "../../cloud/cloudError";
import { parseDateTime } from "../dates";
import { isObject, sameJson } from "../structure/text";
import type { Account, Workspace } from "../workspaceTypes";
import { EPOCH_STAMP, OLD_DEFAULT_CATEGORIES, DEFAULT_CATEGORIES } from "./categoryNames";
import {
  mergeCategoryMetadata,
  normalizeCategoryMetadata,
  type CategoryEntry,
  type CategoryMetadata,
} from "./categoryMetadata";
import { CATEGORY_MEMBERS, categoryMetadataOf, withCategoryMetadata } from "./olderMembers";

/** The hosted preference row of a user. */
export interface UserPreferencesRow {
  user_id?: string;
  /** The phone's preference document; its older category members are read here. */
  payload: Record<string, unknown>;
  category_metadata: unknown;
  updated_at: string;
  [column: string]: unknown;
}

/** What the pass remembers between runs (one cache per cloud client). */
export interface CategorySyncCache {
  owner?: string;
  /** The last row seen. */
  snapshot?: UserPreferencesRow;
  /** When it was seen, in milliseconds since the epoch. */
  checkedAt?: number;
  /** The JSON text of the metadata last agreed. */
  local?: string;
}

export interface CloudRequestOptions {
  method?: "GET" | "POST" | "PATCH";
  body?: unknown;
  headers?: Record<string, string>;
}

/** The cloud client's authenticated request: a path of the hosted backend to its parsed JSON. */
export type CloudRequest = (path: string, options?: CloudRequestOptions) => Promise<unknown>;

/** The parts of the workspace store that the pass uses. */
export interface CategorySyncStore {
  getSnapshot(): { data: Workspace };
  flush(): Promise<boolean>;
}

export interface CategorySyncOptions {
  store: CategorySyncStore;
  userId: string;
  request: CloudRequest;
  /** Throws when the sync run may not go on (sign-in changed, run cancelled). */
  ensure: () => void;
  /** Applies a change to the store as the cloud's own update. */
  updateRemote: (change: (workspace: Workspace) => Workspace) => void;
  cache: CategorySyncCache;
  force?: boolean;
  /** The clock, in milliseconds since the epoch. */
  now?: () => number;
  /** A preference row the run has already fetched (null: the user has none). */
  current?: UserPreferencesRow | null;
}

const USER_ID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;
const ATTEMPTS = 4;
const RECHECK_AFTER_MS = 300_000;
const ROW_COLUMNS = "category_metadata,payload,updated_at";
const BUILT_IN_NAMES: readonly string[] = [...DEFAULT_CATEGORIES, ...OLD_DEFAULT_CATEGORIES];

function accountOf(workspace: Workspace, owner: string): Account {
  if (workspace.owner !== owner || !Object.hasOwn(workspace.accounts, owner)) {
    throw new Error("Category account changed");
  }
  return workspace.accounts[owner];
}

/** A row as the backend answered it, checked. */
function checkRow(value: unknown): UserPreferencesRow {
  if (!isObject(value) || !Object.hasOwn(value, "category_metadata")) {
    throw new Error("Invalid category snapshot");
  }
  const updatedAt = value.updated_at;
  if (typeof updatedAt !== "string" || !parseDateTime(updatedAt) || !isObject(value.payload)) {
    throw new Error("Invalid category preference snapshot");
  }
  return value as UserPreferencesRow;
}

/** The one row of an answer, or null when there is none. */
function readRow(answer: unknown): UserPreferencesRow | null {
  if (!Array.isArray(answer) || answer.length > 1) throw new Error("Invalid category response");
  return answer.length === 0 ? null : checkRow(answer[0]);
}

function readVersion(answer: unknown): string | undefined {
  const valid =
    Array.isArray(answer) &&
    answer.length <= 1 &&
    answer.every((row) => isObject(row) && typeof row.updated_at === "string");
  if (!valid) throw new Error("Invalid category version");
  return (answer[0] as { updated_at: string } | undefined)?.updated_at;
}

function isUntouchedBuiltIn(name: string, entry: CategoryEntry): boolean {
  return (
    entry.updatedAt === EPOCH_STAMP &&
    (entry.builtIn !== undefined || BUILT_IN_NAMES.includes(name))
  );
}

/**
 * Drops the old built-ins "學業" and "工作" that were never touched locally and that the remote
 * lacks, once the remote holds categories of its own.
 */
function dropUntouchedOldDefaults(
  local: CategoryMetadata,
  remote: CategoryMetadata,
): CategoryMetadata {
  const remoteHasOwn = Object.entries(remote.entries).some(
    ([name, entry]) => !isUntouchedBuiltIn(name, entry),
  );
  if (!remoteHasOwn) return local;
  const entries = Object.fromEntries(
    Object.entries(local.entries).filter(
      ([name, entry]) =>
        !(
          (OLD_DEFAULT_CATEGORIES as readonly string[]).includes(name) &&
          entry.deleted !== true &&
          entry.updatedAt === EPOCH_STAMP &&
          !Object.hasOwn(remote.entries, name)
        ),
    ),
  );
  return { version: 1, entries };
}

/** The metadata implied by the phone's older category members. */
function payloadMetadata(payload: Record<string, unknown>): CategoryMetadata {
  const { categoryMetadata: _metadata, categoryParents: _parents, ...older } = payload;
  return categoryMetadataOf(older);
}

/** Syncs the account's categories with its preference row; answers the agreed row, or nothing when skipped. */
export async function syncCategoryMetadata(
  options: CategorySyncOptions,
): Promise<UserPreferencesRow | undefined> {
  const { store, userId, request, ensure, updateRemote, cache, current } = options;
  const now = options.now ?? Date.now;
  if (!USER_ID.test(userId)) throw new Error("Invalid category owner");
  const owner = `supabase:${userId}`;
  const rowPath = `/rest/v1/user_preferences?user_id=eq.${userId}`;
  const local = categoryMetadataOf(accountOf(store.getSnapshot().data, owner));
  const localJson = JSON.stringify(local);

  if (cache.owner !== owner) {
    for (const key of Object.keys(cache)) delete cache[key as keyof CategorySyncCache];
    cache.owner = owner;
  }
  if (!options.force && cache.local === localJson && cache.checkedAt !== undefined) {
    const unchanged =
      current !== undefined
        ? current?.updated_at === cache.snapshot?.updated_at
        : now() - cache.checkedAt < RECHECK_AFTER_MS;
    if (unchanged) return undefined;
  }

  const ask = async (path: string, init?: CloudRequestOptions): Promise<unknown> => {
    ensure();
    const answer = await request(path, init);
    ensure();
    return answer;
  };
  const remoteRow = async (): Promise<UserPreferencesRow | null> => {
    if (cache.snapshot) {
      const version = readVersion(await ask(`${rowPath}&select=updated_at&limit=1`));
      if (version === cache.snapshot.updated_at) return cache.snapshot;
    }
    return readRow(await ask(`${rowPath}&select=${ROW_COLUMNS}&limit=1`));
  };
  const write = async (
    row: UserPreferencesRow | null,
    metadata: CategoryMetadata,
  ): Promise<UserPreferencesRow | null> => {
    const rowMs = row ? parseDateTime(row.updated_at)!.getTime() : -Infinity;
    const updatedAt = new Date(Math.max(now(), rowMs + 1)).toISOString();
    const path = `${rowPath}&select=${ROW_COLUMNS}`;
    const headers = { Prefer: "return=representation" };
    if (row) {
      const guard = `&updated_at=eq.${encodeURIComponent(row.updated_at)}`;
      const body = { category_metadata: metadata, updated_at: updatedAt };
      return readRow(await ask(path + guard, { method: "PATCH", body, headers }));
    }
    const body = {
      user_id: userId,
      payload: {},
      category_metadata: metadata,
      updated_at: updatedAt,
    };
    try {
      return readRow(await ask(path, { method: "POST", body, headers }));
    } catch (error) {
      if (error instanceof DesktopCloudError && error.code === "conflict") return null;
      throw error;
    }
  };

  for (let attempt = 0; attempt < ATTEMPTS; attempt += 1) {
    const row =
      attempt === 0 && current !== undefined ? current && checkRow(current) : await remoteRow();
    accountOf(store.getSnapshot().data, owner);
    const remote = normalizeCategoryMetadata(row?.category_metadata ?? null);
    const remoteSide = row ? mergeCategoryMetadata(remote, payloadMetadata(row.payload)) : remote;
    const merged = mergeCategoryMetadata(remoteSide, dropUntouchedOldDefaults(local, remote));
    const agreed = row && sameJson(merged, remote) ? row : await write(row, merged);
    if (!agreed) continue;

    const agreedMetadata = normalizeCategoryMetadata(agreed.category_metadata);
    updateRemote((workspace) => {
      const account = accountOf(workspace, owner);
      const next = withCategoryMetadata(
        account,
        mergeCategoryMetadata(agreedMetadata, categoryMetadataOf(account)),
      );
      if (CATEGORY_MEMBERS.every((member) => sameJson(next[member], account[member]))) {
        return workspace;
      }
      return { ...workspace, accounts: { ...workspace.accounts, [owner]: next } };
    });
    if (!(await store.flush())) throw new Error("Category storage failed");
    ensure();
    cache.snapshot = agreed;
    cache.checkedAt = now();
    cache.local = JSON.stringify(agreedMetadata);
    return agreed;
  }
  throw new Error("Category preferences changed concurrently");
}
