// Exchange of the money ledger with the backend table `expense_entries`: rows, the merge of
// fetched rows by version time, and one sync pass (fetch, merge, send, move the cursor).
import {
  buildLedger,
  isRecord,
  ledgerId,
  normalizeLedgerEntry,
  sameEntryContent,
  timeMs,
  type ExpenseEntry,
  type ExpenseLedger,
} from "./ledger";

export interface ExpenseRow {
  id: string;
  day: string | null;
  minute: number | null;
  direction: string | null;
  amount_minor: number | null;
  currency: string | null;
  category: string | null;
  title: string | null;
  note: string | null;
  source: string | null;
  task_id: string | null;
  created_at: string;
  updated_at: string;
  deleted_at: string | null;
  synced_at?: string;
}

export type ExpenseUploadRow = ExpenseRow & { user_id: string };

/** The cloud client's calls that one ledger pass needs. */
export interface ExpenseRowClient {
  fetchExpenseRows(cursor: string | null): Promise<unknown[]>;
  upsertExpenseRows(rows: ExpenseUploadRow[]): Promise<unknown[]>;
}

export function ledgerEntryToRow(entry: ExpenseEntry): ExpenseRow {
  return {
    id: entry.id,
    day: entry.day,
    minute: entry.minute ?? null,
    direction: entry.direction,
    amount_minor: entry.amountMinor,
    currency: entry.currency,
    category: entry.category,
    title: entry.title,
    note: entry.note ?? null,
    source: entry.source,
    task_id: entry.taskId ?? null,
    created_at: entry.createdAt,
    updated_at: entry.updatedAt,
    deleted_at: null,
  };
}

export function ledgerTombstoneRow(id: string, time: string): ExpenseRow {
  return {
    id,
    day: null,
    minute: null,
    direction: null,
    amount_minor: null,
    currency: null,
    category: null,
    title: null,
    note: null,
    source: null,
    task_id: null,
    created_at: time,
    updated_at: time,
    deleted_at: time,
  };
}

export interface LedgerVersion {
  id: string;
  entry: ExpenseEntry | null;
  at: number;
  iso: string;
}

/** Reads one fetched row as an entry or tombstone version; null for a row to ignore. */
export function rowToLedgerVersion(row: unknown): LedgerVersion | null {
  if (!isRecord(row)) return null;
  const id = ledgerId(row.id);
  const at = timeMs(row.updated_at);
  if (!id || at === null) return null;
  const iso = new Date(at).toISOString();
  if (typeof row.deleted_at === "string" && row.deleted_at !== "")
    return { id, entry: null, at, iso };
  const amount = typeof row.amount_minor === "string" ? Number(row.amount_minor) : row.amount_minor;
  const entry = normalizeLedgerEntry({
    id,
    day: row.day,
    minute: row.minute ?? undefined,
    direction: row.direction,
    amountMinor: amount,
    currency: row.currency,
    category: row.category,
    title: row.title,
    note: row.note ?? undefined,
    source: row.source,
    taskId: row.task_id ?? undefined,
    createdAt: row.created_at,
    updatedAt: iso,
  });
  return entry ? { id, entry, at, iso } : null;
}

function localVersionMs(ledger: ExpenseLedger, id: string): number | null {
  const entry = ledger.entries[id];
  if (entry) return timeMs(entry.updatedAt);
  const tombstone = ledger.cleared[id];
  return tombstone === undefined ? null : timeMs(tombstone);
}

export interface LedgerMergeResult {
  data: ExpenseLedger;
  toPush: ExpenseRow[];
  changed: boolean;
}

export function mergeLedgerRows(
  ledger: ExpenseLedger,
  rows: readonly unknown[],
): LedgerMergeResult {
  const remote = new Map<string, LedgerVersion>();
  for (const row of rows) {
    const version = rowToLedgerVersion(row);
    if (!version) continue;
    const known = remote.get(version.id);
    if (!known || version.at > known.at) remote.set(version.id, version);
  }
  const entries = { ...ledger.entries };
  const cleared = { ...ledger.cleared };
  const pending = { ...ledger.pending };
  let changed = false;
  for (const [id, version] of remote) {
    const localAt = localVersionMs(ledger, id);
    const isPending = pending[id] === true;
    let take = localAt === null || version.at > localAt;
    if (localAt !== null && version.at === localAt) {
      const local = entries[id];
      const same = version.entry
        ? local !== undefined && sameEntryContent(local, version.entry)
        : local === undefined && cleared[id] !== undefined;
      take = !same && !isPending;
    }
    if (take) {
      if (version.entry) {
        entries[id] = version.entry;
        delete cleared[id];
      } else {
        delete entries[id];
        cleared[id] = version.iso;
      }
      delete pending[id];
      changed = true;
    } else if (localAt !== null && version.at < localAt && !isPending) {
      pending[id] = true;
      changed = true;
    }
  }
  const toPush: ExpenseRow[] = [];
  for (const id of Object.keys(pending).sort()) {
    const entry = entries[id];
    if (entry) toPush.push(ledgerEntryToRow(entry));
    else if (cleared[id] !== undefined) toPush.push(ledgerTombstoneRow(id, cleared[id]));
    else {
      delete pending[id];
      changed = true;
    }
  }
  const data = changed ? buildLedger({ ...ledger, entries, cleared, pending }) : ledger;
  return { data, toPush, changed };
}

/** Removes the pending mark of every id whose sent version the backend echoed back. */
export function clearEchoedPending(
  ledger: ExpenseLedger,
  echoedRows: readonly unknown[],
): ExpenseLedger {
  let pending: Record<string, true> | null = null;
  for (const row of echoedRows) {
    if (!isRecord(row)) continue;
    const id = ledgerId(row.id);
    if (!id || !(pending ?? ledger.pending)[id]) continue;
    const echoed = timeMs(row.updated_at);
    if (echoed === null || echoed !== localVersionMs(ledger, id)) continue;
    pending ??= { ...ledger.pending };
    delete pending[id];
  }
  return pending ? buildLedger({ ...ledger, pending }) : ledger;
}

export function setLedgerCloudCursor(
  ledger: ExpenseLedger,
  userId: string,
  syncedAt: unknown,
): ExpenseLedger {
  const at = timeMs(syncedAt);
  if (at === null) return ledger;
  const current = ledger.cloud;
  if (current && current.userId === userId && (timeMs(current.syncedAt) ?? 0) >= at) return ledger;
  return buildLedger({ ...ledger, cloud: { userId, syncedAt: new Date(at).toISOString() } });
}

/**
 * One sync pass: fetches the rows changed since the cursor, merges them, sends the pending
 * versions and moves the cursor. A cursor of another user is not used for fetching.
 */
export async function runLedgerSyncPass(
  ledger: ExpenseLedger,
  client: ExpenseRowClient,
  userId: string,
): Promise<ExpenseLedger> {
  const cursor = ledger.cloud && ledger.cloud.userId === userId ? ledger.cloud.syncedAt : null;
  const rows = await client.fetchExpenseRows(cursor);
  const merged = mergeLedgerRows(ledger, rows);
  let newCursor: string | null = cursor;
  for (const row of rows) {
    const syncedAt = isRecord(row) ? row.synced_at : undefined;
    if (typeof syncedAt === "string" && (newCursor === null || syncedAt > newCursor))
      newCursor = syncedAt;
  }
  let result = merged.data;
  if (merged.toPush.length > 0) {
    const echoed = await client.upsertExpenseRows(
      merged.toPush.map((row) => ({ ...row, user_id: userId })),
    );
    result = clearEchoedPending(result, echoed);
  }
  return newCursor === null ? result : setLedgerCloudCursor(result, userId, newCursor);
}

/**
 * Applies the result of a sync pass run on an earlier copy to the ledger as it is now: the
 * synced versions win only where they are newer, so edits made meanwhile are kept (and stay
 * pending); marks cleared by the pass are cleared where the version is still the one sent.
 */
export function adoptSyncedLedger(current: ExpenseLedger, synced: ExpenseLedger): ExpenseLedger {
  const rows: ExpenseRow[] = [
    ...Object.values(synced.entries).map(ledgerEntryToRow),
    ...Object.entries(synced.cleared).map(([id, time]) => ledgerTombstoneRow(id, time)),
  ];
  let result = mergeLedgerRows(current, rows).data;
  result = clearEchoedPending(
    result,
    rows.filter((row) => !synced.pending[row.id]),
  );
  return synced.cloud
    ? setLedgerCloudCursor(result, synced.cloud.userId, synced.cloud.syncedAt)
    : result;
}
