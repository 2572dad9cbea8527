// The user's own AI-provider key lives in the system keyring, never in the workspace, a
// synchronised document or a log. Earlier versions kept it in the account record; start-up
// moves such a key into the keyring and removes it from the workspace.
import { invoke } from "../shell/bridge/native";
import { isDesktop } from "../shell/bridge/platform";
import type { WorkspaceStore } from "../tasks/store/workspaceStore";
import type { Workspace } from "../tasks/workspaceTypes";

/** Origin of the provider's API that the user's own key is for. */
export const OWN_KEY_API = "https://api.deepseek.com";

export function readOwnKeyFromKeyring(): Promise<string | null> {
  if (!isDesktop) return Promise.resolve(null);
  return invoke<string | null>("read_own_ai_key");
}

export function writeOwnKeyToKeyring(key: string | null): Promise<void> {
  if (!isDesktop) return Promise.reject(new Error("No keyring outside the desktop application."));
  return invoke("write_own_ai_key", { key });
}

function legacyKeyOf(workspace: Workspace): string | undefined {
  const accounts = Object.values(workspace.accounts);
  const current = workspace.accounts[workspace.owner]?.ownDeepSeekKey;
  const found = [current, ...accounts.map((account) => account.ownDeepSeekKey)];
  return found.find((key): key is string => typeof key === "string" && key.trim() !== "");
}

function withoutLegacyKeys(workspace: Workspace): Workspace {
  const accounts = Object.fromEntries(
    Object.entries(workspace.accounts).map(([owner, account]) => {
      if (!Object.hasOwn(account, "ownDeepSeekKey")) return [owner, account];
      const { ownDeepSeekKey: _dropped, ...rest } = account;
      return [owner, rest];
    }),
  ) as Workspace["accounts"];
  return { ...workspace, accounts };
}

export interface OwnKeyVault {
  read(): Promise<string | null>;
  write(key: string | null): Promise<void>;
}

/**
 * Moves a key an earlier version stored in the workspace into the keyring (unless the keyring
 * already holds one) and then removes every stored copy from the workspace. When the keyring
 * cannot be written the workspace keeps its copy, so the key is never lost.
 */
export async function moveLegacyOwnKey(store: WorkspaceStore, vault: OwnKeyVault): Promise<void> {
  const hasLegacy = () =>
    Object.values(store.getSnapshot().data.accounts).some((account) =>
      Object.hasOwn(account, "ownDeepSeekKey"),
    );
  if (!hasLegacy()) return;
  const legacy = legacyKeyOf(store.getSnapshot().data);
  try {
    if (legacy !== undefined && !(await vault.read())) await vault.write(legacy);
  } catch {
    return;
  }
  store.update((workspace) => withoutLegacyKeys(workspace));
}
