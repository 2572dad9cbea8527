// The passes of one sync run, in their order, and what a failure of each means for the run.
// Account documents, attachment backup and the assistant's documents are entries that do
// nothing until their passes exist; a client may be given another list (tests, later passes).
import { syncCategoryMetadata } from "../../tasks/categories/categorySync";
import { DesktopCloudError } from "../cloudError";
import type { AttachmentQuotaUsage, DesktopCloud } from "../desktopCloud";
import { syncMoods } from "./moodSync";
import { syncDiaryInternal, syncExpensesInternal } from "./rowSync";
import { runTaskPass } from "./taskPass";

/** What every pass of one run shares. */
export interface SyncContext {
  cloud: DesktopCloud;
  userId: string;
  owner: string;
  epoch: number;
  forced: boolean;
  /** Throws `accountChanged` once the account changed or its sync was switched off. */
  guard(): void;
  /** Remembers the run's first failure; the run goes on and ends with it. */
  defer(error: unknown): void;
  /** Set by the attachment backup pass. */
  attachmentQuota?: { exceeded: boolean; usage?: AttachmentQuotaUsage };
}

/**
 * How a failure of a pass ends:
 * - "end": the run fails with it;
 * - "defer": the run goes on and then fails with it;
 * - "report": the run goes on; a network, server, conflict, format or timeout failure still
 *   makes it end in "error" instead of "idle", other failures are left to the pass.
 * An account change always ends the run quietly.
 */
export type PassFailure = "end" | "defer" | "report";

export interface SyncPass {
  name: string;
  failure: PassFailure;
  run(context: SyncContext): Promise<void>;
}

const REPORTED_CODES = new Set(["network", "server", "conflict", "format", "timeout"]);

export function isReportedFailure(error: unknown): boolean {
  return !(error instanceof DesktopCloudError) || REPORTED_CODES.has(error.code);
}

export const taskPass: SyncPass = { name: "tasks", failure: "end", run: runTaskPass };

export const moodPass: SyncPass = {
  name: "moods",
  failure: "end",
  run: (context) =>
    syncMoods(context.cloud, context.userId, context.owner, context.epoch, context.forced),
};

export const categoryPass: SyncPass = {
  name: "categories",
  failure: "defer",
  async run(context) {
    const { cloud, userId } = context;
    const engine = cloud.syncEngine;
    const cached = engine.preferenceRow?.userId === userId ? engine.preferenceRow : undefined;
    try {
      const row = await syncCategoryMetadata({
        store: cloud.store,
        userId,
        request: (path, options) => cloud.request(path, options),
        ensure: context.guard,
        updateRemote: (change) => cloud.updateRemote(change),
        cache: engine.categoryCache,
        force: context.forced,
        now: cloud.now,
        current: cached ? (cached.row as never) : undefined,
      });
      if (row) engine.notePreferences(userId, context.epoch, row);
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
 * mode: account documents and attachment backup end the run, and the attachment pass sets
 * `attachmentQuota`; the assistant's documents only report.
 */
export function standardPasses(): SyncPass[] {
  return [
    taskPass,
    moodPass,
    categoryPass,
    { name: "accountDocuments", failure: "end", run: notYet },
    { name: "attachments", failure: "end", run: notYet },
    { name: "assistantDocuments", failure: "report", run: notYet },
    diaryPass,
    expensePass,
  ];
}
