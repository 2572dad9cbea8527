// The assistant documents pass: the persona with its memories and the recent thread, merged
// with the backend's copies, written back when they differ, and kept in the account.
import type { Workspace } from "../../tasks/workspaceTypes";
import { BackupConflictError } from "../backupErrors";
import { readBackupJournal } from "../backupJournal";
import { ASSISTANT_KEYS, applyRemoteDocument, documentKey } from "../documents/accountDocuments";
import {
  mergeAssistantProfiles,
  mergeAssistantThreads,
  normalizeAssistantProfile,
  normalizeAssistantThread,
} from "../documents/assistantDocuments";
import { isPlainObject, jsonEqual } from "../documents/documentEquality";
import {
  loadCollection,
  writeDocument,
  type AccountDocumentValue,
  type Request,
} from "./documentRequests";
import type { SyncClient } from "./syncClient";

const WRITE_ATTEMPTS = 3;

export interface AssistantDocumentsPassOptions {
  store: { getSnapshot(): { data: Workspace }; flush(): Promise<boolean> };
  userId: string;
  request: Request;
  ensure: () => void;
  updateRemote: (change: (workspace: Workspace) => Workspace) => void;
}

/** The local value merged with the remote one, or the remote one when either does not read. */
function mergeWithRemote(key: string, local: unknown, remote: unknown): unknown {
  if (key === "v3:persona_and_memory") {
    const [a, b] = [normalizeAssistantProfile(local), normalizeAssistantProfile(remote)];
    return a && b ? mergeAssistantProfiles(a, b) : remote;
  }
  const [a, b] = [normalizeAssistantThread(local), normalizeAssistantThread(remote)];
  return a && b ? mergeAssistantThreads(a, b) : remote;
}

export async function runAssistantDocumentsPass(
  options: AssistantDocumentsPassOptions,
): Promise<{ skipped: number; active: boolean }> {
  const { store, userId, request, ensure, updateRemote } = options;
  let skipped = 0;
  ensure();
  const loaded = await loadCollection(request, userId, "assistant", ensure, {}, () => {
    skipped += 1;
  });
  let active = loaded.length > 0;
  for (const key of ASSISTANT_KEYS) {
    ensure();
    const workspace = store.getSnapshot().data;
    const preferences = workspace.accounts[workspace.owner]?.cloudPreferences;
    const local = isPlainObject(preferences) ? preferences[`assistant:${key}`] : undefined;
    const remote = loaded.find((document) => document.key === key);
    const remoteLive = remote !== undefined && !remote.deleted && remote.value !== null;
    if (local === undefined && !remoteLive) continue;
    active = true;
    let merged =
      local !== undefined && remoteLive
        ? mergeWithRemote(key, local, remote.value)
        : remoteLive
          ? remote.value
          : local;
    let result: AccountDocumentValue | undefined = remote;
    if (local !== undefined && (!remoteLive || !jsonEqual(remote.value, merged))) {
      let revision = remote?.revision ?? 0;
      for (let attempt = 1; attempt <= WRITE_ATTEMPTS; attempt += 1) {
        try {
          result = await writeDocument(request, userId, "assistant", key, merged, revision, ensure);
          break;
        } catch (error) {
          if (!(error instanceof BackupConflictError) || !error.current) throw error;
          const current = error.current as AccountDocumentValue;
          result = current;
          if (attempt === WRITE_ATTEMPTS) break;
          if (!current.deleted) merged = mergeWithRemote(key, merged, current.value);
          revision = current.revision;
        }
      }
    }
    const kept = result && !result.deleted ? result.value : merged;
    const settled = result;
    updateRemote((current) => {
      const next = applyRemoteDocument(current, "assistant", key, kept);
      const account = next.accounts[next.owner];
      const journal = readBackupJournal(account?.accountBackup);
      if (!journal) return next;
      const documentName = documentKey("assistant", key);
      delete journal.dirty[documentName];
      delete journal.initial[documentName];
      if (settled) {
        journal.baseline[documentName] = {
          revision: settled.revision,
          value: settled.deleted ? null : settled.value,
        };
      }
      return {
        ...next,
        accounts: { ...next.accounts, [next.owner]: { ...account, accountBackup: journal } },
      };
    });
  }
  // The documents are in the account already; a failed write of the file is the store's to report.
  await store.flush();
  return { skipped, active };
}

/** The assistant documents of the signed-in owner, for the assistant view; `auth` when signed out. */
export function syncAssistantV3(client: SyncClient): Promise<{ skipped: number; active: boolean }> {
  const userId = client.userId();
  const epoch = client.epoch;
  const owner = client.store.getSnapshot().data.owner;
  return runAssistantDocumentsPass({
    store: client.store,
    userId,
    request: (path, options) => client.request(path, options),
    ensure: () => client.ensure(epoch, owner),
    updateRemote: (change) => client.updateRemote(change),
  });
}
