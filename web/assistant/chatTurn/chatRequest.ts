// The parts of a chat turn's request besides the fixed prompt: the context message (time,
// memory, the user's tasks within a budget) and the conversation cut to its size limit.
import type { ChatMessage } from "../../tasks/chatTypes";
import type { HistoryEntry } from "../replies/requestHistory";
import { SHORT_ANSWER_HINT } from "./chatPrompt";

/** About what the prompt may hold besides the conversation. */
export const PROMPT_BUDGET = 23_500;
export const MIN_TASK_CONTEXT = 1_500;
export const MAX_TASK_CONTEXT = 12_000;
export const MAX_CONVERSATION = 40_000;
const SHORT_ANSWER = 80;
const PRIOR_TURN_LIMIT = 1_000;
export const TASK_CONTEXT_LEAD = "Existing tasks: ";

export interface ContextParts {
  /** Whether the message is a short answer right after the assistant spoke. */
  shortAnswer: boolean;
  /** The current local time label. */
  now: string;
  /** The label of the replayed request's original time, for a retry. */
  replayedAt?: string;
  /** The long-term memory section, empty without memory. */
  memory: string;
}

/** The context message up to its task list, one item a line, empty items left out. */
export function contextLead(parts: ContextParts): string {
  let time = `Current local time: ${parts.now}.`;
  if (parts.replayedAt) {
    time += ` Interpret relative dates in the retried request from its original local time: ${parts.replayedAt}.`;
  }
  return [parts.shortAnswer ? SHORT_ANSWER_HINT : "", time, parts.memory, TASK_CONTEXT_LEAD]
    .filter(Boolean)
    .join("\n");
}

/** Whether the message is short enough to be an answer to what the assistant just said. */
export function isShortAnswer(content: string, recent: readonly HistoryEntry[]): boolean {
  return content.trim().length <= SHORT_ANSWER && recent.at(-1)?.role === "assistant";
}

/** What is left of the prompt budget for the task list, within its bounds. */
export function taskContextBudget(system: string, lead: string): number {
  const left = PROMPT_BUDGET - system.length - lead.length;
  return Math.min(MAX_TASK_CONTEXT, Math.max(MIN_TASK_CONTEXT, left));
}

/** The latest on-topic user message (a photo's caption), cut to 1,000 characters. */
export function priorTurnText(history: readonly ChatMessage[]): string {
  const message = history.findLast((entry) => entry.role === "user" && !entry.offTopicGuided);
  if (!message) return "";
  const image = message.image as { caption?: unknown } | undefined;
  const text = image ? image.caption : message.content;
  return typeof text === "string" ? text.slice(0, PRIOR_TURN_LIMIT) : "";
}

const totalLength = (entries: readonly HistoryEntry[]) =>
  entries.reduce((sum, entry) => sum + entry.content.length, 0);

/**
 * The conversation within 40,000 characters: the oldest entries go four at a time (two when
 * four or fewer remain), and the conversation never starts with the assistant.
 */
export function trimConversation(entries: readonly HistoryEntry[]): HistoryEntry[] {
  let kept = [...entries];
  while (totalLength(kept) > MAX_CONVERSATION) {
    kept = kept.slice(kept.length > 4 ? 4 : 2);
    while (kept[0]?.role === "assistant") kept = kept.slice(1);
  }
  return kept;
}
