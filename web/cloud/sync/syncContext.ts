// What the passes of one sync run share, and how a pass's failure ends the run.
import type { Account } from "../../tasks/workspaceTypes";
import type { SyncCaches } from "./syncCaches";
import type { AttachmentQuotaUsage, SyncClient } from "./syncClient";

export interface SyncContext {
  client: SyncClient;
  caches: SyncCaches;
  userId: string;
  owner: string;
  epoch: number;
  forced: boolean;
  /** Throws `accountChanged` once the account changed or its sync was switched off. */
  guard(): void;
  /** Remembers the run's first failure; the run goes on and ends with it. */
  defer(error: unknown): void;
  /** The cloud-sync gate: a signed-in user whose account has sync on. */
  syncAllowed(): boolean;
  /** The shared-task rows, when the client reads them. */
  assignments?: AssignmentHooks;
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

/** The shared-task rows, read and folded into the account by the sharing feature. */
export interface AssignmentHooks {
  fetch(context: SyncContext): Promise<unknown[]>;
  apply(account: Account, rows: unknown[], userId: string, now: string): Account;
}
