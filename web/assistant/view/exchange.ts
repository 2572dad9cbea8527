// One exchange with the assistant: which chat it goes to, the messages it builds, the limits
// of what can be sent, and the single store change that appends it to the conversation.
import { DesktopCloudError } from "../../cloud/cloudError";
import { cloudText } from "../../cloud/cloudText";
import type { Task } from "../../tasks/taskTypes";
import type { Account, AssistantPermissions } from "../../tasks/workspaceTypes";
import type { Chat, ChatMessage } from "../../tasks/chatTypes";
import type { ChatTurnResult } from "../chatTurn/chatTurnResult";
import {
  stageTaskActions,
  type ProposedTaskAction,
  type ReplyTaskAction,
} from "../review/proposals";
import { photoHistory, requestContextChanged } from "../replies/requestHistory";

export const NEW_CHAT_ID = "dor-vo";
export const TITLE_LENGTH = 60;
export const DRAFT_LIMIT = 12_000;
export const PHOTO_DRAFT_LIMIT = 1_000;
export const PHOTO_LIMIT_BYTES = 8_388_608;
export const PHOTO_TYPES = ["image/jpeg", "image/png", "image/webp"] as const;

/** The chat updated last; among equal times the one stored first. */
export function currentChat(chats: readonly Chat[]): Chat | undefined {
  let best: Chat | undefined;
  let bestTime = -Infinity;
  for (const chat of chats) {
    const time = Date.parse(chat.updatedAt);
    const at = Number.isNaN(time) ? -Infinity : time;
    if (best === undefined || at > bestTime) {
      best = chat;
      bestTime = at;
    }
  }
  return best;
}

export function currentChatId(chats: readonly Chat[]): string {
  return currentChat(chats)?.id ?? NEW_CHAT_ID;
}

export function draftLimit(hasPhoto: boolean): number {
  return hasPhoto ? PHOTO_DRAFT_LIMIT : DRAFT_LIMIT;
}

/** Throws `invalid` for a photo the assistant does not take, or a caption that is too long. */
export function checkPhoto(file: { size: number; type: string }, draft: string): void {
  if (
    file.size < 1 ||
    file.size > PHOTO_LIMIT_BYTES ||
    !(PHOTO_TYPES as readonly string[]).includes(file.type) ||
    draft.trim().length > PHOTO_DRAFT_LIMIT
  ) {
    throw new DesktopCloudError("invalid");
  }
}

/** The stored content of a photo message: the caption line and the evidence line. */
export function photoContent(caption: string, evidence: string): string {
  return caption ? `Caption: ${caption}\nImage evidence: ${evidence}` : evidence;
}

export function userMessage(content: string, now: Date): ChatMessage {
  return { id: crypto.randomUUID(), role: "user", content, createdAt: now.toISOString() };
}

/**
 * The reply's task actions staged one by one: an action that cannot be staged is left out and
 * counted, so that one bad proposal does not cost the others.
 */
function stageEach(
  actions: readonly ReplyTaskAction[],
  tasks: readonly Task[],
  sentAt: Date,
): { staged: ProposedTaskAction[]; dropped: number } {
  const staged: ProposedTaskAction[] = [];
  let dropped = 0;
  for (const action of actions) {
    try {
      staged.push(...stageTaskActions([action], tasks, sentAt));
    } catch {
      dropped += 1;
    }
  }
  return { staged, dropped };
}

export function assistantMessage(
  reply: ChatTurnResult,
  tasks: readonly Task[],
  sentAt: Date,
  permissions: AssistantPermissions,
  locale: string,
  now: Date = new Date(),
): ChatMessage {
  const { staged, dropped } = stageEach(reply.actions ?? [], tasks, sentAt);
  const blocked =
    reply.blockedByPermission === true || staged.some((action) => !permissions[action.type]);
  const message: ChatMessage = {
    id: crypto.randomUUID(),
    role: "assistant",
    content: blocked ? `${reply.content}\n${cloudText(locale, "actionBlocked")}` : reply.content,
    createdAt: now.toISOString(),
    taskActions: staged,
  };
  const unproposed = (reply.unproposedCount ?? 0) + dropped;
  if (unproposed >= 1) message.unproposedCount = unproposed;
  if (reply.blockedByPermission) message.blockedByPermission = true;
  return message;
}

/** What was captured when the user sent: the chat, its history and the request. */
export interface SentRequest {
  chatId: string;
  /** Whether the chat existed when the user sent. */
  existed: boolean;
  history: ChatMessage[];
  text: string;
  /** Whether a photo went with the request. */
  photo: boolean;
  /** The text a new chat is titled after: the request, or the photo placeholder. */
  titleText: string;
}

/**
 * The account with the exchange appended to its chat (or a new chat in front). Throws
 * `consent` when the AI consent was withdrawn, and `conflict` when the chat changed under the
 * request or vanished.
 */
export function commitExchange(
  account: Account,
  sent: SentRequest,
  user: ChatMessage,
  reply: ChatMessage,
  locale: string,
): Account {
  if (account.aiConsent !== true) throw new DesktopCloudError("consent");
  const chat = account.chats.find((candidate) => candidate.id === sent.chatId);
  if (sent.existed && !chat) throw new DesktopCloudError("conflict");
  if (
    chat &&
    (requestContextChanged(sent.text, sent.history, chat.messages, locale) ||
      (sent.photo &&
        JSON.stringify(photoHistory(sent.history)) !== JSON.stringify(photoHistory(chat.messages))))
  ) {
    throw new DesktopCloudError("conflict");
  }
  const updatedAt = reply.createdAt;
  if (!chat) {
    const title = Array.from(sent.titleText).slice(0, TITLE_LENGTH).join("");
    const created: Chat = { id: sent.chatId, title, messages: [user, reply], updatedAt };
    return { ...account, chats: [created, ...account.chats] };
  }
  const next: Chat = { ...chat, messages: [...chat.messages, user, reply], updatedAt };
  return {
    ...account,
    chats: account.chats.map((candidate) => (candidate === chat ? next : candidate)),
  };
}

/**
 * The draft after a send failed: the request's text comes back in front of whatever the user
 * has typed since, so nothing is lost.
 */
export function draftAfterFailure(draft: string, text: string): string {
  if (!text) return draft;
  return draft ? `${text}\n${draft}` : text;
}
