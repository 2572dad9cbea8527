import { useSyncExternalStore } from "react";
import type { WorkspaceState, WorkspaceStore } from "../tasks/store/workspaceStore";

// The store's current state for a view; the view renders again after every change.
export function useStoreState(store: WorkspaceStore): WorkspaceState {
  return useSyncExternalStore(store.subscribe, store.getSnapshot, store.getSnapshot);
}
