// What one assistant chat turn answers: the reply text and what it proposes for review.
import type { ReplyTaskAction } from "../review/proposals";
import type { ToolAction } from "../toolActions";

export interface ChatTurnResult {
  /** The text shown to the user, at most 10,000 characters. */
  content: string;
  /** Task changes to review, at most 10. */
  actions: ReplyTaskAction[];
  /** Changes to other records to review, at most 10; present only when not empty. */
  toolActions?: ToolAction[];
  /** How many proposed task changes could not be offered; present only when some. */
  unproposedCount?: number;
  /** Present when a change was left out because the assistant's permissions forbid its type. */
  blockedByPermission?: true;
}
