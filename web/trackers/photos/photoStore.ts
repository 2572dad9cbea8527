// Adding a photo to a wish or a diary entry: uploaded to the account's cloud storage when
// the caller says so, else (or when the backend cannot take it now) its bytes are kept in the
// local attachment store so the photo is never lost; the sync run uploads those later. A
// photo that can be neither uploaded nor kept is refused.
import { chineseTextTag } from "../../shell/localisation";
import { isCloudError } from "../../cloud/cloudError";
import { cloudErrorText } from "../../cloud/cloudErrorText";
import {
  desktopAttachmentPath,
  localAttachmentStore,
  type LocalAttachmentStore,
} from "../../attachments/localAttachmentStore";
import { photoFileProblem, type PhotoRef } from "./photoRefs";

export type PhotoKind = "diary" | "wish";

/** The cloud calls that photos use. */
export interface PhotoCloud {
  uploadAccountAttachmentBlob(path: string, file: Blob, mimeType: string): Promise<string>;
  signAccountAttachmentUrl(path: string): Promise<string>;
}

export type PhotoAttachments = Pick<
  LocalAttachmentStore,
  "saveLocalAttachment" | "readLocalAttachment"
>;

export interface PhotoTarget {
  kind: PhotoKind;
  /** The workspace owner whose local attachments hold the photo. */
  owner: string;
  userId: string | null;
  /** The client to upload through; null keeps the photo on this computer. */
  cloud: PhotoCloud | null;
  attachments?: PhotoAttachments;
  now?: () => Date;
  newId?: () => string;
}

// The "task" folder of the local attachment store under which the photos of a kind live.
const LOCAL_FOLDERS: Record<PhotoKind, string> = { diary: "diary-photos", wish: "wish-photos" };

// Upload failures after which the photo is kept on this computer: the backend could not be
// reached, did not answer in time or failed. Any other failure (signed out, refused) is the
// caller's.
const KEEP_LOCAL_CODES = new Set(["network", "timeout", "server"]);

const backendUnavailable = (error: unknown) =>
  isCloudError(error) && KEEP_LOCAL_CODES.has(error.code);

/** The owner, folder and id of a photo kept on this computer, or null. */
export function localPhotoParts(
  localUri: string | undefined,
): { owner: string; folder: string; id: string } | null {
  const parts = localUri?.split("/") ?? [];
  if (parts.length !== 4 || parts[0] !== "desktop" || parts.some((part) => part === "")) {
    return null;
  }
  return { owner: parts[1], folder: parts[2], id: parts[3] };
}

/**
 * The reference of a new photo. Throws "photo-type" for a file that is not an accepted
 * image up to 10 MB, "photo-not-kept" when the local store refused the bytes, and the
 * cloud client's error when the upload failed for another reason than an unavailable backend.
 */
export async function addPhoto(file: File, target: PhotoTarget): Promise<PhotoRef> {
  if (photoFileProblem(file)) throw new Error("photo-type");
  const id = (target.newId ?? (() => crypto.randomUUID()))();
  const photo: PhotoRef = {
    id,
    fileName: file.name.trim() || `${id}.jpg`,
    mimeType: file.type,
    sizeBytes: file.size,
  };
  if (target.userId) photo.storagePath = `${target.userId}/${target.kind}_${id}.jpg`;
  if (target.cloud && photo.storagePath) {
    try {
      photo.remoteUri = await target.cloud.uploadAccountAttachmentBlob(
        photo.storagePath,
        file,
        file.type,
      );
    } catch (error) {
      if (!backendUnavailable(error)) throw error;
    }
  }
  if (photo.remoteUri === undefined) {
    const folder = LOCAL_FOLDERS[target.kind];
    try {
      await (target.attachments ?? localAttachmentStore).saveLocalAttachment(
        target.owner,
        folder,
        id,
        file,
      );
    } catch {
      throw new Error("photo-not-kept");
    }
    photo.localUri = desktopAttachmentPath(target.owner, folder, id);
  }
  photo.createdAt = (target.now ?? (() => new Date()))().toISOString();
  return photo;
}

/** The message shown for a photo that was refused or a failed upload, or null for another error. */
export function photoErrorText(error: unknown, locale: string): string | null {
  if (isCloudError(error)) return cloudErrorText(locale, error);
  const isZh = locale.startsWith("zh");
  const zh = chineseTextTag(locale);
  const code = error instanceof Error ? error.message : "";
  if (code === "photo-type")
    return isZh ? zh`僅支援 10MB 內 JPG/PNG/WebP` : "Only JPG/PNG/WebP up to 10MB";
  if (code === "photo-not-kept") {
    return isZh
      ? zh`照片無法保存在這台電腦上，未加入。`
      : "The photo could not be kept on this computer and was not added.";
  }
  return null;
}
