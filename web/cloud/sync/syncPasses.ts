// The passes of one sync run, in their order, and what a failure of each means for the run.
// A client may be given another list of passes (tests).
import { syncCategoryMetadata } from "../../tasks/categories/categorySync";
import { DesktopCloudError } from "../cloudError";
import { runAttachmentPass } from "./attachmentPass";
import { syncMoods } from "./moodSync";
import { syncDiaryInternal, syncExpensesInternal } from "./rowSync";
import { notePreferences } from "./syncChoice";
import { ASSISTANT_KEYS } from "../documents/accountDocuments";
import { isPlainObject } from "../documents/documentEquality";
import { runAccountDocumentsPass } from "./accountDocumentsPass";
import { runAssistantDocumentsPass } from "./assistantDocumentsPass";
import type { SyncPass } from "./syncContext";
import { runTaskPass } from "./taskPass";

const REPORTED_CODES = new Set(["network", "server", "conflict", "format", "timeout"]);

export function isReportedFailure(error: unknown): boolean {
  return !(error instanceof DesktopCloudError) || REPORTED_CODES.has(error.code);
}

export const taskPass: SyncPass = { name: "tasks", failure: "end", run: runTaskPass };

export const moodPass: SyncPass = {
  name: "moods",
  failure: "end",
  run: syncMoods,
};

export const categoryPass: SyncPass = {
  name: "categories",
  failure: "defer",
  async run(context) {
    const { client, caches, userId } = context;
    const cached = caches.preferenceRow?.userId === userId ? caches.preferenceRow : undefined;
    try {
      const row = await syncCategoryMetadata({
        store: client.store,
        userId,
        request: (path, options) => client.request(path, options),
        ensure: context.guard,
        updateRemote: (change) => client.updateRemote(change),
        cache: caches.categories,
        force: context.forced,
        now: client.now,
        current: cached ? (cached.row as never) : undefined,
      });
      if (row) notePreferences(client, caches, userId, context.epoch, row);
    } catch (error) {
      context.guard();
      throw error instanceof DesktopCloudError ? error : new DesktopCloudError("format");
    }
  },
};

export const accountDocumentsPass: SyncPass = {
  name: "accountDocuments",
  failure: "end",
  async run(context) {
    const { client, caches, userId } = context;
    try {
      await runAccountDocumentsPass({
        store: client.store,
        userId,
        request: (path, options) => client.request(path, options),
        ensure: context.guard,
        updateRemote: (change) => client.updateRemote(change),
        cache: caches.documents,
        full: context.forced,
        now: client.now,
      });
    } catch (error) {
      context.guard();
      throw error instanceof DesktopCloudError ? error : new DesktopCloudError("format");
    }
  },
};

/**
 * Runs for a user this client never synced the assistant's documents of, one found active
 * before, or an account that holds either document.
 */
export const assistantDocumentsPass: SyncPass = {
  name: "assistantDocuments",
  failure: "report",
  async run(context) {
    const { client, caches, userId, owner } = context;
    const seen = caches.assistant?.userId === userId ? caches.assistant : null;
    const preferences = client.store.getSnapshot().data.accounts[owner]?.cloudPreferences;
    const held =
      isPlainObject(preferences) &&
      ASSISTANT_KEYS.some((key) => preferences[`assistant:${key}`] !== undefined);
    if (seen && !seen.active && !held) return;
    try {
      const { active } = await runAssistantDocumentsPass({
        store: client.store,
        userId,
        request: (path, options) => client.request(path, options),
        ensure: context.guard,
        updateRemote: (change) => client.updateRemote(change),
      });
      caches.assistant = { userId, active };
    } catch (error) {
      context.guard();
      throw error instanceof DesktopCloudError ? error : new DesktopCloudError("format");
    }
  },
};

export const diaryPass: SyncPass = { name: "diary", failure: "report", run: syncDiaryInternal };
export const expensePass: SyncPass = {
  name: "expenses",
  failure: "report",
  run: syncExpensesInternal,
};

export const attachmentPass: SyncPass = {
  name: "attachments",
  failure: "end",
  run: runAttachmentPass,
};

/** The standard order. */
export function standardPasses(): SyncPass[] {
  return [
    taskPass,
    moodPass,
    categoryPass,
    accountDocumentsPass,
    attachmentPass,
    assistantDocumentsPass,
    diaryPass,
    expensePass,
  ];
}
