// The account's backup journal of synchronised account documents (`accountBackup`).
import { BackupStorageError } from "./backupErrors";

export interface BaselineEntry {
  revision: number;
  value: unknown;
}

export interface DirtyEntry {
  value: unknown;
  baseRevision: number;
  sequence: number;
}

export interface BackupJournal {
  version: 1;
  sequence: number;
  /** Document key → the remote state last settled with (`value` null for a tombstone). */
  baseline: Record<string, BaselineEntry>;
  /** Document key → a local change not yet settled (`value` null: deleted locally). */
  dirty: Record<string, DirtyEntry>;
  /** Documents that existed here before the journal knew them. */
  initial: Record<string, unknown>;
  parcelHistoryImported: boolean;
  draftsImported: boolean;
  legacyImported?: boolean;
}

/** A new, empty journal: nothing settled, nothing waiting to be sent. */
export function createBackupJournal(): BackupJournal {
  return {
    version: 1,
    sequence: 0,
    baseline: {},
    dirty: {},
    initial: {},
    parcelHistoryImported: true,
    draftsImported: true,
  };
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/** A copy of the stored journal whose maps may be changed; null when there is none. */
export function readBackupJournal(stored: unknown): BackupJournal | null {
  if (stored === undefined) return null;
  if (
    !isRecord(stored) ||
    stored.version !== 1 ||
    !Number.isSafeInteger(stored.sequence) ||
    !isRecord(stored.baseline) ||
    !isRecord(stored.dirty) ||
    !isRecord(stored.initial)
  ) {
    throw new BackupStorageError("Invalid desktop backup journal");
  }
  const journal = stored as unknown as BackupJournal;
  return {
    ...journal,
    baseline: { ...journal.baseline },
    dirty: { ...journal.dirty },
    initial: { ...journal.initial },
  };
}
