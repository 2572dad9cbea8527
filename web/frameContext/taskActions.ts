// The frame's task operations: saving with the overlap question, deleting to the trash with an
// undo, restoring and purging trash items, importing task files, the assistant's tool actions
// and the attachment clean-up. The frame makes one set (`useFrameTaskActions`); pages take it
// with `useTaskActions`.
import { createContext, useCallback, useContext, useMemo, useState } from "react";
import type { FocusControls } from "../focus/useFocusTimer";
import { usePinnedTasks } from "../attachments/pinnedTasks";
import { importCategories } from "../tasks/categories/categoryImport";
import type { EditScope } from "../tasks/edits/accountTasks";
import { saveTask, type SaveOptions } from "../tasks/edits/saveTask";
import { overlapQuestion, taskOverlaps } from "../tasks/edits/taskOverlaps";
import { toggleTaskCompletion } from "../tasks/edits/toggleCompletion";
import type { ImportPreview } from "../tasks/files/importFile";
import { parseOccurrenceId } from "../tasks/occurrences/taskDays";
import type { WorkspaceStore } from "../tasks/store/workspaceStore";
import type { Task } from "../tasks/taskTypes";
import {
  applyUndo,
  deleteToTrash,
  purgeTrashItem,
  restoreTrashSnapshot,
  restoredCopy,
  tasksBefore,
  trashItems as listTrashItems,
  trashSnapshots,
  undoReplacements,
  type TrashItem,
  type UndoRecord,
} from "../tasks/trash/trash";
import type { Account, Workspace } from "../tasks/workspaceTypes";
import { chineseTextTag, fillPlaceholders } from "../shell/localisation";
import { guardedFailureText, type FrameActions } from "./frameActions";
import type { Page } from "./pages";
import type { ToolActionOutcome } from "../assistant/toolActions";
import type { ToolActionType } from "./toolActions";

/** The edit functions the task pages hand to their editor, rows and cards. */

// The attachment store and collector are chunks of their own, fetched the first time an
// undo or a restore copies a task's originals, or a clean-up runs.
async function cloneTaskAttachments(owner: string, source: Task, target: Task): Promise<Task> {
  const attachments = await import("../attachments/localAttachmentStore");
  return attachments.cloneTaskAttachments(owner, source, target);
}

export interface TaskActions {
  onSave(task: Task, scope?: EditScope, date?: string, options?: SaveOptions): Promise<void>;
  onDelete(task: Task, scope?: EditScope, date?: string): Promise<void>;
  onToggle(task: Task, date?: string): void;
  onFocus(task: Task): void;
  onDeleteMany(tasks: readonly Task[]): Promise<void>;
}

export interface FrameTaskActions extends TaskActions {
  trashItems: TrashItem[];
  onRestoreTrashItem(id: string): Promise<void>;
  onPurgeTrashItem(id: string): Promise<void>;
  /** Reads a chosen file into the import preview (or shows why it cannot). */
  importFile(file: (Blob & { name: string }) | undefined): Promise<void>;
  importPreview: ImportPreview | null;
  confirmImport(): Promise<void>;
  cancelImport(): void;
  /** Saves the assistant's or a friend's proposed tasks, without the overlap question. */
  saveProposedTasks(tasks: readonly Task[]): void;
  onToolAction(type: ToolActionType, payload: unknown): Promise<ToolActionOutcome>;
  cleanUpAttachments(): Promise<{ removedCount: number }>;
  /** The undo of the last deletion, while the status line still offers it. */
  undo: (() => Promise<void>) | undefined;
  dropUndo(): void;
  /** Shows a message in the frame's status line. */
  showStatus(text: string): void;
}

export const TaskActionsContext = createContext<FrameTaskActions | null>(null);

export function useTaskActions(): FrameTaskActions {
  const actions = useContext(TaskActionsContext);
  if (!actions) throw new Error("useTaskActions outside the application frame");
  return actions;
}

function abortError(): Error {
  const error = new Error("Overlap not confirmed");
  error.name = "AbortError";
  return error;
}

function undoFailureText(locale: string): string {
  const zh = chineseTextTag(locale);
  return locale.startsWith("zh")
    ? zh`附件或資料未能復原，請重試。`
    : "Could not restore the task and attachments. Please retry.";
}

function deletedNotice(locale: string): string {
  const zh = chineseTextTag(locale);
  return locale.startsWith("zh") ? zh`已刪除，可復原。` : "Deleted. You can undo.";
}

function cleanUpText(locale: string, scanned: number, removed: number): string {
  const zh = chineseTextTag(locale);
  const text = locale.startsWith("zh")
    ? zh`已掃描 {scanned} 個附件，清理 {removed} 個孤立檔案。`
    : "Scanned {scanned} attachments; removed {removed} orphans.";
  return fillPlaceholders(text, { scanned, removed });
}

function currentAccount(document: Workspace): Account {
  return document.accounts[document.owner];
}

interface PreviewState {
  owner: string;
  preview: ImportPreview;
}

export interface TaskActionDeps {
  store: WorkspaceStore;
  locale: string;
  frame: FrameActions;
  status: string;
  setStatus(text: string): void;
  navigate(page: Page): void;
  /** The focus timer: started from a task, ended when its task is completed or deleted. */
  focus: Pick<FocusControls, "start" | "endFor">;
  /** Asks a yes-or-no question; the window's own confirm panel by default. */
  confirm?(question: string): boolean;
}

export function useFrameTaskActions({
  store,
  locale,
  frame,
  status,
  setStatus,
  navigate,
  focus,
  confirm = (question) => window.confirm(question),
}: TaskActionDeps): FrameTaskActions {
  const [undoRecord, setUndoRecord] = useState<UndoRecord | null>(null);
  const [previewState, setPreviewState] = useState<PreviewState | null>(null);
  usePinnedTasks(undoRecord?.before);
  const { updateAccount, guardedAction } = frame;
  const workspace = store.getSnapshot().data;

  const onSave = useCallback(
    async (task: Task, scope?: EditScope, date?: string, options?: SaveOptions) => {
      const clashes = taskOverlaps(currentAccount(store.getSnapshot().data), task);
      if (clashes.length > 0 && !confirm(overlapQuestion(locale, clashes))) throw abortError();
      updateAccount((account) => saveTask(account, task, scope, date, options));
    },
    [store, locale, confirm, updateAccount],
  );

  const deleteTargets = useCallback(
    (targets: readonly { id: string }[], scope?: EditScope, day?: string) =>
      guardedAction(() => {
        const owner = store.getSnapshot().data.owner;
        const before = tasksBefore(currentAccount(store.getSnapshot().data), targets);
        updateAccount((account) => deleteToTrash(account, targets, scope, day, new Date()));
        const after = store.getSnapshot().data;
        if (after.owner !== owner) return;
        const deletedIds = [
          ...new Set(targets.map((target) => parseOccurrenceId(target.id).taskId)),
        ];
        const notice = deletedNotice(locale);
        setUndoRecord({ owner, before, after: currentAccount(after).tasks, deletedIds, notice });
        setStatus(notice);
        for (const id of deletedIds) focus.endFor({ id }, scope === "single" ? day : undefined);
      }),
    [store, locale, guardedAction, updateAccount, setStatus, focus],
  );

  const onDelete = useCallback(
    (task: Task, scope?: EditScope, date?: string) => deleteTargets([task], scope, date),
    [deleteTargets],
  );
  const onDeleteMany = useCallback(
    (tasks: readonly Task[]) => deleteTargets(tasks),
    [deleteTargets],
  );

  // Completing or reopening a task ends a focus timer running on it.
  const onToggle = useCallback(
    (task: Task, date?: string) =>
      void guardedAction(() => {
        updateAccount((account) => toggleTaskCompletion(account, task, date));
        focus.endFor(task, date);
      }),
    [guardedAction, updateAccount, focus],
  );

  const onFocus = useCallback((task: Task) => focus.start(task), [focus]);

  const runUndo = useCallback(async () => {
    const record = undoRecord;
    if (!record) return;
    const start = store.getSnapshot().data;
    if (record.owner !== start.owner) return;
    const account = currentAccount(start);
    try {
      const replacements = await undoReplacements(account, record, new Date(), (source, target) =>
        cloneTaskAttachments(record.owner, source, target),
      );
      const now = store.getSnapshot().data;
      if (now.owner !== record.owner || currentAccount(now) !== account) return;
      updateAccount((current) => applyUndo(current, record, replacements));
      setUndoRecord(null);
      setStatus("");
    } catch {
      setStatus(undoFailureText(locale));
    }
  }, [undoRecord, store, locale, updateAccount, setStatus]);

  const onRestoreTrashItem = useCallback(
    async (id: string) => {
      const start = store.getSnapshot().data;
      const owner = start.owner;
      const snapshot = trashSnapshots(currentAccount(start))[id];
      if (!snapshot) return;
      try {
        const copy = await cloneTaskAttachments(
          owner,
          snapshot.task,
          restoredCopy(snapshot.task, new Date()),
        );
        if (store.getSnapshot().data.owner !== owner) return;
        updateAccount((account) => restoreTrashSnapshot(account, id, copy));
      } catch {
        setStatus(undoFailureText(locale));
      }
    },
    [store, locale, updateAccount, setStatus],
  );

  const onPurgeTrashItem = useCallback(
    (id: string) => guardedAction(() => updateAccount((account) => purgeTrashItem(account, id))),
    [guardedAction, updateAccount],
  );

  const importFile = useCallback(
    async (file: (Blob & { name: string }) | undefined) => {
      if (!file) return;
      const owner = store.getSnapshot().data.owner;
      setStatus("");
      // The file readers are a chunk of their own, fetched on the first import.
      let files: typeof import("../tasks/files/importFile");
      try {
        files = await import("../tasks/files/importFile");
      } catch {
        setStatus(guardedFailureText(locale));
        return;
      }
      try {
        const preview = await files.readImportFile(file);
        if (store.getSnapshot().data.owner !== owner) return;
        setPreviewState({ owner, preview });
        const summary = files.importSummaryText(locale, preview);
        if (summary) setStatus(summary);
      } catch (error) {
        if (store.getSnapshot().data.owner !== owner) return;
        setStatus(files.importFailureText(locale, error));
      }
    },
    [store, locale, setStatus],
  );

  const importPreview =
    previewState !== null && previewState.owner === workspace.owner ? previewState.preview : null;

  const confirmImport = useCallback(async () => {
    const state = previewState;
    if (!state) return;
    await guardedAction(() => {
      if (store.getSnapshot().data.owner !== state.owner) return;
      const { tasks, categoryParents } = state.preview;
      updateAccount((account) => {
        const now = new Date();
        let next = categoryParents ? importCategories(account, categoryParents, now) : account;
        for (const task of tasks) {
          next = saveTask(next, task, "all", undefined, { initialProgress: false });
        }
        return next;
      });
      setPreviewState(null);
    });
  }, [previewState, store, guardedAction, updateAccount]);

  const cancelImport = useCallback(() => setPreviewState(null), []);

  const saveProposedTasks = useCallback(
    (tasks: readonly Task[]) =>
      updateAccount((account) => tasks.reduce((next, task) => saveTask(next, task), account)),
    [updateAccount],
  );

  // The page that confirmed the action learns what came of it: a failure has already been
  // shown in the status line, an opened page replaces the confirming one.
  const onToolAction = useCallback(
    async (type: ToolActionType, payload: unknown): Promise<ToolActionOutcome> => {
      let outcome: ToolActionOutcome = "failed";
      let page: Page | undefined;
      await guardedAction(async () => {
        // The money rules behind the tool actions are a chunk of their own.
        const { toolActionResult } = await import("./toolActions");
        let done: ToolActionOutcome = "unchanged";
        updateAccount((account) => {
          const result = toolActionResult(type, account, payload, new Date());
          if ("account" in result) {
            done = "changed";
            return result.account;
          }
          if ("page" in result) {
            done = "opened";
            page = result.page;
          }
          return account;
        });
        outcome = done;
      });
      if (page) navigate(page);
      return outcome;
    },
    [guardedAction, updateAccount, navigate],
  );

  const cleanUpAttachments = useCallback(async () => {
    const { collectAttachmentGarbage } = await import("../attachments/attachmentCollector");
    const summary = await collectAttachmentGarbage(store);
    setStatus(cleanUpText(locale, summary.scanned, summary.removed));
    return { removedCount: summary.removed };
  }, [store, locale, setStatus]);

  const dropUndo = useCallback(() => setUndoRecord(null), []);
  const account = currentAccount(workspace);
  const items = useMemo(() => listTrashItems(account), [account]);
  const undo =
    undoRecord !== null && undoRecord.owner === workspace.owner && status === undoRecord.notice
      ? runUndo
      : undefined;

  return useMemo(
    () => ({
      onSave,
      onDelete,
      onToggle,
      onFocus,
      onDeleteMany,
      trashItems: items,
      onRestoreTrashItem,
      onPurgeTrashItem,
      importFile,
      importPreview,
      confirmImport,
      cancelImport,
      saveProposedTasks,
      onToolAction,
      cleanUpAttachments,
      undo,
      dropUndo,
      showStatus: setStatus,
    }),
    [
      onSave,
      onDelete,
      onToggle,
      onFocus,
      onDeleteMany,
      items,
      onRestoreTrashItem,
      onPurgeTrashItem,
      importFile,
      importPreview,
      confirmImport,
      cancelImport,
      saveProposedTasks,
      onToolAction,
      cleanUpAttachments,
      undo,
      dropUndo,
      setStatus,
    ],
  );
}
