// Applies the assistant's proposed edits, completions and deletions to an account, in order,
// under the assistant permissions. The first refusal ends the batch and nothing is kept.
import { DesktopCloudError } from "../../cloud/cloudError";
import { dayKey, parseDateTime } from "../../tasks/dates";
import { deleteTask } from "../../tasks/edits/deleteTask";
import { saveTask } from "../../tasks/edits/saveTask";
import { toggleTaskCompletion } from "../../tasks/edits/toggleCompletion";
import { isCompletedOn, isParcelTask } from "../../tasks/occurrences/taskDays";
import { occursOnDay } from "../../tasks/occurrences/version";
import { isRecurring } from "../../tasks/recurring";
import type { Task } from "../../tasks/taskTypes";
import { validateTask } from "../../tasks/validateTask";
import type { Account, AssistantPermissions } from "../../tasks/workspaceTypes";
import { aiEditPatch } from "../extraction/importAiTasks";
import type { ProposedTaskAction } from "./proposals";

const refuse = (code: "consent" | "invalid" | "conflict") => new DesktopCloudError(code);

function writableTarget(account: Account, taskId: string): Task {
  const target = account.tasks.find((task) => task.id === taskId);
  if (
    !target ||
    target.assignmentId !== undefined ||
    target.sharedTaskRole !== undefined ||
    target.archivedAt !== undefined ||
    isParcelTask(target)
  ) {
    throw refuse("invalid");
  }
  return target;
}

function completionDay(target: Task, proposal: ProposedTaskAction): string {
  const day = proposal.occurrenceDay;
  if (day === undefined) {
    if (isRecurring(target)) throw refuse("conflict");
    return dayKey();
  }
  if (
    !isRecurring(target) ||
    typeof day !== "string" ||
    day.length !== 10 ||
    !parseDateTime(day) ||
    !occursOnDay(target, day)
  ) {
    throw refuse("conflict");
  }
  return day;
}

export function applyTaskActions(
  account: Account,
  proposals: readonly ProposedTaskAction[],
  permissions: AssistantPermissions,
): Account {
  let next = account;
  for (const proposal of proposals) {
    if (!permissions[proposal.type]) throw refuse("consent");
    const target = writableTarget(next, proposal.taskId);
    switch (proposal.type) {
      case "edit":
        if (isRecurring(target)) throw refuse("invalid");
        next = saveTask(next, validateTask({ ...target, ...aiEditPatch(proposal.task) }));
        break;
      case "delete":
        if (isRecurring(target)) throw refuse("invalid");
        next = deleteTask(next, target);
        break;
      case "complete": {
        const day = completionDay(target, proposal);
        if (!isCompletedOn(target, day)) next = toggleTaskCompletion(next, target, day);
        break;
      }
      default:
        throw refuse("invalid");
    }
  }
  return next;
}
