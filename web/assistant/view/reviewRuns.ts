// What resolving and undoing the assistant's proposals do to the account record, and how the
// pending proposals are grouped and described on the page.
import { DesktopCloudError } from "../../cloud/cloudError";
import { cloudText, type CloudTextKey } from "../../cloud/cloudText";
import { saveTask } from "../../tasks/edits/saveTask";
import { dayLabel } from "../../tasks/row/dateLabels";
import type { Task } from "../../tasks/taskTypes";
import { validateTask } from "../../tasks/validateTask";
import type { Account, AssistantPermissions } from "../../tasks/workspaceTypes";
import { aiEditPatch } from "../extraction/importAiTasks";
import { applyTaskActions } from "../review/applyTaskActions";
import { setReviewStatus, type ProposedTaskAction } from "../review/proposals";
import { reviewWarnings } from "../review/reviewWarnings";
import type { UndoRecord } from "../review/undoTaskActions";

export interface ResolveRequest {
  chatId: string;
  messageId: string;
  proposals: readonly ProposedTaskAction[];
  apply: boolean;
  /** The add card's selected tasks, as the user may have edited them. */
  edited?: readonly Task[];
}

export interface ResolveContext {
  permissions: AssistantPermissions;
  signedIn: boolean;
}

/**
 * The account with the proposals applied or dismissed, and the proposals as stored when done.
 * Throws `consent`, `invalid` or `conflict`; an edited task that does not validate throws its
 * validation error.
 */
export function resolvedAccount(
  account: Account,
  request: ResolveRequest,
  context: ResolveContext,
): { account: Account; done: ProposedTaskAction[] } {
  const { proposals, apply, edited } = request;
  const editedMap = edited
    ? new Map(edited.map((task) => [task.id, validateTask(task)]))
    : undefined;
  if (
    apply &&
    (account.aiConsent !== true ||
      !context.signedIn ||
      proposals.some((proposal) => !context.permissions[proposal.type]))
  ) {
    throw new DesktopCloudError("consent");
  }
  const isDone = (proposal: ProposedTaskAction) =>
    apply && (!editedMap || editedMap.has(proposal.id));
  let next = setReviewStatus(
    account,
    request.chatId,
    request.messageId,
    proposals,
    (proposal) => (isDone(proposal) ? "done" : "dismissed"),
    editedMap,
  );
  if (apply && editedMap) {
    const additions = new Set(
      proposals.filter((proposal) => proposal.type === "add").map((proposal) => proposal.id),
    );
    for (const task of editedMap.values()) {
      if (
        !additions.has(task.id) ||
        account.tasks.some((existing) => existing.id === task.id) ||
        Object.hasOwn(account.deleted, task.id)
      ) {
        throw new DesktopCloudError("conflict");
      }
      next = saveTask(next, task);
    }
  } else if (apply) {
    next = applyTaskActions(next, proposals, context.permissions);
  }
  const done = proposals
    .filter(isDone)
    .map((proposal) => ({ ...proposal, reviewStatus: "done" as const }));
  return { account: next, done };
}

/** The account with the rebuilt tasks and the undone batch's proposals marked `undone`. */
export function undoneAccount(
  current: Account,
  record: UndoRecord,
  rebuilt: { tasks: Task[]; deleted: Record<string, string> },
): Account {
  const marked = setReviewStatus(
    current,
    record.chatId,
    record.messageId,
    record.items,
    () => "undone",
  );
  return { ...marked, tasks: rebuilt.tasks, deleted: rebuilt.deleted };
}

export interface ProposalGroups {
  additions: ProposedTaskAction[];
  permitted: ProposedTaskAction[];
  blocked: ProposedTaskAction[];
}

/** The additions for the add card; the other proposals split by whether they are permitted. */
export function groupProposals(
  items: readonly ProposedTaskAction[],
  permissions: AssistantPermissions,
): ProposalGroups {
  const others = items.filter((item) => item.type !== "add");
  return {
    additions: items.filter((item) => item.type === "add"),
    permitted: others.filter((item) => permissions[item.type]),
    blocked: others.filter((item) => !permissions[item.type]),
  };
}

const OPERATION_LABELS: Record<ProposedTaskAction["type"], CloudTextKey> = {
  add: "opAdd",
  edit: "opEdit",
  complete: "opComplete",
  delete: "opDelete",
};

/** One line of a review section, and for an edit the notes on its new time. */
export function proposalLine(
  item: ProposedTaskAction,
  tasks: readonly Task[],
  locale: string,
  now: Date = new Date(),
): { text: string; notes: string[] } {
  const target = tasks.find((task) => task.id === item.taskId);
  const title = target?.title ?? item.title ?? "";
  const day = item.occurrenceDay ? ` · ${dayLabel(item.occurrenceDay, locale)}` : "";
  const text = `${cloudText(locale, OPERATION_LABELS[item.type])}: ${title}${day}`;
  const notes =
    item.type === "edit" && target
      ? reviewWarnings({ ...target, ...aiEditPatch(item.task) }, tasks, locale, now, target.id)
      : [];
  return { text, notes };
}
