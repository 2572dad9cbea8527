import { checkAttachmentContent, checkAttachmentIds } from "./attachmentRules";
import {
  attachmentKey,
  listPreviewAttachments,
  purgePreviewAttachments,
  readPreviewAttachment,
  removePreviewAttachment,
  savePreviewAttachment,
  type StoredAttachment,
} from "./attachmentPreviewStore";
import { invoke } from "./native";
import { isDesktop } from "./platform";

export type { StoredAttachment };

export interface AttachmentDescriptor {
  id: string;
  mimeType: string;
  size: number;
}

export interface AttachmentBytes {
  mimeType: string;
  bytes: Uint8Array;
}

// The owner-wide commands check the owner alone; the other two places hold a valid word.
const PLACEHOLDER_ID = "validation";

export async function saveAttachment(
  ownerId: string,
  taskId: string,
  id: string,
  mimeType: string,
  bytes: ArrayLike<number>,
): Promise<AttachmentDescriptor> {
  checkAttachmentIds(ownerId, taskId, id);
  const content = checkAttachmentContent(mimeType, bytes);
  if (isDesktop) {
    // The content travels as the raw body of the call, never as JSON numbers.
    const args = { ownerId, taskId, id, mimeType: content.mimeType };
    return invoke("save_attachment", args, content.bytes);
  }
  await savePreviewAttachment(attachmentKey(ownerId, taskId, id), content.mimeType, content.bytes);
  return { id, mimeType: content.mimeType, size: content.bytes.length };
}

// The shell answers a read with raw bytes: the compact JSON text {"mimeType": …}, one
// line feed, then the content.
function decodeAttachmentReply(reply: Uint8Array): AttachmentBytes {
  const end = reply.indexOf(0x0a);
  const header: unknown =
    end < 0 ? null : JSON.parse(new TextDecoder().decode(reply.subarray(0, end)));
  const mimeType = (header as { mimeType?: unknown } | null)?.mimeType;
  if (typeof mimeType !== "string") throw new Error("Attachment is unavailable on this computer.");
  return { mimeType, bytes: reply.subarray(end + 1) };
}

export async function readAttachment(
  ownerId: string,
  taskId: string,
  id: string,
): Promise<AttachmentBytes> {
  checkAttachmentIds(ownerId, taskId, id);
  if (isDesktop) {
    return decodeAttachmentReply(
      await invoke<Uint8Array>("read_attachment", { ownerId, taskId, id }),
    );
  }
  const record = await readPreviewAttachment(attachmentKey(ownerId, taskId, id));
  if (!record) throw new Error("Attachment is unavailable on this computer.");
  return { mimeType: record.mimeType, bytes: Uint8Array.from(record.bytes) };
}

export async function removeAttachment(ownerId: string, taskId: string, id: string): Promise<void> {
  checkAttachmentIds(ownerId, taskId, id);
  if (isDesktop) return invoke("remove_attachment", { ownerId, taskId, id });
  await removePreviewAttachment(attachmentKey(ownerId, taskId, id));
}

export async function purgeAttachmentOwner(ownerId: string): Promise<void> {
  checkAttachmentIds(ownerId, PLACEHOLDER_ID, PLACEHOLDER_ID);
  if (isDesktop) {
    await invoke("purge_attachments", { ownerId });
    return;
  }
  await purgePreviewAttachments(ownerId);
}

export async function listAttachments(ownerId: string): Promise<StoredAttachment[]> {
  checkAttachmentIds(ownerId, PLACEHOLDER_ID, PLACEHOLDER_ID);
  if (isDesktop) return invoke("list_attachments", { ownerId });
  return listPreviewAttachments(ownerId);
}
