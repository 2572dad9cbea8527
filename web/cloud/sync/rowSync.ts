// The diary and the money ledger in their own backend tables: the four row calls (also used by
// the diary panel and the expenses page) and the two passes at the end of every sync run. Each
// run reads one page by `synced_at`; the cursor moves only to the newest `synced_at` read, and
// after a full page the next read starts exactly there, so a backlog is worked off over runs.
import { normalizeExpenseLedger, type ExpenseLedger } from "../../money/ledger";
import {
  adoptSyncedLedger,
  clearEchoedPending,
  mergeLedgerRows,
  setLedgerCloudCursor,
} from "../../money/ledgerSync";
import type { Account, Workspace } from "../../tasks/workspaceTypes";
import {
  diaryEntryToRow,
  mergeDiaryRows,
  normalizeDiaryJournal,
  unsyncedDiaryEntries,
  type DiaryJournal,
} from "../../trackers/diary/diaryJournal";
import { isCloudError } from "../cloudError";
import { asObject, sameJson } from "../cloudHelpers";
import type { SyncClient } from "./syncClient";
import type { SyncContext } from "./syncContext";

export const ROW_PAGE_SIZE = 500;
export const ROW_SYNC_OVERLAP_MS = 120_000;

const DIARY_COLUMNS = "day,body,updated_at,deleted_at,synced_at";
const EXPENSE_COLUMNS =
  "id,day,minute,direction,amount_minor,currency,category,title,note,source,task_id," +
  "created_at,updated_at,deleted_at,synced_at";
const UPSERT_HEADERS = { Prefer: "resolution=merge-duplicates,return=representation" };

function sinceFilter(cursor: string | null | undefined, overlap: boolean): string {
  const ms = typeof cursor === "string" ? Date.parse(cursor) : Number.NaN;
  if (!Number.isFinite(ms)) return "";
  const since = overlap ? new Date(ms - ROW_SYNC_OVERLAP_MS).toISOString() : cursor!;
  return `&synced_at=gt.${encodeURIComponent(since)}`;
}

function list(reply: unknown): unknown[] {
  return Array.isArray(reply) ? reply : [];
}

/** One page of a row table's changes since the cursor, oldest first. */
async function fetchRows(
  cloud: SyncClient,
  table: string,
  columns: string,
  tieBreak: string,
  cursor: string | null | undefined,
  overlap: boolean,
): Promise<unknown[]> {
  const userId = cloud.userId();
  return list(
    await cloud.request(
      `/rest/v1/${table}?select=${columns}&user_id=eq.${userId}` +
        `${sinceFilter(cursor, overlap)}&order=synced_at.asc,${tieBreak}.asc&limit=${ROW_PAGE_SIZE}`,
    ),
  );
}

/** Stores rows of a row table; an empty list needs no request. */
async function upsertRows(
  cloud: SyncClient,
  table: string,
  conflict: string,
  rows: readonly unknown[],
): Promise<unknown[]> {
  cloud.userId();
  if (rows.length === 0) return [];
  return list(
    await cloud.request(`/rest/v1/${table}?on_conflict=${conflict}`, {
      method: "POST",
      body: rows,
      headers: UPSERT_HEADERS,
    }),
  );
}

export const fetchDiaryRows = (
  cloud: SyncClient,
  cursor: string | null | undefined,
  overlap = true,
) => fetchRows(cloud, "diary_entries", DIARY_COLUMNS, "day", cursor, overlap);

export const upsertDiaryRows = (cloud: SyncClient, rows: readonly unknown[]) =>
  upsertRows(cloud, "diary_entries", "user_id,day", rows);

export const fetchExpenseRows = (
  cloud: SyncClient,
  cursor: string | null | undefined,
  overlap = true,
) => fetchRows(cloud, "expense_entries", EXPENSE_COLUMNS, "id", cursor, overlap);

export const upsertExpenseRows = (cloud: SyncClient, rows: readonly unknown[]) =>
  upsertRows(cloud, "expense_entries", "user_id,id", rows);

// Times compared as instants (texts of one instant may differ in zone and fraction digits).
function later(a: string, b: string): boolean {
  const left = Date.parse(a);
  const right = Date.parse(b);
  return Number.isFinite(left) && Number.isFinite(right) ? left > right : a > b;
}

function latestSyncedAt(rows: readonly unknown[], start: string | undefined): string | undefined {
  let latest = start;
  for (const row of rows) {
    const syncedAt = asObject(row).synced_at;
    if (typeof syncedAt === "string" && (latest === undefined || later(syncedAt, latest))) {
      latest = syncedAt;
    }
  }
  return latest;
}

function gateOpen(context: SyncContext): Account | undefined {
  const { client, owner } = context;
  const workspace = client.store.getSnapshot().data;
  const account = workspace.accounts[owner];
  if (!account || workspace.owner !== owner || !context.syncAllowed()) return undefined;
  return account;
}

function replaceMember(workspace: Workspace, owner: string, member: string, value: unknown) {
  const account = workspace.accounts[owner];
  if (!account) return workspace;
  return {
    ...workspace,
    accounts: { ...workspace.accounts, [owner]: { ...account, [member]: value } },
  };
}

/** Sent entries marked synced at their own time; the cursor stays what was read. */
function markSent(journal: DiaryJournal, sent: readonly unknown[]): DiaryJournal {
  const entries = { ...journal.entries };
  for (const row of sent) {
    const { day, updated_at: updatedAt } = asObject(row);
    if (typeof day !== "string" || typeof updatedAt !== "string" || !entries[day]) continue;
    const entry = entries[day];
    if (Date.parse(entry.updatedAt) === Date.parse(updatedAt)) {
      entries[day] = { ...entry, lastSyncedAt: entry.updatedAt };
    }
  }
  return { ...journal, entries };
}

/** The pass's journal applied over edits the user made meanwhile (those days stay local). */
function adoptJournal(current: DiaryJournal, start: DiaryJournal, synced: DiaryJournal) {
  const entries = { ...synced.entries };
  for (const [day, entry] of Object.entries(current.entries)) {
    if (!sameJson(entry, start.entries[day])) entries[day] = entry;
  }
  return { ...synced, entries };
}

/** One diary exchange; answers the journal to store. Failures are the caller's. */
export async function runDiaryExchange(
  cloud: SyncClient,
  journal: DiaryJournal,
  userId: string,
  guard: () => void,
  overlap = true,
): Promise<{ journal: DiaryJournal; fullPage: boolean }> {
  const rows = await fetchDiaryRows(cloud, journal.lastCloudCursor, overlap);
  guard();
  let merged = mergeDiaryRows(journal, rows as never[]);
  const cursor = latestSyncedAt(rows, journal.lastCloudCursor);
  const unsent = unsyncedDiaryEntries(merged);
  if (unsent.length > 0) {
    const echoed = await upsertDiaryRows(
      cloud,
      unsent.map((entry) => diaryEntryToRow(userId, entry)),
    );
    guard();
    merged = markSent(merged, echoed);
  }
  const result: DiaryJournal = { entries: merged.entries };
  if (cursor !== undefined) result.lastCloudCursor = cursor;
  return { journal: result, fullPage: rows.length >= ROW_PAGE_SIZE };
}

/** One diary exchange of the signed-in owner's journal, stored over edits made meanwhile. */
async function exchangeDiary(
  client: SyncClient,
  userId: string,
  owner: string,
  guard: () => void,
  overlap: boolean,
): Promise<boolean> {
  const start = normalizeDiaryJournal(
    client.store.getSnapshot().data.accounts[owner]?.diaryJournal,
  );
  const { journal, fullPage } = await runDiaryExchange(client, start, userId, guard, overlap);
  const current = client.store.getSnapshot().data.accounts[owner]?.diaryJournal;
  const next = adoptJournal(normalizeDiaryJournal(current), start, journal);
  if (!sameJson(next, current)) {
    client.updateRemote((workspace) => replaceMember(workspace, owner, "diaryJournal", next));
    void client.store.flush();
  }
  return fullPage;
}

/** The diary panel's own sync: one exchange; failures reach the caller. */
export async function syncDiaryNow(client: SyncClient): Promise<void> {
  const userId = client.userId();
  const epoch = client.epoch;
  const owner = client.store.getSnapshot().data.owner;
  await exchangeDiary(client, userId, owner, () => client.ensure(epoch, owner), true);
}

export async function syncDiaryInternal(context: SyncContext): Promise<void> {
  const { client, owner, userId, caches } = context;
  if (caches.diaryTableMissing || !gateOpen(context)) return;
  try {
    caches.diaryBacklog = await exchangeDiary(
      client,
      userId,
      owner,
      context.guard,
      !caches.diaryBacklog,
    );
  } catch (error) {
    if (isCloudError(error) && error.status === 404) {
      caches.diaryTableMissing = true;
      return;
    }
    throw error;
  }
}

export async function syncExpensesInternal(context: SyncContext): Promise<void> {
  const { client: cloud, owner, userId, caches: engine } = context;
  if (engine.expenseTableMissing) return;
  const account = gateOpen(context);
  if (!account) return;
  const start = normalizeExpenseLedger(account.expenseLedger);
  const cursor = start.cloud?.userId === userId ? start.cloud.syncedAt : null;
  try {
    const rows = await fetchExpenseRows(cloud, cursor, !engine.expenseBacklog);
    context.guard();
    const merged = mergeLedgerRows(start, rows);
    let ledger: ExpenseLedger = merged.data;
    if (merged.toPush.length > 0) {
      const echoed = await upsertExpenseRows(
        cloud,
        merged.toPush.map((row) => ({ ...row, user_id: userId })),
      );
      context.guard();
      ledger = clearEchoedPending(ledger, echoed);
    }
    const newCursor = latestSyncedAt(rows, cursor ?? undefined);
    if (newCursor !== undefined) ledger = setLedgerCloudCursor(ledger, userId, newCursor);
    engine.expenseBacklog = rows.length >= ROW_PAGE_SIZE;
    const currentValue = cloud.store.getSnapshot().data.accounts[owner]?.expenseLedger;
    const current = normalizeExpenseLedger(currentValue);
    const next = sameJson(current, start) ? ledger : adoptSyncedLedger(current, ledger);
    if (!sameJson(next, currentValue)) {
      cloud.updateRemote((workspace) => replaceMember(workspace, owner, "expenseLedger", next));
      void cloud.store.flush();
    }
  } catch (error) {
    if (isCloudError(error) && error.status === 404) {
      engine.expenseTableMissing = true;
      return;
    }
    throw error;
  }
}
