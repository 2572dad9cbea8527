import { useCallback } from "react";
import type { WorkspaceStore } from "../tasks/store/workspaceStore";
import type { WorkspaceSettings } from "../tasks/workspaceTypes";

/** Writes some of the workspace settings, keeping the others. */
export function useSettingsUpdate(store: WorkspaceStore) {
  return useCallback(
    (change: Partial<WorkspaceSettings>) =>
      store.update((document) => ({ ...document, settings: { ...document.settings, ...change } })),
    [store],
  );
}
