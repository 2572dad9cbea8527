// The text each stored message shows in the conversation.
import { cloudText } from "../../cloud/cloudText";
import { translate } from "../../shell/localisation";
import type { ChatMessage } from "../../tasks/chatTypes";
import { assistantDisplayText } from "../replies/actionResults";
import { messageThumbnail } from "../replies/thumbnails";

/** The photo placeholder: stands for a photo sent without text, or one without a thumbnail. */
export function photoPlaceholder(locale: string): string {
  return cloudText(locale, "messageImage");
}

/** A user message's text: a photo message shows its caption, never the stored evidence. */
export function userMessageText(message: ChatMessage, locale: string): string {
  const image = message.image;
  if (typeof image !== "object" || image === null) return message.content;
  const caption = (image as { caption?: unknown }).caption;
  if (typeof caption === "string" && caption !== "") return caption;
  return messageThumbnail(message) ? "" : photoPlaceholder(locale);
}

export function assistantMessageText(message: ChatMessage, locale: string): string {
  const text = assistantDisplayText(message, locale, translate);
  const blocked = cloudText(locale, "actionBlocked");
  return message.blockedByPermission === true && !text.includes(blocked)
    ? `${text}\n${blocked}`
    : text;
}
