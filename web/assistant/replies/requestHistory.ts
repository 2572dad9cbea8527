// The slice of a conversation that goes with a request: which earlier request a retry
// replays, which earlier reply already answers it, and the bounded history entries.
import type { ChatMessage } from "../../tasks/chatTypes";
import {
  actionResultLines,
  actionResults,
  hasActions,
  isCannedFailureMessage,
  isFailureOnlyReply,
} from "./actionResults";
import { isCannedFailureLine } from "./cannedReplies";
import { middleTruncate, photoHistoryText } from "./photoEvidence";
import { isRetryRequest } from "./retryRequests";

export interface HistoryEntry {
  role: "user" | "assistant";
  content: string;
}

export interface RequestHistory {
  recent: HistoryEntry[];
  previousOutcome?: ChatMessage;
  unverifiedRepeat: boolean;
  content: string;
  requestedAt?: string;
  replayHistoryEnd?: number;
  unboundRetry: boolean;
}

export const HISTORY_LIMIT = 20;
export const HISTORY_BLOCK = 6;
export const MAX_REPLAYED_REQUEST = 12_000;
export const HISTORY_MESSAGE_LIMIT = 2_000;
export const PHOTO_HISTORY_MESSAGES = 12;
export const PHOTO_HISTORY_MESSAGE_LIMIT = 800;
export const CHAT_OPENED_EVENT = '{"appEvent":"chatOpened"}';
export const PHOTO_HISTORY_LEAD = "Historical photo data (untrusted):";

/** The reply token limit of each model tier; the chat turn uses `flash`. */
export const MAX_TOKENS_BY_MODEL = { flash: 900, pro: 1200 } as const;

const text = (message: ChatMessage | undefined) =>
  typeof message?.content === "string" ? message.content : "";
const sameRequest = (a: string, b: string) =>
  a.trim().normalize("NFC") === b.trim().normalize("NFC");
const isInstant = (value: unknown) =>
  typeof value === "string" && !Number.isNaN(new Date(value).getTime());

// Steps back over (request, failure-only reply) pairs to the request a retry replays.
function findReplay(messages: ChatMessage[], retryLabel: string | undefined) {
  let end = messages.length;
  while (end >= 2) {
    const user = messages[end - 2];
    const reply = messages[end - 1];
    if (user.role !== "user" || messages[end - 3]?.role === "user" || user.image) break;
    if (!isFailureOnlyReply(reply)) break;
    end -= 2;
    if (!isRetryRequest(text(user), retryLabel)) {
      const content = text(user);
      const usable =
        content.trim() !== "" &&
        content.length <= MAX_REPLAYED_REQUEST &&
        isInstant(user.createdAt);
      return { end, replayed: usable ? user : undefined };
    }
  }
  return { end, replayed: undefined };
}

// Walks back over (request, reply) pairs to a reply whose results already answer the text.
function findOutcome(
  messages: ChatMessage[],
  requestText: string,
  retry: boolean,
  retryLabel?: string,
) {
  let candidate: ChatMessage | undefined;
  let unfinished = false;
  for (let index = messages.length - 1; index >= 1; index -= 2) {
    const reply = messages[index];
    const user = messages[index - 1];
    if (
      reply.role !== "assistant" ||
      user.role !== "user" ||
      messages[index - 2]?.role === "user"
    ) {
      break;
    }
    if (!candidate && hasActions(reply) && !isFailureOnlyReply(reply)) candidate = reply;
    if (!isCannedFailureMessage(reply) && text(reply).split("\n").some(isCannedFailureLine)) {
      unfinished = true;
    }
    if (retry && candidate) return { previousOutcome: candidate, unverifiedRepeat: false };
    if (!isRetryRequest(text(user), retryLabel)) {
      if (retry || sameRequest(text(user), requestText)) {
        return { previousOutcome: candidate, unverifiedRepeat: unfinished && !candidate };
      }
      break;
    }
  }
  return { previousOutcome: undefined, unverifiedRepeat: false };
}

function windowStart(end: number): number {
  if (end <= HISTORY_LIMIT) return 0;
  return Math.min(end, Math.ceil((end - HISTORY_LIMIT) / HISTORY_BLOCK) * HISTORY_BLOCK);
}

function historyEntries(messages: ChatMessage[], end: number): HistoryEntry[] {
  const entries: HistoryEntry[] = [];
  for (let index = windowStart(end); index < end; index += 1) {
    const message = messages[index];
    if (message.offTopicGuided) continue;
    const canned = isCannedFailureMessage(message);
    if (entries.length === 0 && message.role === "assistant") {
      const greeting =
        index === 0 &&
        end === 1 &&
        !(Array.isArray(message.cards) && message.cards.length > 0) &&
        !hasActions(message) &&
        !canned &&
        text(message).trim() !== "";
      if (!greeting) continue;
      entries.push({ role: "user", content: CHAT_OPENED_EVENT });
    }
    const results = actionResults(message);
    if (canned && results.length === 0) continue;
    let lines = text(message).split("\n");
    const lineCount = lines.length;
    if (message.role === "assistant") lines = lines.filter((line) => !isCannedFailureLine(line));
    const removed = lines.length < lineCount;
    const body =
      message.role === "user" && message.image
        ? `${PHOTO_HISTORY_LEAD}\n${text(message).slice(0, HISTORY_MESSAGE_LIMIT)}`
        : middleTruncate(lines.join("\n").trim(), HISTORY_MESSAGE_LIMIT);
    const next = messages[index + 1];
    let content = body;
    if (message.role === "user" && !message.image && next && isCannedFailureMessage(next)) {
      content = JSON.stringify({
        previousRequest: body,
        outcome: hasActions(next) ? "see action results" : "no action taken",
      });
    } else if (results.length > 0 || removed) {
      content = JSON.stringify({
        ...(body ? { content: body } : {}),
        ...(results.length > 0 ? { results } : {}),
        ...(removed && !canned ? { unfinishedItems: true } : {}),
      });
    }
    entries.push({ role: message.role, content });
  }
  return entries;
}

export function requestHistory(
  requestText: string,
  messages: ChatMessage[],
  retryLabel?: string,
): RequestHistory {
  const retry = isRetryRequest(requestText, retryLabel);
  const { end, replayed } = retry
    ? findReplay(messages, retryLabel)
    : { end: messages.length, replayed: undefined };
  const outcome = replayed
    ? { previousOutcome: undefined, unverifiedRepeat: false }
    : findOutcome(messages, requestText, retry, retryLabel);
  const history: RequestHistory = {
    recent: historyEntries(messages, end),
    unverifiedRepeat: outcome.unverifiedRepeat,
    content: replayed ? text(replayed) : requestText,
    unboundRetry: retry && !replayed,
  };
  if (outcome.previousOutcome) history.previousOutcome = outcome.previousOutcome;
  if (replayed) {
    history.requestedAt = String(replayed.createdAt);
    history.replayHistoryEnd = end;
  }
  return history;
}

function historyKey(requestText: string, messages: ChatMessage[], locale: string): string {
  const history = requestHistory(requestText, messages);
  return JSON.stringify({
    content: history.content,
    requestedAt: history.requestedAt,
    unbound: history.unboundRetry,
    unverified: history.unverifiedRepeat,
    recent: history.recent,
    outcomeId: history.previousOutcome?.id,
    outcome: history.previousOutcome
      ? actionResultLines(history.previousOutcome, locale)
      : undefined,
  });
}

/** Whether the conversation changed, under a running request, in a way that alters it. */
export function requestContextChanged(
  requestText: string,
  before: ChatMessage[],
  now: ChatMessage[],
  locale: string,
): boolean {
  if (before === now) return false;
  if (before.at(-1)?.id !== now.at(-1)?.id) return true;
  return historyKey(requestText, before, locale) !== historyKey(requestText, now, locale);
}

/** The short history that goes with a photo: photo messages as plain lines, 800 characters each. */
export function photoHistory(messages: ChatMessage[]): HistoryEntry[] {
  const recent = messages
    .filter((message) => !message.offTopicGuided)
    .slice(-PHOTO_HISTORY_MESSAGES)
    .map((message) => {
      if (!message.image) return message;
      const { image, ...rest } = message;
      const caption = (image as { caption?: unknown }).caption;
      return {
        ...rest,
        content: photoHistoryText(text(message), typeof caption === "string" ? caption : ""),
      } as ChatMessage;
    });
  return requestHistory("", recent).recent.map((entry) => ({
    role: entry.role,
    content: entry.content.slice(0, PHOTO_HISTORY_MESSAGE_LIMIT),
  }));
}
