// Stores one of the owner's account preferences and starts writing the workspace. A value
// for an owner who is no longer the current one is dropped, never written into another account.
import { updateOwnerAccount } from "../../frameContext/frameActions";
import type { WorkspaceStore } from "../../tasks/store/workspaceStore";

export function storeAccountPreference(
  store: WorkspaceStore,
  owner: string,
  key: string,
  value: unknown,
): void {
  if (store.getSnapshot().data.owner !== owner) return;
  updateOwnerAccount(store, (account) => ({
    ...account,
    cloudPreferences: { ...(account.cloudPreferences as object | undefined), [key]: value },
  }));
  void store.flush();
}

export function accountPreference(store: WorkspaceStore, owner: string, key: string): unknown {
  const preferences = store.getSnapshot().data.accounts[owner]?.cloudPreferences;
  return preferences && typeof preferences === "object"
    ? (preferences as Record<string, unknown>)[key]
    : undefined;
}
