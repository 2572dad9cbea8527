// What of a chat reply may be offered for review: the tool actions it names, and the task
// actions that are allowed, well-formed and aimed at tasks the model was shown. Each action is
// rebuilt field by field; nothing here changes the workspace.
import { DesktopCloudError } from "../../cloud/cloudError";
import { isDayKey } from "../../tasks/dates";
import { occursOnDay } from "../../tasks/occurrences/version";
import { isRecurring } from "../../tasks/recurring";
import type { Task } from "../../tasks/taskTypes";
import { validateTask } from "../../tasks/validateTask";
import type { AssistantPermissions } from "../../tasks/workspaceTypes";
import { aiEditPatch, importAiTasks } from "../extraction/importAiTasks";
import {
  REVIEW_ACTION_TYPES,
  type ReplyTaskAction,
  type ReviewActionType,
} from "../review/proposals";
import { TOOL_ACTION_TYPES, type ToolAction, type ToolActionType } from "../toolActions";

export const MAX_PROPOSALS = 10;

type Fields = Record<string, unknown>;

const isObject = (value: unknown): value is Fields =>
  typeof value === "object" && value !== null && !Array.isArray(value);
const isToolType = (type: unknown): type is ToolActionType =>
  (TOOL_ACTION_TYPES as readonly unknown[]).includes(type);
const isReviewType = (type: unknown): type is ReviewActionType =>
  (REVIEW_ACTION_TYPES as readonly unknown[]).includes(type);
const listOf = (value: unknown): unknown[] => (Array.isArray(value) ? value : []);

export interface ReplyProposals {
  toolActions: ToolAction[];
  /** The entries of `actions` that are not tool actions, unchecked. */
  candidates: unknown[];
}

/** The reply's tool actions (from `toolActions`, then `actions`) and its task-action entries. */
export function replyProposals(reply: Fields): ReplyProposals {
  const toolActions: ToolAction[] = [];
  for (const entry of [...listOf(reply.toolActions), ...listOf(reply.actions)]) {
    if (toolActions.length >= MAX_PROPOSALS) break;
    if (!isObject(entry) || !isToolType(entry.type)) continue;
    const { type, ...rest } = entry;
    toolActions.push({ type, payload: isObject(entry.payload) ? entry.payload : rest });
  }
  const candidates = listOf(reply.actions).filter(
    (entry) => !(isObject(entry) && isToolType(entry.type)),
  );
  return { toolActions, candidates };
}

export interface ProposalRules {
  /** The tasks the model was shown that are still the user's own, by id. */
  listed: ReadonlyMap<string, Task>;
  /** Every permission reading of the turn; each must allow an action's type. */
  permissions: readonly AssistantPermissions[];
  /** The day a completion of a recurring task means when the model names none. */
  requestDay: string;
}

export interface CheckedProposals {
  accepted: ReplyTaskAction[];
  blockedByPermission: boolean;
}

const formatError = () => new DesktopCloudError("format");

// The action to offer for one request, or undefined to leave it out; throws when it is malformed.
function checkedAction(
  type: ReviewActionType,
  request: Fields,
  rules: ProposalRules,
): ReplyTaskAction | undefined {
  if (type === "add") {
    importAiTasks([request.task]);
    return { type, task: request.task };
  }
  const taskId = request.taskId as string;
  const target = rules.listed.get(taskId)!;
  const task = isObject(request.task) ? request.task : {};
  if (isRecurring(target)) {
    if (type !== "complete") return undefined;
    const day = request.occurrenceDay ?? rules.requestDay;
    if (typeof day !== "string" || day.length !== 10 || !isDayKey(day)) throw formatError();
    if (!occursOnDay(target, day)) return undefined;
    return { type, taskId, task, occurrenceDay: day };
  }
  if (type === "edit") {
    const patch = aiEditPatch(task);
    if (Object.keys(patch).length === 0) return undefined;
    validateTask({ ...target, ...patch });
  }
  return { type, taskId, task };
}

/**
 * The requests that may be offered, in order and at most ten. A request that fails its checks
 * fails the whole turn with `format` when it is the only one, and is left out otherwise.
 */
export function checkProposals(
  requests: readonly unknown[],
  rules: ProposalRules,
): CheckedProposals {
  const accepted: ReplyTaskAction[] = [];
  let blockedByPermission = false;
  for (const entry of requests) {
    const request = isObject(entry) ? entry : {};
    const type = request.type;
    if (!isReviewType(type)) continue;
    if (type !== "add" && !(typeof request.taskId === "string" && rules.listed.has(request.taskId)))
      continue;
    if (rules.permissions.some((permissions) => !permissions[type])) {
      blockedByPermission = true;
      continue;
    }
    if (accepted.length >= MAX_PROPOSALS) continue;
    let action: ReplyTaskAction | undefined;
    try {
      action = checkedAction(type, request, rules);
    } catch {
      if (requests.length === 1) throw formatError();
      continue;
    }
    if (action) accepted.push(action);
  }
  return { accepted, blockedByPermission };
}
