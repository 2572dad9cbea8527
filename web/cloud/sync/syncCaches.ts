// What the sync remembers of the signed-in account between runs; emptied on an account change.
import type { CategorySyncCache } from "../../tasks/categories/categorySync";
import type { PushMarks } from "../../tasks/cloudRows/pushMarks";
import type { JsonRecord } from "../cloudHelpers";
import type { DocumentsCache } from "./documentRequests";

export interface PreferenceRow {
  payload: JsonRecord;
  category_metadata: unknown;
  updated_at: string;
}

export interface TaskSyncCache {
  /** Task id → version key of its row as last seen. */
  versions: Map<string, string>;
  versionOwner: string | undefined;
  /** Task id → the marks of its last upload. */
  receipts: Map<string, PushMarks>;
  /** Task id → ids of the attachments known to be in its row. */
  cloudAttachments: Map<string, Set<string>>;
}

export interface MoodRow {
  day: string;
  mood: unknown;
  updated_at: unknown;
  deleted_at: unknown;
}

export interface MoodSyncCache {
  userId: string | undefined;
  rows: Map<string, MoodRow>;
  syncedAt: string | undefined;
  /** True when the table has no `synced_at` column; undefined when not known. */
  unsupported: boolean | undefined;
}

export interface SyncCaches {
  preferenceRow: { userId: string; row: PreferenceRow | null } | null;
  tasks: TaskSyncCache;
  moods: MoodSyncCache;
  categories: CategorySyncCache;
  /** The account documents' listing (`accountBackupSyncCache`). */
  documents: DocumentsCache;
  /** The user whose assistant documents this client synced, and whether any were found. */
  assistant: { userId: string; active: boolean } | null;
  /** Whether the last read of each table filled its page (the next read has no overlap). */
  diaryBacklog: boolean;
  expenseBacklog: boolean;
  /** Tables the backend lacks (404): not asked again in this client's life. */
  diaryTableMissing: boolean;
  expenseTableMissing: boolean;
}

export function emptyMoodCache(): MoodSyncCache {
  return { userId: undefined, rows: new Map(), syncedAt: undefined, unsupported: undefined };
}

export function createSyncCaches(): SyncCaches {
  return {
    preferenceRow: null,
    tasks: {
      versions: new Map(),
      versionOwner: undefined,
      receipts: new Map(),
      cloudAttachments: new Map(),
    },
    moods: emptyMoodCache(),
    categories: {},
    documents: {},
    assistant: null,
    diaryBacklog: false,
    expenseBacklog: false,
    diaryTableMissing: false,
    expenseTableMissing: false,
  };
}

/**
 * Forgets everything of the account. What the assistant documents pass learned (kept by user
 * id) and the missing-table marks stay.
 */
export function clearAccountCaches(caches: SyncCaches): void {
  const fresh = createSyncCaches();
  Object.assign(caches, {
    ...fresh,
    assistant: caches.assistant,
    diaryTableMissing: caches.diaryTableMissing,
    expenseTableMissing: caches.expenseTableMissing,
  });
}
