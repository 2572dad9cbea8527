// Devices of one account for tests against the backend stand-in: each its own workspace store,
// session vault and cloud client, with a hook in front of its requests.
import { DesktopCloud } from "../../web/cloud/desktopCloud";
import { previewPlatform } from "../../web/cloud/testing/localBackend";
import { createWorkspaceStore } from "../../web/tasks/store/workspaceStore";
import { createWorkspace } from "../../web/tasks/workspace";
import type { Account, Workspace } from "../../web/tasks/workspaceTypes";
import type { RunningBackend } from "./backendProcess";

/** Runs before a request is sent; may change the store or throw to fail the request. */
export type RequestHook = (url: string, init: RequestInit) => void | Promise<void>;

export interface DeviceOptions {
  workspace?: Workspace;
  /** The stored session text, shared with a device started later from the same state. */
  vault?: { text: string | null };
}

export function makeDevice(backend: RunningBackend, options: DeviceOptions = {}) {
  const store = createWorkspaceStore(options.workspace ?? createWorkspace("en"), async () => {});
  const vault = options.vault ?? { text: null };
  const hooks: RequestHook[] = [];
  const requests: { method: string; url: string }[] = [];
  const cloud = new DesktopCloud(store, {
    fetch: async (url, init) => {
      requests.push({ method: init?.method ?? "GET", url: String(url) });
      for (const hook of hooks) await hook(String(url), init ?? {});
      return fetch(url, init);
    },
    config: { url: backend.url, anonKey: backend.anonKey, chinaUrl: "" },
    mainlandChina: () => false,
    readSession: async () => vault.text,
    writeSession: async (text) => {
      vault.text = text;
    },
    platform: previewPlatform,
  });
  const workspace = () => store.getSnapshot().data;
  const account = (): Account => workspace().accounts[workspace().owner];
  const edit = (change: (account: Account) => Account) =>
    store.update((current) => ({
      ...current,
      accounts: { ...current.accounts, [current.owner]: change(current.accounts[current.owner]) },
    }));
  return { store, cloud, vault, hooks, requests, workspace, account, edit };
}

export type Device = ReturnType<typeof makeDevice>;

/** One sync run that must end idle. */
export async function syncIdle(device: Device, forced = false): Promise<void> {
  await device.cloud.sync(forced).catch(() => {});
  const { sync, error } = device.cloud.getSnapshot();
  if (sync !== "idle" || error !== null) throw new Error(`sync ended ${sync} (${error})`);
}
