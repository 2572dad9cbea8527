// The results of the actions behind an assistant message (the phone app's action cards and
// this app's reviewed proposals), how they are told back, and what a stored assistant
// message shows.
import type { ChatMessage } from "../../tasks/chatTypes";
import {
  cannedLocale,
  confirmBelowText,
  isCannedFailureLine,
  isCannedFailureReply,
  isLegacyFailureReply,
  unprocessedCountText,
  type TextLookup,
} from "./cannedReplies";
import { CANNED_REPLIES, CONTINUE_ON_PHONE } from "./cannedReplyTexts";
import { claimsActionDone, isCanonicalFailureReply } from "../heuristics/claimDetector";

export type ActionOp =
  "create" | "update" | "complete" | "delete" | "reopen" | "assign" | "operation";
export type ActionStatus =
  | "done"
  | "proposed"
  | "conflict"
  | "clarification"
  | "undone"
  | "dismissed"
  | "failed"
  | "notFound"
  | "empty"
  | "unverified";

export interface ActionResult {
  op: ActionOp;
  status: ActionStatus;
  title?: string;
  taskId?: string;
}

type Fields = Record<string, unknown>;

const OPS: Readonly<Record<string, ActionOp>> = {
  add: "create",
  create: "create",
  edit: "update",
  update: "update",
  complete: "complete",
  delete: "delete",
  reopen: "reopen",
  assign: "assign",
};
const STATUSES = new Set<string>([
  "done",
  "proposed",
  "conflict",
  "clarification",
  "undone",
  "dismissed",
  "failed",
  "notFound",
  "empty",
]);
const CARD_KINDS = new Set([
  "actionableNextStep",
  "taskSummary",
  "moodSupport",
  "followupPrompt",
  "taskActions",
]);
const MAX_RESULTS = 10;

const fields = (value: unknown): Fields =>
  typeof value === "object" && value !== null && !Array.isArray(value) ? (value as Fields) : {};
const list = (value: unknown): unknown[] => (Array.isArray(value) ? value : []);

function actionCards(message: ChatMessage): Fields[] {
  return list(message.cards)
    .map(fields)
    .filter((card) => card.kind === "taskActions");
}

const cardItems = (card: Fields) => list(card.items).map(fields);

export function hasActions(message: ChatMessage): boolean {
  return list(message.taskActions).length > 0 || actionCards(message).length > 0;
}

export function isCannedFailureMessage(message: ChatMessage): boolean {
  return (
    message.role === "assistant" &&
    typeof message.content === "string" &&
    isCannedFailureReply(message.content)
  );
}

/** An assistant reply that did nothing but fail, so that a retry may replay its request. */
export function isFailureOnlyReply(message: ChatMessage): boolean {
  if (message.role !== "assistant" || message.offTopicGuided === true) return false;
  if (list(message.taskActions).length > 0) return false;
  const cards = actionCards(message);
  const allNotFound =
    cards.length > 0 &&
    cards.every((card) => {
      const items = cardItems(card);
      return items.length > 0 && items.every((item) => item.status === "notFound");
    });
  if (!isCannedFailureReply(String(message.content ?? "")) && !allNotFound) return false;
  if (message.cards !== undefined && !Array.isArray(message.cards)) return false;
  if (list(message.cards).some((card) => !CARD_KINDS.has(String(fields(card).kind)))) return false;
  return cards.every((card) => {
    const items = cardItems(card);
    return (
      items.length > 0 &&
      items.every(
        (item) =>
          (item.status === "failed" ||
            item.status === "notFound" ||
            (item.status === "empty" &&
              item.op === "create" &&
              item.retryEmptyExtraction === true)) &&
          !item.draft &&
          !item.duplicate &&
          !item.failureReason,
      )
    );
  });
}

function result(op: unknown, status: unknown, title: unknown, taskId: unknown): ActionResult {
  const entry: ActionResult = {
    op: (typeof op === "string" && Object.hasOwn(OPS, op) && OPS[op]) || "operation",
    status:
      typeof status === "string" && STATUSES.has(status) ? (status as ActionStatus) : "unverified",
  };
  const trimmed = typeof title === "string" ? [...title.trim()].slice(0, 120).join("") : "";
  if (trimmed) entry.title = trimmed;
  if (typeof taskId === "string" && taskId.length <= 128) entry.taskId = taskId;
  return entry;
}

/** At most ten results: the action cards' items, then the reviewed proposals. */
export function actionResults(message: ChatMessage): ActionResult[] {
  const fromCards = actionCards(message).flatMap((card) =>
    cardItems(card).map((item) => result(item.op, item.status, item.title, item.taskId)),
  );
  const fromProposals = list(message.taskActions)
    .map(fields)
    .map((proposal) => {
      const taskTitle = fields(proposal.task).title;
      const title = typeof taskTitle === "string" && taskTitle.trim() ? taskTitle : proposal.title;
      return result(proposal.type, proposal.reviewStatus, title, proposal.taskId);
    });
  return [...fromCards, ...fromProposals].slice(0, MAX_RESULTS);
}

function phoneNote(message: ChatMessage, locale: string): string {
  const needsPhone = actionCards(message)
    .flatMap(cardItems)
    .some((item) => {
      if (
        item.status === "proposed" ||
        item.status === "clarification" ||
        item.status === "conflict"
      ) {
        return true;
      }
      if (OPS[String(item.op)] !== "create" || item.expense || item.extra || item.mood)
        return false;
      const emptyRetry =
        item.status === "empty" && item.retryEmptyExtraction === true && item.request;
      const failed = item.status === "failed" && (item.request || (item.draft && !item.memo));
      return Boolean(emptyRetry || failed);
    });
  return needsPhone ? CONTINUE_ON_PHONE[cannedLocale(locale)] : "";
}

const DONE_OPS = new Set<ActionOp>(["create", "update", "complete", "delete", "reopen"]);

function statusText(entry: ActionResult, locale: string, lookup: TextLookup | undefined): string {
  const key =
    entry.status === "done"
      ? DONE_OPS.has(entry.op)
        ? `dorvoAssistant.status.done.${entry.op}`
        : "common.done"
      : entry.status === "clarification"
        ? "dorvoAssistant.status.proposed"
        : `dorvoAssistant.status.${entry.status}`;
  return lookup?.(locale, key, entry.status) || entry.status;
}

const joinLines = (lines: string[]) => lines.filter(Boolean).join("\n");

/** The message's results told back, one per line; empty when there is nothing sure to tell. */
export function actionResultLines(
  message: ChatMessage,
  locale: string,
  lookup?: TextLookup,
): string {
  const results = actionResults(message);
  const note = phoneNote(message, locale);
  const content = String(message.content ?? "");
  if (results.some((entry) => entry.status === "clarification") && !isCannedFailureReply(content)) {
    return joinLines([content, note]);
  }
  if (results.length === 0 || results.some((entry) => entry.status === "unverified")) return "";
  return joinLines([
    ...results.map((entry) => {
      const text = statusText(entry, locale, lookup);
      return entry.title ? `${text} · ${entry.title}` : text;
    }),
    unprocessedCountText(message.unproposedCount, locale, lookup),
    note,
  ]);
}

/** The text an assistant reply should show, with failure and claim texts replaced. */
export function normalizeAssistantReply(
  content: string,
  locale: string,
  hasProposals = false,
  lookup?: TextLookup,
): string {
  const replace =
    isCanonicalFailureReply(content) ||
    isLegacyFailureReply(content) ||
    (hasProposals && claimsActionDone(content));
  if (!replace) return content;
  if (hasProposals) return confirmBelowText(locale, lookup);
  const fallback = CANNED_REPLIES[cannedLocale(locale)][0];
  if (lookup?.(locale, "trialFeedback.dorvoUnprocessed", "")) {
    return lookup(locale, "trialFeedback.dorvoNotDone", fallback) || fallback;
  }
  return fallback;
}

export function assistantDisplayText(
  message: ChatMessage,
  locale: string,
  lookup?: TextLookup,
): string {
  const results = actionResults(message);
  const content = String(message.content ?? "");
  const lines = content.split("\n");
  const hasFailureLine = lines.some(isCannedFailureLine);
  const settled = results.some((entry) => ["done", "dismissed", "undone"].includes(entry.status));
  if (results.length > 0 && (actionCards(message).length > 0 || hasFailureLine || settled)) {
    const resultLines = actionResultLines(message, locale, lookup);
    if (resultLines) {
      const remaining = lines
        .filter((line) => !isCannedFailureLine(line))
        .join("\n")
        .trim();
      return lines.length > 1 && hasFailureLine && remaining
        ? `${remaining}\n${resultLines}`
        : resultLines;
    }
  }
  const proposed = results.some((entry) => entry.status === "proposed");
  return normalizeAssistantReply(content, locale, proposed, lookup);
}
