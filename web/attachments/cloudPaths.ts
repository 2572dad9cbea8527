// Where attachment originals live in the account's cloud bucket, and which paths the client
// accepts from the backend or sends to it.
import type { TaskAttachment } from "../tasks/taskTypes";

export const ATTACHMENT_BUCKET = "vellacor-attachments";
export const MAX_CLOUD_ORIGINAL_BYTES = 20_971_520;

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;
const ATTACHMENT_ID = /^[A-Za-z0-9_-]{1,128}$/;

const EXTENSIONS: Readonly<Record<string, string>> = {
  "image/jpeg": "jpg",
  "image/png": "png",
  "image/heic": "heic",
  "image/heif": "heif",
  "image/webp": "webp",
  "image/gif": "gif",
  "audio/mp4": "m4a",
  "audio/x-m4a": "m4a",
  "audio/mpeg": "mp3",
  "audio/aac": "aac",
  "audio/wav": "wav",
  "audio/x-wav": "wav",
  "audio/webm": "webm",
  "audio/ogg": "ogg",
};

const NORMALISED = new RegExp(
  "^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}/[A-Za-z0-9_-]{1,128}\\." +
    "(jpg|png|heic|heif|webp|gif|m4a|mp3|aac|wav|webm|ogg)$",
);

export function isUserUuid(userId: unknown): userId is string {
  return typeof userId === "string" && UUID.test(userId);
}

/** `<user id>/<attachment id>.<extension>`, or null for an attachment that has no cloud copy. */
export function cloudObjectPath(userId: string, entry: TaskAttachment): string | null {
  if (!isUserUuid(userId)) return null;
  if (typeof entry.id !== "string" || !ATTACHMENT_ID.test(entry.id)) return null;
  const type = typeof entry.mimeType === "string" ? entry.mimeType : "";
  const prefix = entry.kind === "photo" ? "image/" : entry.kind === "voice" ? "audio/" : null;
  if (!prefix || !type.startsWith(prefix) || !Object.hasOwn(EXTENSIONS, type)) return null;
  if (!Number.isSafeInteger(entry.byteSize) || entry.byteSize < 0) return null;
  return `${userId.toLowerCase()}/${entry.id}.${EXTENSIONS[type]}`;
}

/** A path the backend named, in the one form the client compares; null when it is not one. */
export function normalizeObjectPath(value: unknown): string | null {
  if (typeof value !== "string") return null;
  const slash = value.indexOf("/");
  if (slash < 0) return null;
  const path = value.slice(0, slash).toLowerCase() + value.slice(slash);
  return NORMALISED.test(path) ? path : null;
}

/** The last segment of a path. */
export function objectFileName(path: string): string {
  return path.slice(path.lastIndexOf("/") + 1);
}

const UNSAFE_PATH = /[?#\\\x00-\x1f\x7f]/;

/**
 * A path inside the bucket that the signed-in user may send: its own user id first, no
 * empty, "." or ".." segment, no query, fragment, backslash or control character. A leading
 * slash is dropped. Answers the path to use, or null.
 */
export function ownObjectPath(userId: string, path: string): string | null {
  const trimmed = path.replace(/^\/+/, "");
  if (trimmed.length === 0 || trimmed.length > 1024 || UNSAFE_PATH.test(trimmed)) return null;
  const segments = trimmed.split("/");
  if (segments.length < 2) return null;
  if (segments.some((segment) => segment === "" || segment === "." || segment === "..")) {
    return null;
  }
  if (!isUserUuid(userId) || segments[0].toLowerCase() !== userId.toLowerCase()) return null;
  return trimmed;
}

/** The path as a URL path: every segment encoded. */
export function encodeObjectPath(path: string): string {
  return path.split("/").map(encodeURIComponent).join("/");
}
