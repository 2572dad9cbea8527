// The parcel bookkeeping kept in the account (`desktopParcelLedger`): publish attempts, shared
// parcels, retired tasks, withdrawals still owed to the backend, and the parcel history.
import { DesktopCloudError } from "../../cloud/cloudError";
import { dayKey } from "../../tasks/dates";
import { normalizeParcelLedgerKeys } from "../../tasks/parcelLedgerKeys";
import type { Task } from "../../tasks/taskTypes";
import type { Account } from "../../tasks/workspaceTypes";

export interface ParcelHistoryEntry {
  taskId: string;
  createdAt: string;
  date: string;
  count: number;
  shared: boolean;
  archived: boolean;
  [member: string]: unknown;
}

export interface ParcelLedger {
  attempts: Record<string, string>;
  shared: Record<string, { id: string; revision: number }>;
  retired: Record<string, string>;
  retiring: Record<string, string>;
  entries: Record<string, ParcelHistoryEntry>;
}

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

const storageError = () => new DesktopCloudError("storage");

function textMap(value: unknown): Record<string, string> {
  if (value === undefined) return {};
  if (!isObject(value) || !Object.values(value).every((member) => typeof member === "string")) {
    throw storageError();
  }
  return { ...(value as Record<string, string>) };
}

/** A copy of the account's ledger; a damaged one fails with `storage`. */
export function readParcelLedger(account: Account): ParcelLedger {
  const stored = normalizeParcelLedgerKeys(account).desktopParcelLedger;
  if (stored === undefined)
    return { attempts: {}, shared: {}, retired: {}, retiring: {}, entries: {} };
  if (!isObject(stored)) throw storageError();
  for (const member of ["attempts", "shared", "retired", "entries"]) {
    if (stored[member] !== undefined && !isObject(stored[member])) throw storageError();
  }
  const shared: ParcelLedger["shared"] = {};
  for (const [taskId, value] of Object.entries((stored.shared as Record<string, unknown>) ?? {})) {
    if (!isObject(value) || typeof value.id !== "string" || !Number.isSafeInteger(value.revision)) {
      throw storageError();
    }
    shared[taskId] = { id: value.id, revision: value.revision as number };
  }
  const entries: ParcelLedger["entries"] = {};
  for (const [key, value] of Object.entries((stored.entries as Record<string, unknown>) ?? {})) {
    if (
      !isObject(value) ||
      typeof value.taskId !== "string" ||
      typeof value.date !== "string" ||
      !Number.isSafeInteger(value.count)
    ) {
      throw storageError();
    }
    entries[key] = structuredClone(value) as ParcelHistoryEntry;
  }
  return {
    attempts: textMap(stored.attempts),
    shared,
    retired: textMap(stored.retired),
    retiring: textMap(stored.retiring),
    entries,
  };
}

export function withLedger(account: Account, ledger: ParcelLedger): Account {
  return { ...account, desktopParcelLedger: ledger };
}

export function isParcelTask(task: Task): boolean {
  const parcel = isObject(task.structure) ? task.structure.parcel : undefined;
  return isObject(parcel) && Array.isArray(parcel.codes);
}

export function taskCodes(task: Task): string[] {
  const parcel = isObject(task.structure) ? task.structure.parcel : undefined;
  const codes = isObject(parcel) && Array.isArray(parcel.codes) ? parcel.codes : [];
  return codes.filter((code): code is string => typeof code === "string" && code.trim() !== "");
}

export function taskStation(task: Task): string | undefined {
  const parcel = isObject(task.structure) ? task.structure.parcel : undefined;
  return isObject(parcel) && typeof parcel.station === "string" ? parcel.station : undefined;
}

export function taskPlace(task: Task): string {
  return task.location || taskStation(task) || "";
}

/** The day a parcel was picked up: its latest completion day, else the day it last changed. */
export function lastCollectedDay(task: Task): string {
  const days = task.completedDates.filter((day) => /^\d{4}-\d{2}-\d{2}$/.test(day)).sort();
  if (days.length) return days[days.length - 1];
  return dayKey(new Date(task.updatedAt ?? task.createdAt));
}

export function parcelFingerprint(task: Task): string {
  const parcel = isObject(task.structure) ? task.structure.parcel : null;
  return JSON.stringify([task.title, task.location ?? null, parcel ?? null]);
}
