// The mood pass: one mood per day on both sides, the later time wins, a cleared day is a dated
// tombstone; the table is read incrementally by its server-set `synced_at` where it has one.
import { isDayKey, toMillisecondPrecision } from "../../tasks/dates";
import type { Account, MoodEntry, Workspace } from "../../tasks/workspaceTypes";
import { isMoodKind } from "../../trackers/moods/moods";
import { DesktopCloudError, isCloudError } from "../cloudError";
import { asObject, timestampMs, type JsonRecord } from "../cloudHelpers";
import { emptyMoodCache, type MoodRow, type MoodSyncCache } from "./syncCaches";
import type { SyncClient } from "./syncClient";
import type { SyncContext } from "./syncContext";

export const MOOD_COLUMNS = "day,mood,updated_at,deleted_at";
export const MOOD_PAGE_SIZE = 500;
export const MOOD_SYNC_OVERLAP_MS = 120_000;
const MAX_PAGES = 200;
const PUSH_ROUNDS = 3;
const EPOCH = "1970-01-01T00:00:00.000Z";

/** A day's value: a mood at a time, or mood null for a day cleared at that time. */
export interface MoodValue {
  mood: string | null;
  time: string;
}

export interface MoodState {
  entries: Map<string, { mood: string; updatedAt: string }>;
  cleared: Map<string, string>;
}

const parseable = (text: unknown): text is string =>
  typeof text === "string" && Number.isFinite(Date.parse(text));

export function moodStateOf(account: Account): MoodState {
  const entries = new Map<string, { mood: string; updatedAt: string }>();
  for (const entry of account.moodEntries ?? []) {
    if (!isDayKey(entry?.day) || !isMoodKind(entry.mood)) continue;
    const updatedAt = parseable(entry.createdAt) ? entry.createdAt : EPOCH;
    const known = entries.get(entry.day);
    if (!known || timestampMs(updatedAt) >= timestampMs(known.updatedAt)) {
      entries.set(entry.day, { mood: entry.mood, updatedAt });
    }
  }
  const cleared = new Map<string, string>();
  for (const [day, time] of Object.entries(asObject(account.moodDeleted))) {
    if (!isDayKey(day) || !parseable(time)) continue;
    const entry = entries.get(day);
    if (entry && timestampMs(entry.updatedAt) >= timestampMs(time)) continue;
    entries.delete(day);
    cleared.set(day, time);
  }
  return { entries, cleared };
}

function valueOf(state: MoodState, day: string): MoodValue | undefined {
  const entry = state.entries.get(day);
  if (entry) return { mood: entry.mood, time: entry.updatedAt };
  const cleared = state.cleared.get(day);
  return cleared === undefined ? undefined : { mood: null, time: cleared };
}

function remoteValues(rows: Iterable<MoodRow>): Map<string, MoodValue> {
  const remote = new Map<string, MoodValue>();
  for (const row of rows) {
    if (!isDayKey(row.day) || !parseable(row.updated_at)) continue;
    const deleted = row.deleted_at !== null && row.deleted_at !== undefined;
    const value: MoodValue = {
      mood: deleted || typeof row.mood !== "string" ? null : row.mood,
      time: row.updated_at,
    };
    const known = remote.get(row.day);
    if (!known || timestampMs(value.time) > timestampMs(known.time)) remote.set(row.day, value);
  }
  return remote;
}

export function mergeMoodRows(
  state: MoodState,
  rows: Iterable<MoodRow>,
): { data: MoodState; toPush: JsonRecord[]; changed: boolean } {
  const remote = remoteValues(rows);
  const data: MoodState = { entries: new Map(state.entries), cleared: new Map(state.cleared) };
  let changed = false;
  for (const [day, value] of remote) {
    const local = valueOf(data, day);
    if (local) {
      const localMs = timestampMs(local.time);
      const remoteMs = timestampMs(value.time);
      if (localMs > remoteMs || (localMs === remoteMs && local.mood === value.mood)) continue;
    }
    data.entries.delete(day);
    data.cleared.delete(day);
    if (value.mood !== null && isMoodKind(value.mood)) {
      data.entries.set(day, { mood: value.mood, updatedAt: value.time });
    } else {
      data.cleared.set(day, value.time);
    }
    changed = true;
  }
  const toPush: JsonRecord[] = [];
  for (const day of new Set([...data.entries.keys(), ...data.cleared.keys()])) {
    const local = valueOf(data, day)!;
    const known = remote.get(day);
    if (known && timestampMs(known.time) >= timestampMs(local.time)) continue;
    toPush.push({
      day,
      mood: local.mood,
      updated_at: local.time,
      deleted_at: local.mood === null ? local.time : null,
    });
  }
  return { data, toPush, changed };
}

export function applyMoodState(account: Account, state: MoodState, newId: () => string): Account {
  const existing = new Map<string, MoodEntry>();
  for (const entry of account.moodEntries ?? []) if (entry?.day) existing.set(entry.day, entry);
  const moodEntries: MoodEntry[] = [];
  for (const [day, value] of state.entries) {
    const old = existing.get(day);
    if (old && old.mood === value.mood && old.createdAt === value.updatedAt) {
      moodEntries.push(old);
      continue;
    }
    moodEntries.push({
      id: old?.id ?? newId(),
      day,
      mood: value.mood,
      note: old?.note ?? "",
      createdAt: toMillisecondPrecision(value.updatedAt),
    });
  }
  const moodDeleted: Record<string, string> = {};
  for (const [day, time] of state.cleared) moodDeleted[day] = toMillisecondPrecision(time);
  return { ...account, moodEntries, moodDeleted };
}

type Request = SyncClient["request"];

async function pageMoodRows(
  request: Request,
  guard: () => void,
  userId: string,
  columns: string,
  filter = "",
  order = "day.asc",
  onePage = false,
): Promise<JsonRecord[]> {
  const rows: JsonRecord[] = [];
  for (let page = 0; page < (onePage ? 1 : MAX_PAGES); page += 1) {
    guard();
    const reply = await request(
      `/rest/v1/mood_entries?select=${columns}&user_id=eq.${userId}${filter}` +
        `&order=${order}&offset=${page * MOOD_PAGE_SIZE}&limit=${MOOD_PAGE_SIZE}`,
    );
    guard();
    if (!Array.isArray(reply)) break;
    rows.push(...reply.map(asObject));
    if (reply.length < MOOD_PAGE_SIZE) break;
  }
  return rows;
}

function fold(cache: MoodSyncCache, rows: readonly JsonRecord[]): void {
  for (const row of rows) {
    if (typeof row.day !== "string") continue;
    const known = cache.rows.get(row.day);
    if (!known || timestampMs(row.updated_at) >= timestampMs(known.updated_at)) {
      cache.rows.set(row.day, {
        day: row.day,
        mood: row.mood,
        updated_at: row.updated_at,
        deleted_at: row.deleted_at,
      });
    }
    if (parseable(row.synced_at)) {
      const syncedAt = new Date(row.synced_at).toISOString();
      if (cache.syncedAt === undefined || syncedAt > cache.syncedAt) cache.syncedAt = syncedAt;
    }
  }
}

export async function fetchMoodRows(
  request: Request,
  guard: () => void,
  userId: string,
  cache: MoodSyncCache,
  full: boolean,
): Promise<Map<string, MoodRow>> {
  if (cache.userId !== userId) {
    Object.assign(cache, emptyMoodCache());
    cache.userId = userId;
  }
  const withSync = `${MOOD_COLUMNS},synced_at`;
  if (!full && cache.rows.size > 0 && cache.syncedAt !== undefined) {
    const since = new Date(Date.parse(cache.syncedAt) - MOOD_SYNC_OVERLAP_MS).toISOString();
    try {
      const rows = await pageMoodRows(
        request,
        guard,
        userId,
        withSync,
        `&synced_at=gt.${encodeURIComponent(since)}`,
        "synced_at.asc,day.asc",
        true,
      );
      if (rows.length < MOOD_PAGE_SIZE) {
        fold(cache, rows);
        return cache.rows;
      }
    } catch (error) {
      if (!(error instanceof DesktopCloudError && error.status === 400)) throw error;
      guard();
    }
  }
  cache.rows = new Map();
  cache.syncedAt = undefined;
  let rows: JsonRecord[] | undefined;
  if (full || cache.unsupported !== true) {
    try {
      rows = await pageMoodRows(request, guard, userId, withSync);
      cache.unsupported = false;
    } catch (error) {
      if (!(error instanceof DesktopCloudError && error.status === 400)) throw error;
      guard();
      cache.unsupported = true;
    }
  }
  rows ??= await pageMoodRows(request, guard, userId, MOOD_COLUMNS);
  fold(cache, rows);
  return cache.rows;
}

function withAccount(workspace: Workspace, owner: string, change: (a: Account) => Account) {
  const account = workspace.accounts[owner];
  if (!account) return workspace;
  const next = change(account);
  return next === account
    ? workspace
    : { ...workspace, accounts: { ...workspace.accounts, [owner]: next } };
}

export interface MoodSyncOptions {
  store: SyncClient["store"];
  userId: string;
  owner: string;
  request: Request;
  guard: () => void;
  updateRemote: SyncClient["updateRemote"];
  newId: () => string;
  cache: MoodSyncCache;
  full: boolean;
}

/**
 * Reads the rows, adopts the newer remote days, then pushes the newer local days in up to
 * three rounds; each round starts from a fresh read, so a day another device wrote meanwhile
 * is settled by time instead of overwritten.
 */
export async function syncMoodEntries(options: MoodSyncOptions): Promise<{ pushed: number }> {
  const { store, userId, owner, request, guard, updateRemote, newId, cache } = options;
  const accountOf = () => store.getSnapshot().data.accounts[owner];
  let pushed = 0;
  let full = options.full;
  for (let round = 0; round < PUSH_ROUNDS; round += 1) {
    const rows = await fetchMoodRows(request, guard, userId, cache, full);
    full = false;
    updateRemote((workspace) =>
      withAccount(workspace, owner, (account) => {
        const merged = mergeMoodRows(moodStateOf(account), rows.values());
        return merged.changed ? applyMoodState(account, merged.data, newId) : account;
      }),
    );
    const account = accountOf();
    if (!account) throw new DesktopCloudError("accountChanged");
    const { toPush } = mergeMoodRows(moodStateOf(account), rows.values());
    if (toPush.length === 0) break;
    for (const row of toPush) {
      guard();
      const current = valueOf(moodStateOf(accountOf()!), row.day as string);
      if (!current || current.time !== row.updated_at || current.mood !== row.mood) continue;
      const body = { user_id: userId, ...row };
      await request("/rest/v1/mood_entries?on_conflict=user_id,day", {
        method: "POST",
        body,
        headers: { Prefer: "resolution=merge-duplicates" },
      });
      guard();
      cache.rows.set(row.day as string, row as unknown as MoodRow);
      pushed += 1;
    }
  }
  return { pushed };
}

/** The mood pass of a run: full when the run is forced; then the store is written. */
export async function syncMoods(context: SyncContext): Promise<void> {
  const { client: cloud, userId, owner, guard } = context;
  try {
    await syncMoodEntries({
      store: cloud.store,
      userId,
      owner,
      request: (path, options) => cloud.request(path, options),
      guard,
      updateRemote: (change) => cloud.updateRemote(change),
      newId: () => crypto.randomUUID(),
      cache: context.caches.moods,
      full: context.forced,
    });
  } catch (error) {
    if (isCloudError(error)) throw error;
    throw new DesktopCloudError("format");
  }
  if (!(await cloud.store.flush())) throw new DesktopCloudError("storage");
  guard();
}
