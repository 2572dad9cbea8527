// The cloud attachment space as the space panel sees it: the list of stored originals with
// what each belongs to, the automatic-sync window, and the deletion of chosen cloud copies.
import type { Task } from "../tasks/taskTypes";
import {
  AttachmentBackupError,
  collectTaskAttachments,
  isMissingObject,
  resetConfirmationScope,
  type BackupStore,
  type ConfirmationScope,
} from "./cloudBackup";
import { forgetCloudConfirmations } from "./cloudConfirmationCache";
import {
  ATTACHMENT_BUCKET,
  cloudObjectPath,
  isUserUuid,
  normalizeObjectPath,
  objectFileName,
} from "./cloudPaths";
import {
  DEFAULT_LIMIT_BYTES,
  fetchSyncWindow,
  lenientCount,
  normalizeSyncWindow,
  readQuotaUsage,
  USAGE_PATH,
  windowDocumentPath,
  type AttachmentQuotaUsage,
  type CloudRequest,
  type SyncWindowDays,
} from "./cloudSpace";

export type CloudItemKind =
  "task-photo" | "task-voice" | "wishlist-photo" | "diary-photo" | "orphan";

export interface CloudAttachmentItem {
  objectPath: string;
  fileName: string;
  byteSize: number;
  mimeType: string | null;
  createdAt: string | null;
  kind: CloudItemKind;
  ownerTitle: string | null;
  taskCompleted: boolean;
  isLarge: boolean;
  hasLocalOriginal: boolean;
}

export interface CloudAttachmentInventory {
  usage: AttachmentQuotaUsage;
  syncWindowDays: SyncWindowDays;
  orphans: CloudAttachmentItem[];
  activeItems: CloudAttachmentItem[];
  items: CloudAttachmentItem[];
}

interface SpaceOptions {
  userId: string;
  request: CloudRequest;
  ensure: () => void;
}

const LARGE_BYTES = 5_242_880;
const ASSISTANT_PHOTO =
  /^assistant_[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\.jpg$/i;
const WISH_PHOTO = /^wish_[A-Za-z0-9_-]{1,64}\.jpg$/;
// The diary's photos: the diary still shows them, so they are never offered as leftovers.
const DIARY_PHOTO = /^diary_[A-Za-z0-9_-]{1,64}\.jpg$/;
export const EMPTY_USAGE: AttachmentQuotaUsage = {
  usedBytes: 0,
  limitBytes: DEFAULT_LIMIT_BYTES,
  objectCount: 0,
};

function checkAccount(userId: string): void {
  if (!isUserUuid(userId)) throw new AttachmentBackupError("Unsupported account");
}

function text(value: unknown): string | null {
  if (typeof value !== "string") return null;
  const trimmed = value.trim();
  return trimmed === "" ? null : trimmed;
}

interface ListedObject {
  objectPath: string;
  byteSize: number;
  mimeType: string | null;
  createdAt: string | null;
}

function readObjectList(answer: unknown): ListedObject[] {
  if (!Array.isArray(answer)) return [];
  const seen = new Set<string>();
  const objects: ListedObject[] = [];
  for (const element of answer) {
    if (typeof element !== "object" || element === null || Array.isArray(element)) continue;
    const record = element as Record<string, unknown>;
    const objectPath = normalizeObjectPath(record.object_path ?? record.objectPath ?? record.name);
    if (!objectPath || seen.has(objectPath)) continue;
    seen.add(objectPath);
    objects.push({
      objectPath,
      byteSize: lenientCount(record.byte_size ?? record.byteSize) ?? 0,
      mimeType: text(record.mime_type ?? record.mimeType),
      createdAt: text(record.created_at ?? record.createdAt),
    });
  }
  return objects;
}

export async function loadCloudAttachmentInventory(
  options: SpaceOptions & { owner: string; tasks: readonly Task[]; store: BackupStore },
): Promise<CloudAttachmentInventory> {
  const { owner, userId, request, ensure, store } = options;
  checkAccount(userId);
  ensure();
  const [usageAnswer, listAnswer, syncWindowDays] = await Promise.all([
    request(USAGE_PATH, { method: "POST", body: {}, timeout: 15_000 }),
    request("/rest/v1/rpc/list_attachment_cloud_objects", {
      method: "POST",
      body: {},
      timeout: 20_000,
    }),
    fetchSyncWindow(request, userId),
  ]);
  ensure();
  const listed = readObjectList(listAnswer);
  const usage = readQuotaUsage(usageAnswer) ?? {
    usedBytes: listed.reduce((sum, object) => sum + object.byteSize, 0),
    limitBytes: DEFAULT_LIMIT_BYTES,
    objectCount: listed.length,
  };
  const objects = listed.filter(
    (object) => !ASSISTANT_PHOTO.test(objectFileName(object.objectPath)),
  );

  const claims = new Map<string, ReturnType<typeof collectTaskAttachments>[number]>();
  for (const ref of collectTaskAttachments(options.tasks)) {
    const path = cloudObjectPath(userId, ref.entry);
    if (path && !claims.has(path)) claims.set(path, ref);
  }

  const items = await Promise.all(
    objects.map(async (object): Promise<CloudAttachmentItem> => {
      const claim = claims.get(object.objectPath);
      const fileName = objectFileName(object.objectPath);
      let hasLocalOriginal = false;
      if (claim) {
        try {
          const blob = await store.readLocalAttachment(owner, claim.taskId, claim.entry.id);
          hasLocalOriginal = blob.size > 0;
        } catch {
          hasLocalOriginal = false;
        }
      }
      const kind: CloudItemKind = claim
        ? claim.entry.kind === "voice"
          ? "task-voice"
          : "task-photo"
        : WISH_PHOTO.test(fileName)
          ? "wishlist-photo"
          : DIARY_PHOTO.test(fileName)
            ? "diary-photo"
            : "orphan";
      return {
        ...object,
        fileName: text(claim?.entry.fileName) ?? fileName,
        kind,
        ownerTitle: claim ? text(claim.task.title) : null,
        taskCompleted: claim
          ? claim.task.isCompleted === true || claim.task.isArchived === true
          : false,
        isLarge: object.byteSize >= LARGE_BYTES,
        hasLocalOriginal,
      };
    }),
  );
  ensure();
  return {
    usage,
    syncWindowDays,
    orphans: items.filter((item) => item.kind === "orphan"),
    activeItems: items.filter((item) => item.kind !== "orphan"),
    items,
  };
}

export async function writeAttachmentSyncWindow(
  options: SpaceOptions & { windowDays: unknown; now?: () => number },
): Promise<SyncWindowDays> {
  const { userId, request, ensure } = options;
  checkAccount(userId);
  const days = normalizeSyncWindow(options.windowDays);
  ensure();
  let revision = 0;
  try {
    const rows = await request(windowDocumentPath(userId, "revision"), { timeout: 10_000 });
    const found = Array.isArray(rows) ? (rows[0] as { revision?: unknown } | undefined) : undefined;
    if (typeof found?.revision === "number") revision = found.revision;
  } catch {
    revision = 0;
  }
  ensure();
  const row = {
    user_id: userId,
    collection: "preferences",
    record_key: "attachmentCloudSyncWindow",
    payload: { days },
    revision: revision + 1,
    deleted_at: null,
    updated_at: new Date((options.now ?? Date.now)()).toISOString(),
  };
  await request("/rest/v1/account_sync_documents?on_conflict=user_id,collection,record_key", {
    method: "POST",
    rawBody: JSON.stringify([row]),
    headers: {
      "Content-Type": "application/json",
      Prefer: "resolution=merge-duplicates,return=minimal",
    },
    timeout: 15_000,
  });
  ensure();
  return days;
}

export interface DeletionResult {
  deletedCount: number;
  freedBytes: number;
  usage: AttachmentQuotaUsage;
}

export async function deleteCloudAttachments(
  options: SpaceOptions & {
    owner: string;
    items: readonly CloudAttachmentItem[];
    confirmationScope?: ConfirmationScope;
  },
): Promise<DeletionResult> {
  const { owner, userId, request, ensure } = options;
  checkAccount(userId);
  const seen = new Set<string>();
  const items: CloudAttachmentItem[] = [];
  for (const item of options.items) {
    const path = normalizeObjectPath(item.objectPath);
    if (!path || seen.has(path)) continue;
    seen.add(path);
    items.push({ ...item, objectPath: path });
  }
  ensure();
  const kept = items.filter((item) => item.kind !== "orphan");
  if (kept.length > 0) {
    const rows = kept.map((item) => ({
      user_id: userId.toLowerCase(),
      object_path: item.objectPath,
    }));
    await request("/rest/v1/user_attachment_cloud_exclusions?on_conflict=user_id,object_path", {
      method: "POST",
      rawBody: JSON.stringify(rows),
      headers: {
        "Content-Type": "application/json",
        Prefer: "resolution=ignore-duplicates,return=minimal",
      },
      timeout: 15_000,
    });
    ensure();
  }
  let deletedCount = 0;
  let freedBytes = 0;
  try {
    for (const item of items) {
      ensure();
      try {
        await request(`/storage/v1/object/${ATTACHMENT_BUCKET}/${item.objectPath}`, {
          method: "DELETE",
          timeout: 15_000,
        });
      } catch (error) {
        if (!isMissingObject(error)) throw error;
      }
      deletedCount += 1;
      freedBytes += item.byteSize;
    }
  } finally {
    // What was confirmed before may be gone now: the next pass examines everything again.
    forgetCloudConfirmations(owner);
    if (options.confirmationScope) resetConfirmationScope(options.confirmationScope);
  }
  let usage: AttachmentQuotaUsage = EMPTY_USAGE;
  try {
    usage =
      readQuotaUsage(await request(USAGE_PATH, { method: "POST", body: {}, timeout: 10_000 })) ??
      EMPTY_USAGE;
  } catch {
    usage = EMPTY_USAGE;
  }
  ensure();
  return { deletedCount, freedBytes, usage };
}
