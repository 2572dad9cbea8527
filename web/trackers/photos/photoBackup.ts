// Diary and wish photos that were kept on this computer (no cloud client when they were
// added) are uploaded by the sync run once the account syncs, so no photo stays on one
// computer. Their records gain the storage path and keep their local copy, from which they
// go on showing when the cloud cannot be reached.
import {
  isItemFailure,
  objectInfo,
  objectUrl,
  type BackupStore,
  type ConfirmationScope,
} from "../../attachments/cloudBackup";
import { ownObjectPath } from "../../attachments/cloudPaths";
import {
  isCloudQuotaFull,
  type AttachmentQuotaUsage,
  type CloudRequest,
} from "../../attachments/cloudSpace";
import type { Account } from "../../tasks/workspaceTypes";
import type { PhotoRef } from "./photoRefs";
import { localPhotoParts, type PhotoKind } from "./photoStore";

const FOLDER_KINDS: Readonly<Record<string, PhotoKind>> = {
  "diary-photos": "diary",
  "wish-photos": "wish",
};
const PHOTO_ID = /^[A-Za-z0-9_-]{1,64}$/;

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function photoLists(account: Account): unknown[][] {
  const lists: unknown[][] = [];
  const journal = isObject(account.diaryJournal) ? account.diaryJournal : undefined;
  const entries = isObject(journal?.entries) ? journal.entries : {};
  for (const entry of Object.values(entries)) {
    if (isObject(entry) && Array.isArray(entry.photos)) lists.push(entry.photos);
  }
  const preferences = isObject(account.cloudPreferences) ? account.cloudPreferences : undefined;
  if (Array.isArray(preferences?.wishlist)) {
    for (const wish of preferences.wishlist) {
      if (isObject(wish) && Array.isArray(wish.photos)) lists.push(wish.photos);
    }
  }
  return lists;
}

interface LocalPhoto {
  photo: PhotoRef;
  owner: string;
  folder: string;
  path: string;
}

/** The account's photos kept on this computer, with the cloud path each belongs at. */
export function localPhotos(account: Account, userId: string): LocalPhoto[] {
  const found: LocalPhoto[] = [];
  for (const list of photoLists(account)) {
    for (const photo of list) {
      if (!isObject(photo) || typeof photo.id !== "string" || !PHOTO_ID.test(photo.id)) continue;
      const parts = localPhotoParts(typeof photo.localUri === "string" ? photo.localUri : "");
      const kind = parts ? FOLDER_KINDS[parts.folder] : undefined;
      if (!parts || !kind || parts.id !== photo.id) continue;
      const path = ownObjectPath(userId, `${userId}/${kind}_${photo.id}.jpg`);
      if (path) found.push({ photo: photo as unknown as PhotoRef, ...parts, path });
    }
  }
  return found;
}

/** Sets the storage path of every photo the map names (by its local address). */
export function withPhotoPaths(account: Account, paths: ReadonlyMap<string, string>): Account {
  const mark = (photos: unknown): unknown =>
    Array.isArray(photos)
      ? photos.map((photo) => {
          if (!isObject(photo) || typeof photo.localUri !== "string") return photo;
          const path = paths.get(photo.localUri);
          return path && photo.storagePath !== path ? { ...photo, storagePath: path } : photo;
        })
      : photos;
  let next = account;
  const journal = isObject(account.diaryJournal) ? account.diaryJournal : undefined;
  if (journal && isObject(journal.entries)) {
    const entries = Object.fromEntries(
      Object.entries(journal.entries).map(([day, entry]) => [
        day,
        isObject(entry) && Array.isArray(entry.photos)
          ? { ...entry, photos: mark(entry.photos) }
          : entry,
      ]),
    );
    next = { ...next, diaryJournal: { ...journal, entries } };
  }
  const preferences = isObject(account.cloudPreferences) ? account.cloudPreferences : undefined;
  if (preferences && Array.isArray(preferences.wishlist)) {
    const wishlist = preferences.wishlist.map((wish) =>
      isObject(wish) && Array.isArray(wish.photos) ? { ...wish, photos: mark(wish.photos) } : wish,
    );
    next = { ...next, cloudPreferences: { ...preferences, wishlist } };
  }
  return next;
}

export interface PhotoBackupOptions {
  account: Account;
  userId: string;
  request: CloudRequest;
  ensure: () => void;
  store: Pick<BackupStore, "readLocalAttachment">;
  scope: ConfirmationScope;
  /** The space as the attachment pass left it; uploads stop when it is full. */
  usage: AttachmentQuotaUsage | undefined;
  uploadsStopped: boolean;
}

export interface PhotoBackupResult {
  /** Local address → storage path, for the records that lack it. */
  paths: Map<string, string>;
  usage: AttachmentQuotaUsage | undefined;
  uploadsStopped: boolean;
}

export async function backUpLocalPhotos(options: PhotoBackupOptions): Promise<PhotoBackupResult> {
  const { request, ensure, scope } = options;
  let { usage, uploadsStopped } = options;
  const paths = new Map<string, string>();
  for (const { photo, owner, folder, path } of localPhotos(options.account, options.userId)) {
    ensure();
    const localUri = photo.localUri!;
    if (scope.photos.has(path)) {
      if (photo.storagePath !== path) paths.set(localUri, path);
      continue;
    }
    let original: Blob;
    try {
      original = await options.store.readLocalAttachment(owner, folder, photo.id);
    } catch {
      continue;
    }
    ensure();
    const stored = await objectInfo(request, path);
    ensure();
    if (!stored || stored.size !== original.size) {
      if (uploadsStopped || (usage && isCloudQuotaFull(usage, original.size))) {
        uploadsStopped = true;
        continue;
      }
      try {
        await request(objectUrl(path), {
          method: "POST",
          rawBody: original,
          headers: { "Content-Type": original.type || photo.mimeType, "x-upsert": "true" },
          timeout: 60_000,
        });
      } catch (error) {
        ensure();
        // A full space (403) stops the uploads; a photo the backend refuses waits for the
        // next run; anything else ends the pass.
        if ((error as { status?: unknown }).status === 403) {
          uploadsStopped = true;
          continue;
        }
        if (isItemFailure(error)) continue;
        throw error;
      }
      ensure();
      if (usage && !stored) {
        usage = {
          usedBytes: usage.usedBytes + original.size,
          limitBytes: usage.limitBytes,
          objectCount: usage.objectCount + 1,
        };
      }
    }
    scope.photos.add(path);
    if (photo.storagePath !== path) paths.set(localUri, path);
  }
  return { paths, usage, uploadsStopped };
}
