// The store hook that records the user's changes of account documents in the backup journal,
// so that the next account documents pass sends them.
import type { Chat } from "../../tasks/chatTypes";
import type { Workspace } from "../../tasks/workspaceTypes";
import { readBackupJournal, type BackupJournal } from "../backupJournal";
import { defaultDocuments, localDocuments, splitDocumentKey } from "../documents/accountDocuments";
import { repairChat } from "../documents/conversationDocuments";
import { isPlainObject, jsonEqual } from "../documents/documentEquality";
import { settingsPreferenceDocuments } from "../documents/preferenceDocuments";

const SIGNED_IN_PREFIX = "supabase:";

// Deriving the documents is not free; every store change asks for the previous workspace's
// documents again, which the change before computed as its next ones.
const derived = new WeakMap<Workspace, Map<string, unknown>>();

export function cachedLocalDocuments(workspace: Workspace): Map<string, unknown> {
  let documents = derived.get(workspace);
  if (!documents) {
    documents = localDocuments(workspace);
    derived.set(workspace, documents);
  }
  return documents;
}

/** A journal for an account that has none: `initial` holds its non-default documents when asked. */
export function startBackupJournal(workspace: Workspace, takeExisting: boolean): BackupJournal {
  const initial: Record<string, unknown> = {};
  if (takeExisting) {
    const defaults = defaultDocuments(workspace);
    for (const [key, value] of cachedLocalDocuments(workspace)) {
      if (!jsonEqual(value, defaults.get(key))) initial[key] = value;
    }
  }
  return {
    version: 1,
    sequence: 0,
    baseline: {},
    dirty: {},
    initial,
    parcelHistoryImported: true,
    draftsImported: true,
  };
}

export function isChatUnderRepair(repairKeys: unknown, id: string): boolean {
  return Array.isArray(repairKeys) && repairKeys.includes(id);
}

/** `next`, with the journal and the settings mirror updated for what the user changed. */
export function recordLocalChanges(previous: Workspace, next: Workspace): Workspace {
  if (previous === next || previous.owner !== next.owner) return next;
  if (!next.owner.startsWith(SIGNED_IN_PREFIX)) return next;
  const before = previous.accounts[previous.owner];
  const account = next.accounts[next.owner];
  if (!account || account.accountBackup !== before?.accountBackup) return next;
  const old = cachedLocalDocuments(previous);
  const now = cachedLocalDocuments(next);
  const changed = [...new Set([...old.keys(), ...now.keys()])].filter(
    (key) => !jsonEqual(old.get(key), now.get(key)),
  );
  if (!changed.length) return next;
  const journal = readBackupJournal(account.accountBackup) ?? startBackupJournal(previous, true);
  for (const key of changed) {
    let value = now.get(key) ?? null;
    const baseline = journal.baseline[key];
    const [collection, recordKey] = splitDocumentKey(key);
    if (
      collection === "dorvo" &&
      value !== null &&
      isChatUnderRepair(account.chatRepairKeys, recordKey)
    )
      value = repairChat(baseline?.value, value as Chat);
    if (baseline && jsonEqual(baseline.value, value)) delete journal.dirty[key];
    else {
      journal.sequence += 1;
      journal.dirty[key] = {
        value,
        baseRevision: baseline?.revision ?? 0,
        sequence: journal.sequence,
      };
    }
    delete journal.initial[key];
  }
  const preferences = isPlainObject(account.cloudPreferences) ? account.cloudPreferences : {};
  return {
    ...next,
    accounts: {
      ...next.accounts,
      [next.owner]: {
        ...account,
        accountBackup: journal,
        cloudPreferences: { ...preferences, ...settingsPreferenceDocuments(next) },
      },
    },
  };
}
