// Conversation documents: one per assistant conversation, its last 500 messages with a short
// preview, and the repair of a damaged local copy from the last synchronised one.
import type { Chat } from "../../tasks/chatTypes";
import { isPlainObject, safeCopy } from "./documentEquality";

const MAX_MESSAGES = 500;
const PREVIEW_LENGTH = 60;

const isDateText = (value: unknown) =>
  typeof value === "string" && Number.isFinite(Date.parse(value));

export function chatForBackup(chat: Chat): Chat {
  const messages = (Array.isArray(chat.messages) ? chat.messages : []).slice(-MAX_MESSAGES);
  const last = messages[messages.length - 1];
  const createdAt =
    typeof chat.createdAt === "string"
      ? chat.createdAt
      : (messages[0]?.createdAt ?? chat.updatedAt);
  const preview = last
    ? String(last.content).replace(/\s+/g, " ").trim().slice(0, PREVIEW_LENGTH)
    : "";
  return {
    ...safeCopy(chat),
    messages: safeCopy(messages),
    createdAt,
    preview,
    messageCount: messages.length,
  };
}

export function validateChatDocument(key: string, value: unknown): value is Chat {
  if (!isPlainObject(value) || value.id !== key || typeof value.title !== "string") return false;
  if (!Array.isArray(value.messages) || value.messages.length > MAX_MESSAGES) return false;
  if (!isDateText(value.createdAt) || !isDateText(value.updatedAt)) return false;
  return value.messages.every(
    (message) =>
      isPlainObject(message) &&
      typeof message.id === "string" &&
      (message.role === "user" || message.role === "assistant") &&
      typeof message.content === "string" &&
      isDateText(message.createdAt),
  );
}

/** A local conversation rebuilt over the last synchronised copy: local messages win by id. */
export function repairChat(baseline: unknown, local: Chat): Chat {
  if (
    !isPlainObject(baseline) ||
    !Array.isArray(baseline.messages) ||
    !Array.isArray(local.messages)
  ) {
    return local;
  }
  const byId = new Map<string, Chat["messages"][number]>();
  for (const message of [...(baseline.messages as Chat["messages"]), ...local.messages]) {
    if (isPlainObject(message) && typeof message.id === "string") byId.set(message.id, message);
  }
  const messages = [...byId.values()].sort((a, b) =>
    a.createdAt < b.createdAt ? -1 : a.createdAt > b.createdAt ? 1 : 0,
  );
  return chatForBackup({ ...(baseline as Chat), ...local, messages });
}
