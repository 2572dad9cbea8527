// The account's backup journal of synchronised account documents (`accountBackup`).

export interface BackupJournal {
  version: 1;
  sequence: number;
  /** Document key → the remote state last settled with (`value` null for a tombstone). */
  baseline: Record<string, { revision: number; value: unknown }>;
  /** Document key → a local change not yet settled (`value` null: deleted locally). */
  dirty: Record<string, { value: unknown; baseRevision: number; sequence: number }>;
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
    parcelHistoryImported: false,
    draftsImported: false,
  };
}
