// One-to-one chat: pages of the conversation with a peer (the newest page marks the peer's
// messages read), text messages behind a word filter, and pictures stored in the chat-images
// bucket. A picture message keeps its object's path, so a fresh link can be signed whenever
// it is shown; the link written beside it serves clients that only read links.
import { DesktopCloudError } from "../cloudError";
import { asObject } from "../cloudHelpers";
import { callScope, requireUuid, type SocialClient } from "./socialClient";
import { hitsWordFilter } from "./wordFilter";

export interface DirectMessage {
  id: string;
  sender_id: string;
  receiver_id: string;
  content_type: "text" | "image";
  content: string;
  metadata: { clientMessageId?: string; attachmentUrl?: string; objectPath?: string };
  is_read: boolean;
  created_at: string;
  [field: string]: unknown;
}

export const PAGE_SIZE = 50;
export const MESSAGE_MAX = 8_000;
export const IMAGE_MAX_BYTES = 8_388_608;
export const IMAGE_TYPES = ["image/jpeg", "image/png", "image/webp"] as const;
const FILE_NAME_MAX = 240;
const BUCKET = "chat-images";
const UPLOAD_TIMEOUT_MS = 120_000;
const SHARED_LINK_SECONDS = 604_800;
const SHOWN_LINK_SECONDS = 3_600;

/** The bucket path of a picture the sender uploaded: chat-images/{sender}/{uuid}.{subtype}. */
const OBJECT_PATH =
  /^chat-images\/([0-9a-f]{8}(?:-[0-9a-f]{4}){3}-[0-9a-f]{12})\/[0-9a-f]{8}(?:-[0-9a-f]{4}){3}-[0-9a-f]{12}\.(jpeg|png|webp)$/i;

export function isChatObjectPath(path: unknown): path is string {
  return typeof path === "string" && OBJECT_PATH.test(path);
}

function asMessages(reply: unknown): DirectMessage[] {
  if (!Array.isArray(reply)) throw new DesktopCloudError("format");
  return reply.map((item) => {
    const row = asObject(item);
    if (typeof row.id !== "string" || typeof row.created_at !== "string") {
      throw new DesktopCloudError("format");
    }
    return { ...row, metadata: asObject(row.metadata) } as DirectMessage;
  });
}

/**
 * One page of the conversation with the peer, oldest first: the newest page, or the page
 * before the cursor. Loading the newest page marks every unread message of the peer read.
 */
export async function listMessages(
  client: SocialClient,
  peer: string,
  before?: string,
): Promise<DirectMessage[]> {
  requireUuid(peer);
  const { me, guard } = callScope(client);
  const pair = `or=(and(sender_id.eq.${me},receiver_id.eq.${peer}),and(sender_id.eq.${peer},receiver_id.eq.${me}))`;
  const cursor = before === undefined ? "" : `&created_at=lt.${encodeURIComponent(before)}`;
  const page = asMessages(
    await client.request(
      `/rest/v1/messages?select=*&${pair}&order=created_at.desc&limit=${PAGE_SIZE}${cursor}`,
    ),
  );
  guard();
  if (before === undefined && page.some((m) => m.sender_id === peer && m.is_read === false)) {
    await client.request(
      `/rest/v1/messages?receiver_id=eq.${me}&sender_id=eq.${peer}&is_read=eq.false`,
      { method: "PATCH", body: { is_read: true } },
    );
  }
  return page.reverse();
}

export async function sendMessage(client: SocialClient, peer: string, text: string): Promise<void> {
  requireUuid(peer);
  const trimmed = text.trim();
  if (trimmed === "" || text.length > MESSAGE_MAX || hitsWordFilter(text)) {
    throw new DesktopCloudError("invalid");
  }
  const { me } = callScope(client);
  await client.request("/rest/v1/messages", {
    method: "POST",
    headers: { Prefer: "return=representation" },
    body: {
      sender_id: me,
      receiver_id: peer,
      content_type: "text",
      content: trimmed,
      metadata: { clientMessageId: crypto.randomUUID() },
    },
  });
}

async function signObject(client: SocialClient, path: string, seconds: number): Promise<string> {
  const reply = asObject(
    await client.request(`/storage/v1/object/sign/${BUCKET}/${path}`, {
      method: "POST",
      body: { expiresIn: seconds },
    }),
  );
  const link = reply.signedURL ?? reply.signedUrl;
  if (typeof link !== "string" || link === "") throw new DesktopCloudError("format");
  return link.startsWith("https://") ? link : `${client.base()}/storage/v1${link}`;
}

/** Sends a picture: uploaded, linked and posted; a picture that could not be posted is removed. */
export async function sendImage(client: SocialClient, peer: string, file: File): Promise<void> {
  requireUuid(peer);
  if (!(IMAGE_TYPES as readonly string[]).includes(file.type)) {
    throw new DesktopCloudError("invalid");
  }
  if (file.size <= 0 || file.size > IMAGE_MAX_BYTES) throw new DesktopCloudError("invalid");
  const { me } = callScope(client);
  const path = `${BUCKET}/${me}/${crypto.randomUUID()}.${file.type.slice("image/".length)}`;
  await client.request(`/storage/v1/object/${BUCKET}/${path}`, {
    method: "POST",
    rawBody: file,
    headers: { "Content-Type": file.type },
    timeout: UPLOAD_TIMEOUT_MS,
  });
  try {
    const link = await signObject(client, path, SHARED_LINK_SECONDS);
    await client.request("/rest/v1/messages", {
      method: "POST",
      body: {
        sender_id: me,
        receiver_id: peer,
        content_type: "image",
        content: file.name.slice(0, FILE_NAME_MAX),
        metadata: { attachmentUrl: link, objectPath: path, clientMessageId: crypto.randomUUID() },
      },
    });
  } catch (failure) {
    await client
      .request(`/storage/v1/object/${BUCKET}/${path}`, { method: "DELETE" })
      .catch(() => undefined);
    throw failure;
  }
}

/** A fresh link to a chat picture of the conversation, for showing it now. */
export async function chatImageUrl(client: SocialClient, path: string): Promise<string> {
  if (!isChatObjectPath(path)) throw new DesktopCloudError("invalid");
  const { guard } = callScope(client);
  const link = await signObject(client, path, SHOWN_LINK_SECONDS);
  guard();
  return link;
}
