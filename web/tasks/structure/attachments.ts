// Task attachments read from untrusted input (cloud rows, phone records).
import { isDateTimeText } from "../dates";
import type { TaskAttachment } from "../taskTypes";
import { hasControlCharacter, isObject } from "./text";

/** A relative attachment path: at least three `/`-separated segments, none empty, `.` or `..`. */
export function isAttachmentPath(value: unknown): value is string {
  if (typeof value !== "string" || value.length > 1200) return false;
  if (/[\\%]/.test(value) || hasControlCharacter(value)) return false;
  const segments = value.split("/");
  return segments.length >= 3 && segments.every((s) => s !== "" && s !== "." && s !== "..");
}

/** The valid attachments of a list, each rebuilt from its known members. */
export function sanitizeAttachments(value: unknown): TaskAttachment[] {
  if (!Array.isArray(value)) return [];
  const result: TaskAttachment[] = [];
  for (const raw of value) {
    if (!isObject(raw)) continue;
    const { id, kind, relativePath, fileName, mimeType, byteSize, createdAt } = raw;
    if (typeof id !== "string" || id === "" || (kind !== "photo" && kind !== "voice")) continue;
    if (!isAttachmentPath(relativePath) || typeof fileName !== "string") continue;
    if (typeof mimeType !== "string" || typeof byteSize !== "number") continue;
    if (!Number.isFinite(byteSize) || byteSize < 0 || !isDateTimeText(createdAt)) continue;
    const attachment: TaskAttachment = {
      id,
      kind,
      relativePath,
      fileName,
      mimeType,
      byteSize,
      createdAt,
    };
    if (typeof raw.durationMs === "number" && Number.isFinite(raw.durationMs)) {
      attachment.durationMs = raw.durationMs;
    }
    if (typeof raw.snippet === "string") attachment.snippet = raw.snippet;
    result.push(attachment);
  }
  return result;
}
