// The attachment backup pass of a sync run: for every attachment the account's tasks refer
// to, upload the local original when the cloud has none, restore the cloud copy when this
// computer has none, and confirm both when both exist, within the quota, the automatic-sync
// window and the user's exclusions. What was confirmed is remembered in the caller's scope
// and, as tokens, in local storage, so an ordinary run does no work for known originals.
import type { Task, TaskAttachment } from "../tasks/taskTypes";
import {
  MAX_OWNER_TOKENS,
  readCloudConfirmations,
  writeCloudConfirmations,
} from "./cloudConfirmationCache";
import {
  ATTACHMENT_BUCKET,
  cloudObjectPath,
  isUserUuid,
  MAX_CLOUD_ORIGINAL_BYTES,
} from "./cloudPaths";
import {
  fetchExclusions,
  fetchSyncWindow,
  fetchUsage,
  isCloudQuotaFull,
  isOutsideWindow,
  type AttachmentQuotaUsage,
  type CloudRequest,
  type SyncWindowDays,
} from "./cloudSpace";
import type { LocalAttachmentStore } from "./localAttachmentStore";

export class AttachmentBackupError extends Error {
  readonly code = "storage";
  constructor(message: string) {
    super(message);
    this.name = "AttachmentBackupError";
  }
}

/** One attachment that cannot be handled now; the pass goes on without it. */
export class AttachmentItemError extends AttachmentBackupError {
  constructor(message: string) {
    super(message);
    this.name = "AttachmentItemError";
  }
}

/** What the pass uses of the local attachment store. */
export type BackupStore = Pick<
  LocalAttachmentStore,
  "readLocalAttachment" | "saveLocalAttachment" | "attachmentGeneration" | "isAttachmentOwnerBusy"
>;

interface FailureRecord {
  count: number;
  nextAt: number;
}

/** What the pass remembers between runs; the cloud client replaces it on an account change. */
export interface ConfirmationScope {
  confirmed: Set<string>;
  failures: Map<string, FailureRecord>;
  tokens: { owner: string; generation: number; set: Set<string> } | null;
  /** Object paths of diary and wish photos known to be stored in the cloud. */
  photos: Set<string>;
}

export function createConfirmationScope(): ConfirmationScope {
  return { confirmed: new Set(), failures: new Map(), tokens: null, photos: new Set() };
}

/** Forgets everything the scope confirmed (after cloud copies were deleted). */
export function resetConfirmationScope(scope: ConfirmationScope): void {
  scope.confirmed.clear();
  scope.failures.clear();
  scope.tokens = null;
  scope.photos.clear();
}

const defaultScope = createConfirmationScope();

export interface BackupOptions {
  owner: string;
  userId: string;
  tasks: readonly Task[];
  ensure: () => void;
  request: CloudRequest;
  confirmationScope?: ConfirmationScope;
  /** A forced run: every attachment is examined again. */
  verify?: boolean;
  now?: () => number;
  store: BackupStore;
}

export interface BackupSummary {
  skipped: number;
  excluded?: number;
  quotaExceeded?: true;
  quotaUsage?: AttachmentQuotaUsage;
}

const MAX_TRACKED = 2_000;
const MAX_CONFIRMATION_LENGTH = 4_096;
const LOCAL_WAIT_MS = 10_000;
const TRANSFER_TIMEOUT_MS = 60_000;
const BACK_OFF_MINUTES = [5, 15, 60];
const ITEM_STATUSES = new Set([400, 404, 409, 413, 415, 422]);

/** One attachment of a task, under the outer task's id. */
export interface TaskAttachmentRef {
  taskId: string;
  entry: TaskAttachment;
  task: Task;
}

/** Every attachment of the tasks, their exceptions' and revisions' tasks; each pair once. */
export function collectTaskAttachments(tasks: readonly Task[]): TaskAttachmentRef[] {
  const found: TaskAttachmentRef[] = [];
  const seen = new Set<string>();
  const add = (task: Task, holder: { attachments?: unknown } | undefined) => {
    if (!Array.isArray(holder?.attachments)) return;
    for (const entry of holder.attachments as TaskAttachment[]) {
      if (typeof entry !== "object" || entry === null || typeof entry.id !== "string") continue;
      const key = JSON.stringify([task.id, entry.id]);
      if (seen.has(key)) continue;
      seen.add(key);
      found.push({ taskId: task.id, entry, task });
    }
  };
  for (const task of tasks) {
    add(task, task);
    const state = task.recurrenceState;
    for (const exception of Object.values(state?.exceptions ?? {})) add(task, exception?.task);
    for (const revision of state?.revisions ?? []) add(task, revision?.task);
  }
  return found;
}

function canonical(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(canonical);
  if (typeof value !== "object" || value === null) return value;
  const sorted: Record<string, unknown> = {};
  for (const key of Object.keys(value).sort()) {
    sorted[key] = canonical((value as Record<string, unknown>)[key]);
  }
  return sorted;
}

/** The JSON text of canonical JSON: object members sorted by key, arrays in order. */
export function canonicalJson(value: unknown): string {
  return JSON.stringify(canonical(value));
}

async function sha256Hex(text: string): Promise<string> {
  const digest = await crypto.subtle.digest("SHA-256", new TextEncoder().encode(text));
  return [...new Uint8Array(digest)].map((byte) => byte.toString(16).padStart(2, "0")).join("");
}

export function confirmationToken(confirmation: string, size: number, type: string) {
  return sha256Hex(JSON.stringify([confirmation, size, type]));
}

function statusOf(error: unknown): number | undefined {
  const status = (error as { status?: unknown } | null)?.status;
  return typeof status === "number" ? status : undefined;
}

/** A storage 404 that is not about the bucket: the object is not there. */
export function isMissingObject(error: unknown): boolean {
  const storage = (error as { storage?: { statusCode?: string; message?: string } } | null)
    ?.storage;
  const code = storage?.statusCode ? Number(storage.statusCode) : statusOf(error);
  return code === 404 && !/bucket/i.test(storage?.message ?? "");
}

/** A failure of one original: the pass goes on without it. */
export function isItemFailure(error: unknown): boolean {
  if (error instanceof AttachmentItemError) return true;
  if (error instanceof AttachmentBackupError) return false;
  const status = statusOf(error);
  return status !== undefined && ITEM_STATUSES.has(status);
}

function dropOldest<T>(collection: Set<T> | Map<T, unknown>, limit: number): void {
  for (const key of collection.keys()) {
    if (collection.size <= limit) return;
    collection.delete(key);
  }
}

export interface CloudObject {
  size: number;
  type: string;
}

export function objectUrl(path: string): string {
  return `/storage/v1/object/${ATTACHMENT_BUCKET}/${path}`;
}

/** The stored object's size and type, or null when there is none. */
export async function objectInfo(request: CloudRequest, path: string): Promise<CloudObject | null> {
  try {
    const info = (await request(`/storage/v1/object/info/${ATTACHMENT_BUCKET}/${path}`)) as {
      size?: unknown;
      content_type?: unknown;
      contentType?: unknown;
    } | null;
    const type = info?.content_type ?? info?.contentType;
    return { size: Number(info?.size), type: typeof type === "string" ? type : "" };
  } catch (error) {
    if (isMissingObject(error)) return null;
    throw error;
  }
}

const validSize = (size: number) =>
  Number.isSafeInteger(size) && size >= 1 && size <= MAX_CLOUD_ORIGINAL_BYTES;

export async function runAttachmentBackupPass(options: BackupOptions): Promise<BackupSummary> {
  const { owner, userId, request, store, verify = false } = options;
  const now = options.now ?? Date.now;
  const scope = options.confirmationScope ?? defaultScope;
  const generation = store.attachmentGeneration(owner);
  if (scope.tokens?.owner !== owner || scope.tokens.generation !== generation) {
    scope.tokens = { owner, generation, set: new Set(readCloudConfirmations(owner)) };
  }
  const tokens = scope.tokens.set;
  let tokensAdded = false;
  let invalidated = false;

  const guard = () => {
    options.ensure();
    if (invalidated || store.isAttachmentOwnerBusy(owner)) {
      throw new AttachmentBackupError("Attachment owner changed");
    }
    if (store.attachmentGeneration(owner) !== generation) {
      throw new AttachmentBackupError("Attachment owner changed");
    }
  };

  // A local read or save that does not end within 10 seconds ends the pass.
  const local = <T>(work: Promise<T>): Promise<T> => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const timeout = new Promise<never>((_, reject) => {
      timer = setTimeout(() => {
        invalidated = true;
        reject(new AttachmentBackupError("Attachment storage timed out"));
      }, LOCAL_WAIT_MS);
    });
    return Promise.race([work, timeout]).finally(() => clearTimeout(timer));
  };

  const readOriginal = async (taskId: string, id: string): Promise<Blob | null> => {
    try {
      return await local(store.readLocalAttachment(owner, taskId, id));
    } catch (error) {
      if (error instanceof AttachmentBackupError) throw error;
      return null;
    }
  };

  const addToken = async (confirmation: string, size: number, type: string) => {
    const token = await confirmationToken(confirmation, size, type);
    if (tokens.has(token)) return;
    tokens.add(token);
    dropOldest(tokens, MAX_OWNER_TOKENS);
    tokensAdded = true;
  };

  const items = await Promise.all(
    collectTaskAttachments(options.tasks).map(async ({ taskId, entry }) => ({
      taskId,
      entry,
      confirmation: JSON.stringify([
        owner,
        userId.toLowerCase(),
        generation,
        taskId,
        entry.relativePath,
        JSON.parse(canonicalJson(entry)),
      ]),
    })),
  );
  const current = new Set(items.map((item) => item.confirmation));
  for (const confirmation of [...scope.confirmed]) {
    if (!current.has(confirmation)) scope.confirmed.delete(confirmation);
  }
  for (const confirmation of [...scope.failures.keys()]) {
    if (!current.has(confirmation)) scope.failures.delete(confirmation);
  }

  let skipped = 0;
  let excluded = 0;
  let usage: AttachmentQuotaUsage | undefined;
  let syncWindow: SyncWindowDays = null;
  let spaceLoaded = false;
  let exclusions: Set<string> | undefined;
  let uploadsStopped = false;

  const confirm = (confirmation: string) => {
    scope.failures.delete(confirmation);
    if (confirmation.length > MAX_CONFIRMATION_LENGTH) return;
    scope.confirmed.add(confirmation);
    dropOldest(scope.confirmed, MAX_TRACKED);
  };

  async function backUp(taskId: string, entry: TaskAttachment, confirmation: string) {
    if (!verify) {
      if (scope.confirmed.has(confirmation)) return;
      const failure = scope.failures.get(confirmation);
      if (failure && failure.nextAt > now()) {
        skipped += 1;
        return;
      }
    }
    scope.confirmed.delete(confirmation);
    if (!isUserUuid(userId)) throw new AttachmentBackupError("Unsupported account");
    const path = cloudObjectPath(userId, entry);
    if (!path || entry.byteSize > MAX_CLOUD_ORIGINAL_BYTES) {
      throw new AttachmentItemError("Unsupported attachment original");
    }
    const original = await readOriginal(taskId, entry.id);
    guard();
    if (!verify && original && tokens.size > 0) {
      const token = await confirmationToken(confirmation, original.size, original.type);
      if (tokens.has(token)) return confirm(confirmation);
    }
    if (!exclusions) {
      exclusions = await fetchExclusions(request);
      guard();
    }
    if (exclusions.has(path)) {
      excluded += 1;
      return confirm(confirmation);
    }
    const cloud = await objectInfo(request, path);
    guard();
    if (cloud) {
      const sizeDiffers = entry.byteSize > 0 && cloud.size !== entry.byteSize;
      if (!validSize(cloud.size) || sizeDiffers || cloud.type !== entry.mimeType) {
        throw new AttachmentItemError("Attachment cloud content differs");
      }
      if (!original || original.size !== cloud.size || original.type !== cloud.type) {
        await restore(taskId, entry, path, cloud);
      }
      await addToken(confirmation, cloud.size, cloud.type);
      return confirm(confirmation);
    }
    const usable =
      original &&
      validSize(original.size) &&
      (entry.byteSize <= 0 || original.size === entry.byteSize) &&
      original.type === entry.mimeType;
    if (!original || !usable) throw new AttachmentItemError("Attachment original is unavailable");
    if (!spaceLoaded) {
      spaceLoaded = true;
      usage = await fetchUsage(request);
      guard();
      syncWindow = await fetchSyncWindow(request, userId);
      guard();
    }
    if (isOutsideWindow(entry.createdAt, syncWindow, now())) {
      excluded += 1;
      return confirm(confirmation);
    }
    if (uploadsStopped || (usage && isCloudQuotaFull(usage, original.size))) {
      uploadsStopped = true;
      return;
    }
    try {
      await request(objectUrl(path), {
        method: "POST",
        rawBody: original,
        headers: { "Content-Type": entry.mimeType, "x-upsert": "false", "cache-control": "0" },
        timeout: TRANSFER_TIMEOUT_MS,
      });
    } catch (error) {
      if (statusOf(error) !== 403) throw error;
      const reread = await fetchUsage(request);
      guard();
      if (reread) {
        usage = reread;
        if (isCloudQuotaFull(reread, original.size)) {
          uploadsStopped = true;
          return;
        }
      }
      throw error;
    }
    guard();
    const stored = await objectInfo(request, path);
    guard();
    if (!stored || stored.size !== original.size || stored.type !== original.type) {
      throw new AttachmentItemError("Attachment upload could not be confirmed");
    }
    if (usage) {
      usage = {
        usedBytes: usage.usedBytes + original.size,
        limitBytes: usage.limitBytes,
        objectCount: usage.objectCount + 1,
      };
    }
    await addToken(confirmation, original.size, original.type);
    confirm(confirmation);
  }

  async function restore(taskId: string, entry: TaskAttachment, path: string, cloud: CloudObject) {
    const blob = await request<unknown>(objectUrl(path), {
      binary: true,
      timeout: TRANSFER_TIMEOUT_MS,
    });
    guard();
    const complete =
      blob instanceof Blob && blob.size === cloud.size && (!blob.type || blob.type === cloud.type);
    if (!complete) throw new AttachmentItemError("Attachment download incomplete");
    const typed = blob.type ? blob : new Blob([blob], { type: entry.mimeType });
    await local(store.saveLocalAttachment(owner, taskId, entry.id, typed));
    guard();
    const saved = await readOriginal(taskId, entry.id);
    guard();
    if (!saved || saved.size !== cloud.size || saved.type !== cloud.type) {
      throw new AttachmentItemError("Attachment restore could not be confirmed");
    }
  }

  try {
    guard();
    for (const { taskId, entry, confirmation } of items) {
      guard();
      try {
        await backUp(taskId, entry, confirmation);
      } catch (error) {
        if (!isItemFailure(error)) throw error;
        guard();
        skipped += 1;
        const count = (scope.failures.get(confirmation)?.count ?? 0) + 1;
        const minutes = BACK_OFF_MINUTES[Math.min(count, BACK_OFF_MINUTES.length) - 1];
        scope.failures.delete(confirmation);
        scope.failures.set(confirmation, { count, nextAt: now() + minutes * 60_000 });
        dropOldest(scope.failures, MAX_TRACKED);
      }
    }
  } finally {
    invalidated = true;
    const sameOwner =
      !store.isAttachmentOwnerBusy(owner) && store.attachmentGeneration(owner) === generation;
    if (tokensAdded && sameOwner) writeCloudConfirmations(owner, [...tokens]);
    if (skipped > 0) {
      console.warn(
        `Vellacor: ${skipped} attachment original(s) could not be backed up or restored this pass.`,
      );
    }
  }
  const summary: BackupSummary = { skipped };
  if (excluded > 0) summary.excluded = excluded;
  if (uploadsStopped) summary.quotaExceeded = true;
  const lastUsage = usage as AttachmentQuotaUsage | undefined;
  if (lastUsage) summary.quotaUsage = lastUsage;
  return summary;
}
