// The operations through which the frame's pages change the workspace and move around.
import { createContext, useCallback, useContext, useMemo } from "react";
import type { WorkspaceStore } from "../tasks/store/workspaceStore";
import type { Account } from "../tasks/workspaceTypes";
import { chineseTextTag } from "../shell/localisation";
import type { Page } from "./pages";

export interface OpenRequest {
  owner: string;
  taskId?: string;
}

export interface FrameActions {
  /** Replaces the current owner's account by the change applied to it. */
  updateAccount(change: (account: Account) => Account): void;
  /** Sets one key of the account's cloud preferences, keeping the others. */
  setCloudPreference(key: string, value: unknown): void;
  /** Clears the status line and runs the action; a failure shows the general failure text. */
  guardedAction(action: () => unknown): Promise<void>;
  /** Opens a task (or a new task, without an id) in the task editor of a task page. */
  requestOpen(taskId?: string, page?: Page): void;
  /** Shows a page of the frame. */
  showPage(page: Page): void;
}

// The frame hands its operations to the views inside it.
export const FrameActionsContext = createContext<FrameActions | null>(null);

export function useFrame(): FrameActions {
  const actions = useContext(FrameActionsContext);
  if (!actions) throw new Error("useFrame outside the application frame");
  return actions;
}

export function guardedFailureText(locale: string): string {
  const zh = chineseTextTag(locale);
  return locale.startsWith("zh")
    ? zh`操作未能完成，請檢查日期與內容後重試。共享任務請從好友頁處理。`
    : "Could not complete the action. Check dates and details. Manage shared tasks from Friends.";
}

/**
 * Applies the change to the current owner's account in one store update. The owner is taken
 * when this is called; a change of owner before the update runs turns it into nothing.
 */
export function updateOwnerAccount(
  store: WorkspaceStore,
  change: (account: Account) => Account,
): void {
  const owner = store.getSnapshot().data.owner;
  store.update((document) => {
    if (document.owner !== owner || !Object.hasOwn(document.accounts, owner)) return document;
    const account = document.accounts[owner];
    const next = change(account);
    if (next === account) return document;
    return { ...document, accounts: { ...document.accounts, [owner]: next } };
  });
}

export function useFrameActions(
  store: WorkspaceStore,
  locale: string,
  setStatus: (text: string) => void,
  openPage: (page: Page, request: OpenRequest) => void,
  showPage: (page: Page) => void,
): FrameActions {
  const updateAccount = useCallback(
    (change: (account: Account) => Account) => updateOwnerAccount(store, change),
    [store],
  );

  const setCloudPreference = useCallback(
    (key: string, value: unknown) =>
      updateAccount((account) => ({
        ...account,
        cloudPreferences: { ...(account.cloudPreferences as object | undefined), [key]: value },
      })),
    [updateAccount],
  );

  const guardedAction = useCallback(
    async (action: () => unknown) => {
      setStatus("");
      try {
        await action();
      } catch {
        setStatus(guardedFailureText(locale));
      }
    },
    [locale, setStatus],
  );

  const requestOpen = useCallback(
    (taskId?: string, page: Page = "today") => {
      const owner = store.getSnapshot().data.owner;
      openPage(page, taskId === undefined ? { owner } : { owner, taskId });
    },
    [store, openPage],
  );

  return useMemo(
    () => ({ updateAccount, setCloudPreference, guardedAction, requestOpen, showPage }),
    [updateAccount, setCloudPreference, guardedAction, requestOpen, showPage],
  );
}
