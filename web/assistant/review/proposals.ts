// Task changes the assistant proposes: how a reply's actions become stored proposals, which
// message's proposals wait for the user, and how their review status is written back.
import { DesktopCloudError } from "../../cloud/cloudError";
import { canonicalEqual } from "../../cloud/documents/documentEquality";
import { dayKey } from "../../tasks/dates";
import { isRecurring } from "../../tasks/recurring";
import type { Task } from "../../tasks/taskTypes";
import { validateTask } from "../../tasks/validateTask";
import type { Account } from "../../tasks/workspaceTypes";
import type { Chat, ChatMessage } from "../../tasks/chatTypes";
import { importAiTasks } from "../extraction/importAiTasks";

export const REVIEW_ACTION_TYPES = ["add", "edit", "complete", "delete"] as const;
export type ReviewActionType = (typeof REVIEW_ACTION_TYPES)[number];
export type ReviewStatus = "proposed" | "done" | "dismissed" | "undone";
const REVIEW_STATUSES: readonly string[] = ["proposed", "done", "dismissed", "undone"];

export interface ProposedTaskAction {
  type: ReviewActionType;
  id: string;
  taskId: string;
  /** For `add` the whole proposed task; for `edit` the patch as the model sent it. */
  task?: unknown;
  title?: string;
  occurrenceDay?: string;
  reviewStatus: ReviewStatus;
  [member: string]: unknown;
}

/** A reply's task action before it is staged. */
export interface ReplyTaskAction {
  type: ReviewActionType;
  taskId?: string;
  task?: unknown;
  occurrenceDay?: string;
  [member: string]: unknown;
}

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

export function isReviewAction(value: unknown): value is ProposedTaskAction {
  return (
    isObject(value) &&
    typeof value.id === "string" &&
    value.id.length >= 1 &&
    value.id.length <= 128 &&
    (REVIEW_ACTION_TYPES as readonly unknown[]).includes(value.type) &&
    REVIEW_STATUSES.includes(value.reviewStatus as string)
  );
}

export function stageTaskActions(
  actions: readonly ReplyTaskAction[],
  tasks: readonly Task[],
  sentAt: Date,
): ProposedTaskAction[] {
  const staged: ProposedTaskAction[] = [];
  for (const action of actions) {
    if (action.type === "add") {
      const [task] = importAiTasks([action.task]);
      staged.push({
        ...action,
        id: task.id,
        taskId: task.id,
        task,
        title: task.title,
        reviewStatus: "proposed",
      });
      continue;
    }
    const target = tasks.find((task) => task.id === action.taskId);
    const entry: ProposedTaskAction = {
      ...action,
      id: crypto.randomUUID(),
      taskId: action.taskId ?? "",
      reviewStatus: "proposed",
    };
    delete entry.title;
    if (target) entry.title = target.title;
    if (action.type === "complete" && target && isRecurring(target)) {
      entry.occurrenceDay = action.occurrenceDay ?? dayKey(sentAt);
    }
    staged.push(entry);
  }
  return staged;
}

export interface PendingProposal {
  message: ChatMessage;
  items: ProposedTaskAction[];
}

/** The newest assistant message that still has proposals waiting. */
export function latestProposal(chat: Chat | undefined): PendingProposal | undefined {
  if (!chat) return undefined;
  for (let index = chat.messages.length - 1; index >= 0; index -= 1) {
    const message = chat.messages[index];
    if (message.role !== "assistant" || !Array.isArray(message.taskActions)) continue;
    const items = message.taskActions.filter(
      (entry): entry is ProposedTaskAction =>
        isReviewAction(entry) && entry.reviewStatus === "proposed",
    );
    if (items.length) return { message, items };
  }
  return undefined;
}

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

/** The task an `add` proposal shows on the review card, or undefined when it is unusable. */
export function editableAddProposal(proposal: ProposedTaskAction): Task | undefined {
  const task = proposal.task;
  if (!isObject(task) || task.id !== proposal.id || !UUID.test(proposal.id)) return undefined;
  try {
    const valid = validateTask(task);
    const [imported] = importAiTasks([valid]);
    if (!imported) return undefined;
    return { ...imported, id: proposal.id, createdAt: valid.createdAt, updatedAt: valid.updatedAt };
  } catch {
    return undefined;
  }
}

/**
 * Writes the review status of the given proposals into their stored message. A proposal that
 * changed since it was shown, or is missing, is a conflict.
 */
export function setReviewStatus(
  account: Account,
  chatId: string,
  messageId: string,
  proposals: readonly ProposedTaskAction[],
  statusOf: (proposal: ProposedTaskAction) => ReviewStatus,
  edited?: ReadonlyMap<string, Task>,
): Account {
  const conflict = () => new DesktopCloudError("conflict");
  const chat = account.chats.find((candidate) => candidate.id === chatId);
  const message = chat?.messages.find((candidate) => candidate.id === messageId);
  if (!chat || !message || !Array.isArray(message.taskActions) || !proposals.length) {
    throw conflict();
  }
  const given = new Map(proposals.map((proposal) => [proposal.id, proposal]));
  if (given.size !== proposals.length) throw conflict();
  const found = new Set<string>();
  const taskActions = message.taskActions.map((entry: unknown) => {
    if (!isReviewAction(entry) || !given.has(entry.id)) return entry;
    const proposal = given.get(entry.id)!;
    // A synchronised copy may hold its members in another order; only a changed value counts.
    if (!canonicalEqual(entry, proposal)) throw conflict();
    found.add(entry.id);
    const task = edited?.get(entry.id);
    const next: ProposedTaskAction = { ...entry, reviewStatus: statusOf(proposal) };
    if (task) {
      next.task = task;
      next.title = task.title;
    }
    return next;
  });
  if (found.size !== given.size) throw conflict();
  const now = new Date().toISOString();
  const messages = chat.messages.map((candidate) =>
    candidate === message ? { ...message, taskActions } : candidate,
  );
  return {
    ...account,
    chats: account.chats.map((candidate) =>
      candidate === chat ? { ...chat, messages, updatedAt: now } : candidate,
    ),
  };
}
