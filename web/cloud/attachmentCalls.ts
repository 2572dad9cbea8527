// The cloud client's attachment members: the space panel's inventory, deletion and window,
// and the upload and signed links of account photos. Each is bound to the signed-in owner
// of the current account and publishes the space's quota where it learns it.
import type { BackupStore, ConfirmationScope } from "../attachments/cloudBackup";
import {
  deleteCloudAttachments,
  loadCloudAttachmentInventory,
  writeAttachmentSyncWindow,
  type CloudAttachmentInventory,
  type CloudAttachmentItem,
  type DeletionResult,
} from "../attachments/cloudInventory";
import { ATTACHMENT_BUCKET, encodeObjectPath, ownObjectPath } from "../attachments/cloudPaths";
import {
  isCloudQuotaFull,
  type CloudRequest,
  type SyncWindowDays,
} from "../attachments/cloudSpace";
import type { WorkspaceStore } from "../tasks/store/workspaceStore";
import type { Task } from "../tasks/taskTypes";
import type { Account } from "../tasks/workspaceTypes";
import type { DesktopCloudState, RequestOptions } from "./cloudClientTypes";
import { DesktopCloudError } from "./cloudError";

/** What these members use of the cloud client. */
export interface AttachmentHost {
  readonly store: WorkspaceStore;
  readonly epoch: number;
  readonly attachmentConfirmationScope: ConfirmationScope;
  userId(): string;
  ensure(epoch: number, owner?: string): void;
  base(): string;
  publish(patch: Partial<DesktopCloudState>): void;
  request<T = any>(path: string, options?: RequestOptions): Promise<T>;
  sync(forced?: boolean): Promise<void>;
  attachmentStore(): Promise<BackupStore>;
  attachmentDraftTasks(account: Account, owner: string): Promise<Task[]>;
}

const SIGNED_LINK_SECONDS = 604_800;

// The signed-in user, the epoch and owner of now, and a guard and request bound to them.
function bind(cloud: AttachmentHost) {
  const userId = cloud.userId();
  const epoch = cloud.epoch;
  const owner = cloud.store.getSnapshot().data.owner;
  const ensure = () => cloud.ensure(epoch, owner);
  const request: CloudRequest = async (path, options) => {
    ensure();
    const answer = await cloud.request(path, options);
    ensure();
    return answer;
  };
  return { userId, owner, ensure, request };
}

async function accountTasks(cloud: AttachmentHost, owner: string): Promise<Task[]> {
  const account = cloud.store.getSnapshot().data.accounts[owner];
  return account ? [...account.tasks, ...(await cloud.attachmentDraftTasks(account, owner))] : [];
}

function publishUsage(cloud: AttachmentHost, usage: CloudAttachmentInventory["usage"]): void {
  cloud.publish({ attachmentQuotaExceeded: isCloudQuotaFull(usage), attachmentQuotaUsage: usage });
}

export async function fetchCloudAttachmentInventory(
  cloud: AttachmentHost,
): Promise<CloudAttachmentInventory> {
  const { userId, owner, ensure, request } = bind(cloud);
  const store = await cloud.attachmentStore();
  const inventory = await loadCloudAttachmentInventory({
    owner,
    userId,
    tasks: await accountTasks(cloud, owner),
    request,
    ensure,
    store,
  });
  publishUsage(cloud, inventory.usage);
  return inventory;
}

export async function deleteCloudAttachmentBackups(
  cloud: AttachmentHost,
  items: readonly CloudAttachmentItem[],
): Promise<DeletionResult> {
  const { userId, owner, ensure, request } = bind(cloud);
  const result = await deleteCloudAttachments({
    owner,
    userId,
    items,
    request,
    ensure,
    confirmationScope: cloud.attachmentConfirmationScope,
  });
  publishUsage(cloud, result.usage);
  // Uploads that waited for space resume at once.
  if (result.deletedCount > 0 && !isCloudQuotaFull(result.usage)) {
    cloud.sync(true).catch(() => {});
  }
  return result;
}

export async function saveAttachmentSyncWindow(
  cloud: AttachmentHost,
  days: unknown,
): Promise<SyncWindowDays> {
  const { userId, ensure, request } = bind(cloud);
  const stored = await writeAttachmentSyncWindow({ userId, windowDays: days, request, ensure });
  cloud.sync(true).catch(() => {});
  return stored;
}

/** The path checked for the signed-in user, or an `invalid` error. */
function checkedPath(userId: string, path: string): string {
  const checked = ownObjectPath(userId, path);
  if (!checked) throw new DesktopCloudError("invalid");
  return checked;
}

export async function signAccountAttachmentUrl(cloud: AttachmentHost, path: string) {
  const { userId, request } = bind(cloud);
  const checked = checkedPath(userId, path);
  const answer = await request<{ signedURL?: unknown; signedUrl?: unknown } | null>(
    `/storage/v1/object/sign/${ATTACHMENT_BUCKET}/${encodeObjectPath(checked)}`,
    { method: "POST", body: { expiresIn: SIGNED_LINK_SECONDS } },
  );
  const url = answer?.signedURL ?? answer?.signedUrl;
  if (typeof url !== "string" || url === "") throw new DesktopCloudError("format");
  if (url.startsWith("https://")) return url;
  return `${cloud.base()}/storage/v1${url.startsWith("/") ? "" : "/"}${url}`;
}

export async function uploadAccountAttachmentBlob(
  cloud: AttachmentHost,
  path: string,
  blob: Blob,
  contentType: string,
): Promise<string> {
  const { userId, request } = bind(cloud);
  const checked = checkedPath(userId, path);
  await request(`/storage/v1/object/${ATTACHMENT_BUCKET}/${encodeObjectPath(checked)}`, {
    method: "POST",
    rawBody: blob,
    headers: { "Content-Type": contentType, "x-upsert": "true" },
    timeout: 120_000,
  });
  return signAccountAttachmentUrl(cloud, checked);
}
