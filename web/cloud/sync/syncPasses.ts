// The passes of one sync run, in their order, and what a failure of each means for the run.
// Attachment backup and the assistant's documents are entries that do nothing until their
// passes exist; a client may be given another list (tests, later passes).
import { syncCategoryMetadata } from "../../tasks/categories/categorySync";
import { DesktopCloudError } from "../cloudError";
import { syncMoods } from "./moodSync";
import { syncDiaryInternal, syncExpensesInternal } from "./rowSync";
import { notePreferences } from "./syncChoice";
import { runAccountDocumentsPass } from "./accountDocumentsPass";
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

export const diaryPass: SyncPass = { name: "diary", failure: "report", run: syncDiaryInternal };
export const expensePass: SyncPass = {
  name: "expenses",
  failure: "report",
  run: syncExpensesInternal,
};

const notYet = async () => {};

/**
 * The standard order. The entries that do nothing yet keep their place and their failure
 * mode: attachment backup ends the run and sets `attachmentQuota`; the assistant's documents
 * only report.
 */
export function standardPasses(): SyncPass[] {
  return [
    taskPass,
    moodPass,
    categoryPass,
    accountDocumentsPass,
    { name: "attachments", failure: "end", run: notYet },
    { name: "assistantDocuments", failure: "report", run: notYet },
    diaryPass,
    expensePass,
  ];
}
