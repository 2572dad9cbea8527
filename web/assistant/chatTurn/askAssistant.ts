// One message of the user in the assistant's chat. Answers that need no model come back at
// once; otherwise the persona, the reply contract, the time, the memory and the user's tasks
// go to the chat model with the recent conversation, and what the reply proposes is kept only
// when it is allowed, well-formed and not contradicted by the local reading of a short yes.
import { deepseekRaw, startCall, TEXT_LIMIT } from "../requests/aiCalls";
import { localTimeLabel } from "../../cloud/cloudHelpers";
import type { AiHost } from "../../cloud/cloudClientTypes";
import { DesktopCloudError } from "../../cloud/cloudError";
import { longTermMemoryPrompt } from "../../cloud/documents/longTermMemory";
import { dayKey } from "../../tasks/dates";
import { isPersonalTask } from "../../tasks/todayQueries";
import type { Task } from "../../tasks/taskTypes";
import type { Workspace } from "../../tasks/workspaceTypes";
import type { ChatMessage } from "../../tasks/chatTypes";
import { buildTaskContext } from "../context/taskContext";
import { resolveConfirmReply, resolveRemindMe } from "../followUps/followUps";
import { claimsActionDone } from "../heuristics/claimDetector";
import {
  classifyReply,
  declineFollowUpRequest,
  isWhyQuestion,
} from "../heuristics/replyClassifier";
import { actionResultLines, normalizeAssistantReply } from "../replies/actionResults";
import {
  confirmBelowText,
  isCannedFailureReply,
  notUnderstoodText,
  unprocessedCountText,
  type TextLookup,
} from "../replies/cannedReplies";
import { requestHistory } from "../replies/requestHistory";
import { chatSystemPrompt } from "./chatPrompt";
import {
  contextLead,
  isShortAnswer,
  priorTurnText,
  taskContextBudget,
  trimConversation,
} from "./chatRequest";
import type { ChatTurnResult } from "./chatTurnResult";
import { checkProposals, replyProposals } from "./proposalFilter";

export type { ChatTurnResult } from "./chatTurnResult";

/** What a chat turn uses of the cloud client. */
export interface ChatTurnHost extends AiHost {
  readonly assistantCopyLookup?: TextLookup;
}

export const MAX_CONTENT = 10_000;

const MODEL_OPTIONS = {
  temperature: 0.75,
  maxTokens: 900,
  responseFormat: "json_object",
  dorvoReply: true,
  dorvoModel: "flash",
};

type Fields = Record<string, unknown>;

const isObject = (value: unknown): value is Fields =>
  typeof value === "object" && value !== null && !Array.isArray(value);
const tasksOf = (workspace: Workspace, owner: string): Task[] =>
  workspace.accounts[owner]?.tasks ?? [];

export async function askAssistant(
  cloud: ChatTurnHost,
  text: string,
  history: ChatMessage[],
  locale: string,
  signal?: AbortSignal,
  evidence?: string,
): Promise<ChatTurnResult> {
  const { owner, check } = startCall(cloud, signal);
  if (!text.trim() || text.length > TEXT_LIMIT) throw new DesktopCloudError("invalid");
  const lookup = cloud.assistantCopyLookup;
  const notUnderstood = (): ChatTurnResult => ({
    content: notUnderstoodText(locale, lookup),
    actions: [],
  });
  const plain = (content: string): ChatTurnResult => ({ content, actions: [] });

  // A "no, add X instead" is a new request on its own.
  const followUp = evidence === undefined ? declineFollowUpRequest(text) : undefined;
  const message = followUp ?? text;
  const conversation = followUp === undefined ? history : [];
  const retryWord = lookup?.(locale, "common.retry", "Retry") || "Retry";
  const prepared = requestHistory(evidence === undefined ? message : "", conversation, retryWord);
  if (evidence !== undefined) prepared.content = text;

  if (prepared.previousOutcome) {
    const lines = actionResultLines(prepared.previousOutcome, locale, lookup);
    if (lines) return plain(lines);
  }
  if (prepared.unverifiedRepeat || (prepared.previousOutcome && !prepared.unboundRetry)) {
    return notUnderstood();
  }

  const now = new Date(cloud.now());
  const requestedAt = prepared.requestedAt ? new Date(prepared.requestedAt) : undefined;
  const requestDay = dayKey(requestedAt ?? now);

  const start = cloud.store.getSnapshot().data;
  const startPermissions = start.settings.assistantPermissions;
  const account = start.accounts[owner];
  const system = chatSystemPrompt(locale, startPermissions);
  const lead = contextLead({
    shortAnswer: evidence === undefined && isShortAnswer(prepared.content, prepared.recent),
    now: localTimeLabel(now),
    replayedAt: requestedAt && localTimeLabel(requestedAt),
    memory: longTermMemoryPrompt(account?.cloudPreferences, account?.aiConsent === true),
  });
  const taskContext = buildTaskContext(
    tasksOf(start, owner),
    prepared.content,
    followUp === undefined ? priorTurnText(history) : "",
    requestedAt ?? now,
    locale,
    taskContextBudget(system, lead),
  );

  const messages = [
    { role: "system", content: system },
    ...trimConversation(prepared.recent),
    ...(evidence === undefined ? [] : [{ role: "user", content: evidence }]),
    { role: "system", content: lead + taskContext.json },
    { role: "user", content: prepared.content },
  ];
  check();
  const { parsed: reply } = await deepseekRaw(cloud, { messages, ...MODEL_OPTIONS }, signal);
  if (!isObject(reply) || typeof reply.content !== "string" || !reply.content.trim()) {
    throw new DesktopCloudError("format");
  }
  check();

  const content = reply.content;
  const claim = claimsActionDone(content);
  const { toolActions, candidates } = replyProposals(reply);
  const proposes = candidates.length > 0 || toolActions.length > 0;

  if (evidence === undefined && isWhyQuestion(text) && proposes) {
    return claim ? notUnderstood() : plain(content.slice(0, MAX_CONTENT));
  }

  // A short yes or no is read here first; the model may not act on one that settles nothing.
  const kind = evidence === undefined ? classifyReply(prepared.content) : "other";
  const localHistory = conversation.slice(0, prepared.replayHistoryEnd ?? conversation.length);
  const offer = kind === "confirm" ? resolveConfirmReply(prepared.content, localHistory) : null;
  const reminder = kind === "confirm" && !offer ? resolveRemindMe(localHistory) : undefined;
  const resolved = offer !== null || reminder !== undefined;
  if (kind !== "other" && !resolved && (proposes || claim)) {
    const last = localHistory.at(-1);
    const lines =
      kind === "confirm" && last?.role === "assistant"
        ? actionResultLines(last, locale, lookup)
        : "";
    return lines ? plain(lines) : notUnderstood();
  }

  let requests: unknown[] = candidates;
  if (offer) {
    const task = {
      title: offer.originalSubject,
      ...(offer.deadlineDay ? { deadline: offer.deadlineDay } : {}),
    };
    requests = [{ type: "add", task }];
  } else if (reminder) {
    requests = [
      {
        type: "add",
        task: { title: reminder.title, taskType: "reminder", reminderAt: reminder.at },
      },
    ];
  }

  const current = cloud.store.getSnapshot().data;
  const shown = new Set(taskContext.rows.map((row) => row.id));
  const listed = new Map(
    tasksOf(current, owner)
      .filter((task) => shown.has(task.id) && isPersonalTask(task))
      .map((task) => [task.id, task]),
  );
  const { accepted, blockedByPermission } = checkProposals(requests, {
    listed,
    permissions: [startPermissions, current.settings.assistantPermissions],
    requestDay,
  });

  if (
    prepared.unboundRetry &&
    (requests.length > 0 || toolActions.length > 0 || claim || isCannedFailureReply(content))
  ) {
    return notUnderstood();
  }

  const withTools = (result: ChatTurnResult): ChatTurnResult =>
    toolActions.length > 0 ? { ...result, toolActions } : result;
  const unproposed = requests.length - accepted.length;
  if (unproposed > 0) {
    const lines = [
      accepted.length > 0 ? confirmBelowText(locale, lookup) : "",
      unprocessedCountText(unproposed, locale, lookup),
      accepted.length === 0 && toolActions.length === 0 && !blockedByPermission
        ? notUnderstoodText(locale, lookup)
        : "",
    ];
    return withTools({
      content: lines.filter(Boolean).join("\n"),
      actions: accepted,
      unproposedCount: unproposed,
      ...(blockedByPermission ? { blockedByPermission: true as const } : {}),
    });
  }
  if (accepted.length === 0 && toolActions.length === 0 && claim) return notUnderstood();
  if (resolved && accepted.length > 0) {
    return withTools({ content: confirmBelowText(locale, lookup), actions: accepted });
  }
  const hasProposals = accepted.length > 0 || toolActions.length > 0;
  return withTools({
    content: normalizeAssistantReply(content, locale, hasProposals, lookup).slice(0, MAX_CONTENT),
    actions: accepted,
  });
}
