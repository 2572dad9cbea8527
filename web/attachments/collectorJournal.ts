// The collector's journal in local storage: per owner the time of its last run, whether
// that run ended over the size cap, and when each unreferenced original was first seen.

export const ATTACHMENT_GC_JOURNAL_KEY = "vellacor-desktop-attachment-gc-v1";

export interface OwnerJournal {
  lastRunAt: number;
  overCap: boolean;
  /** Collector key → milliseconds when the original was first seen unreferenced. */
  orphans: Record<string, number>;
}

export type GcJournal = Record<string, unknown>;

/** Where the journal is kept; `read` and `write` may throw. */
export interface JournalStorage {
  read(): GcJournal;
  write(journal: GcJournal): void;
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

// A missing item, or one that is not a JSON object, reads as an empty journal.
export function parseJournal(text: string | null): GcJournal {
  if (text === null) return {};
  try {
    const value: unknown = JSON.parse(text);
    return isObject(value) ? value : {};
  } catch {
    return {};
  }
}

export function ownerJournal(journal: GcJournal, owner: string): OwnerJournal {
  const entry = Object.hasOwn(journal, owner) ? journal[owner] : undefined;
  if (!isObject(entry)) return { lastRunAt: 0, overCap: false, orphans: {} };
  const orphans: Record<string, number> = {};
  if (isObject(entry.orphans)) {
    for (const [key, seen] of Object.entries(entry.orphans)) {
      if (typeof seen === "number" && Number.isFinite(seen)) orphans[key] = seen;
    }
  }
  return {
    lastRunAt:
      typeof entry.lastRunAt === "number" && Number.isFinite(entry.lastRunAt) ? entry.lastRunAt : 0,
    overCap: entry.overCap === true,
    orphans,
  };
}

export const localStorageJournal: JournalStorage = {
  read: () => parseJournal(localStorage.getItem(ATTACHMENT_GC_JOURNAL_KEY)),
  write: (journal) => localStorage.setItem(ATTACHMENT_GC_JOURNAL_KEY, JSON.stringify(journal)),
};
