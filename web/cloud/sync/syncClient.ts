// What the sync engine and its passes use of the cloud client.
import type { BackupStore, ConfirmationScope } from "../../attachments/cloudBackup";
import type { WorkspaceStore } from "../../tasks/store/workspaceStore";
import type { Task } from "../../tasks/taskTypes";
import type { Account, Workspace } from "../../tasks/workspaceTypes";
import type { RequestOptions } from "../cloudClientTypes";

export interface AttachmentQuotaUsage {
  usedBytes: number;
  limitBytes: number;
  objectCount: number;
}

/** The members of the client's published state that a sync run writes. */
export interface SyncStatePatch {
  sync?: "disabled" | "syncing" | "idle" | "error";
  lastSync?: string | null;
  error?: string | null;
  attachmentQuotaExceeded?: boolean;
  attachmentQuotaUsage?: AttachmentQuotaUsage;
  refusedTasks?: string[];
}

export interface SyncClient {
  readonly store: WorkspaceStore;
  readonly state: SyncStatePatch & { user: { id: string } | null };
  readonly now: () => number;
  readonly epoch: number;
  readonly disposed: boolean;
  readonly applyingRemote: boolean;
  readonly accountCaches: Set<{ clear(): void }>;
  publish(patch: SyncStatePatch): void;
  ensure(epoch: number, owner?: string): void;
  ensureSync(epoch: number, owner: string): void;
  userId(): string;
  cancelRequests(): void;
  retryRestore(): Promise<void> | undefined;
  updateRemote(change: (workspace: Workspace) => Workspace): void;
  request<T = any>(path: string, options?: RequestOptions): Promise<T>;
  /** What the attachment backup pass remembers; replaced on every account change. */
  readonly attachmentConfirmationScope: ConfirmationScope;
  /** The local store of attachment originals. */
  attachmentStore(): Promise<BackupStore>;
  /** The tasks of the account's drafts, whose attachments are backed up too. */
  attachmentDraftTasks(account: Account, owner: string): Promise<Task[]>;
}
