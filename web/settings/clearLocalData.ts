// Clearing one account's data on this computer: its attachment originals, then its record.
import { createBackupJournal } from "../cloud/backupJournal";
import type { WorkspaceStore } from "../tasks/store/workspaceStore";
import { createAccount } from "../tasks/workspace";
import type { Account, Workspace } from "../tasks/workspaceTypes";

const SIGNED_IN_PREFIX = "supabase:";

/** The document with the owner's account emptied, its timer dropped and (when current) the AI rights taken back. */
export function clearedWorkspace(document: Workspace, owner: string): Workspace {
  if (!Object.hasOwn(document.accounts, owner)) return document;
  const previous = document.accounts[owner];
  const account: Account = createAccount();
  if (owner.startsWith(SIGNED_IN_PREFIX)) account.accountBackup = createBackupJournal();
  if (Object.hasOwn(previous, "cloudSyncEnabled"))
    account.cloudSyncEnabled = previous.cloudSyncEnabled;
  if (Object.hasOwn(previous, "cloudSyncUpdatedAt")) {
    account.cloudSyncUpdatedAt = previous.cloudSyncUpdatedAt;
  }
  const next: Workspace = {
    ...document,
    accounts: { ...document.accounts, [owner]: account },
    timer: document.timer?.owner === owner ? null : document.timer,
  };
  if (owner !== document.owner) return next;
  return {
    ...next,
    settings: {
      ...next.settings,
      aiConsent: false,
      assistantPermissions: {
        add: false,
        edit: false,
        complete: false,
        delete: false,
        confirm: true,
      },
    },
  };
}

/**
 * Purges the owner's attachment originals, then empties the account and stores the document.
 * Answers whether everything succeeded; a failed purge leaves the account untouched.
 */
export async function clearLocalData(
  store: WorkspaceStore,
  owner: string,
  purge: (owner: string) => Promise<void>,
): Promise<boolean> {
  try {
    await purge(owner);
    store.update((document) => clearedWorkspace(document, owner));
    return await store.flush();
  } catch {
    return false;
  }
}
