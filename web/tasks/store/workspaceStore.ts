// The single state store of the main window: the current workspace document, its save
// status, and a serial writer that stores the whole newest document after every change.
import { clearOrphanTimer, createAccount } from "../workspace";
import type { AssistantPermissions, Workspace } from "../workspaceTypes";

export type SaveStatus = "saved" | "saving" | "error";

export interface WorkspaceState {
  data: Workspace;
  status: SaveStatus;
}

/** Stores the whole document; resolves once it is stored, rejects when it is not. */
export type WorkspaceWriter = (document: Workspace) => Promise<void>;

export interface WorkspaceStore {
  getSnapshot(): WorkspaceState;
  subscribe(listener: () => void): () => void;
  /** Applies a change; answering the same document means "no change". */
  update(change: (document: Workspace) => Workspace): void;
  /** True once every change is stored, false when a write failed. */
  flush(): Promise<boolean>;
  /** Makes the owner the current account; rejects "save-before-switch" or "save-after-switch". */
  switchOwner(owner: string): Promise<void>;
  isDirty(): boolean;
}

const DEFAULT_PERMISSIONS: AssistantPermissions = {
  add: false,
  edit: false,
  complete: false,
  delete: false,
  confirm: true,
};

export function createWorkspaceStore(initial: Workspace, writer: WorkspaceWriter): WorkspaceStore {
  let state: WorkspaceState = { data: initial, status: "saved" };
  let requested = 0;
  let written = 0;
  let inFlight: Promise<boolean> | null = null;
  const listeners = new Set<() => void>();

  // Each listener is called on its own: one that throws neither keeps the others from hearing
  // of the change nor stops the write that follows it.
  function publish(next: WorkspaceState) {
    state = next;
    for (const listener of [...listeners]) {
      try {
        listener();
      } catch (error) {
        console.error("A workspace store listener failed:", error);
      }
    }
  }

  function setStatus(status: SaveStatus) {
    publish({ data: state.data, status });
  }

  // Writes until the written version catches up with the requested one. The version and
  // the document are taken together, so a write never claims a version it did not carry.
  async function writeLoop(): Promise<boolean> {
    // Lets the synchronous work that started the loop finish first, so a burst of updates
    // is written once.
    await Promise.resolve();
    while (written !== requested) {
      const version = requested;
      const document = state.data;
      try {
        await writer(document);
      } catch {
        setStatus("error");
        return false;
      }
      written = version;
    }
    setStatus("saved");
    return true;
  }

  async function flush(): Promise<boolean> {
    if (inFlight) {
      const result = await inFlight;
      return result && written !== requested ? flush() : result;
    }
    if (written === requested) return true;
    setStatus("saving");
    const loop = writeLoop().finally(() => {
      if (inFlight === loop) inFlight = null;
    });
    inFlight = loop;
    return loop;
  }

  function update(change: (document: Workspace) => Workspace) {
    const changed = change(state.data);
    if (changed === state.data) return;
    const next = clearOrphanTimer(changed);
    if (!Object.hasOwn(next.accounts, next.owner)) throw new Error("missing-account");
    requested += 1;
    publish({ data: next, status: "saving" });
    void flush();
  }

  async function switchOwner(owner: string) {
    if (!(await flush())) throw new Error("save-before-switch");
    const current = state.data;
    const account = Object.hasOwn(current.accounts, owner)
      ? current.accounts[owner]
      : createAccount();
    requested += 1;
    publish({
      data: {
        ...current,
        owner,
        timer: null,
        accounts: { ...current.accounts, [owner]: account },
        settings: {
          ...current.settings,
          aiConsent: account.aiConsent === true,
          cloudSyncEnabled: account.cloudSyncEnabled !== false,
          assistantPermissions: account.assistantPermissions ?? { ...DEFAULT_PERMISSIONS },
        },
      },
      status: "saving",
    });
    if (!(await flush())) throw new Error("save-after-switch");
  }

  return {
    getSnapshot: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
    update,
    flush,
    switchOwner,
    isDirty: () => written !== requested,
  };
}
