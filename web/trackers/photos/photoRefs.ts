// References to the photos of wishes and diary entries, as stored in the account.

export interface PhotoRef {
  id: string;
  fileName: string;
  mimeType: string;
  sizeBytes?: number;
  storagePath?: string;
  remoteUri?: string;
  /** The attachment kept on this computer until the photo is uploaded. */
  localUri?: string;
  createdAt?: string;
  width?: number;
  height?: number;
}

export const PHOTO_TYPES = "image/jpeg,image/png,image/webp";
export const MAX_PHOTO_BYTES = 10_485_760;

function trimmed(value: unknown): string | undefined {
  if (typeof value !== "string") return undefined;
  const text = value.trim();
  return text.length > 0 ? text : undefined;
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function normalizePhotoRef(value: Record<string, unknown>, withSize: boolean): PhotoRef | null {
  const id = trimmed(value.id);
  if (id === undefined) return null;
  const photo: PhotoRef = {
    id,
    fileName: trimmed(value.fileName) ?? `${id}.jpg`,
    mimeType: trimmed(value.mimeType) ?? "image/jpeg",
  };
  if (Number.isFinite(value.sizeBytes)) photo.sizeBytes = value.sizeBytes as number;
  for (const member of ["storagePath", "remoteUri", "localUri", "createdAt"] as const) {
    const text = trimmed(value[member]);
    if (text !== undefined) photo[member] = text;
  }
  if (withSize) {
    if (Number.isFinite(value.width)) photo.width = value.width as number;
    if (Number.isFinite(value.height)) photo.height = value.height as number;
  }
  return photo;
}

function normalizeList(value: unknown, withSize: boolean): PhotoRef[] {
  if (!Array.isArray(value)) return [];
  const photos: PhotoRef[] = [];
  const seen = new Set<string>();
  for (const item of value) {
    const photo = isObject(item) ? normalizePhotoRef(item, withSize) : null;
    if (!photo || seen.has(photo.id)) continue;
    seen.add(photo.id);
    photos.push(photo);
  }
  return photos;
}

export function normalizePhotoRefs(value: unknown): PhotoRef[] {
  return normalizeList(value, false);
}

export function normalizeDiaryPhotos(value: unknown): PhotoRef[] {
  return normalizeList(value, true);
}

/** Why a chosen file cannot be a photo, or null when it can. */
export function photoFileProblem(file: { type: string; size: number }): "photo-type" | null {
  const accepted = PHOTO_TYPES.split(",").includes(file.type);
  return accepted && file.size <= MAX_PHOTO_BYTES ? null : "photo-type";
}
