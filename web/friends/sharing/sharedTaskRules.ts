// Which tasks can be shared, and what each side may do with a share in its current status.
import type { TaskAssignment } from "../../cloud/sharing/assignments";
import { collaborationModeOf } from "../../cloud/sharing/sharedSnapshot";
import { isParcelTask } from "../../tasks/occurrences/taskDays";
import type { Task } from "../../tasks/taskTypes";

export type AssignmentAction = "accept" | "reject" | "retract" | "nudge" | "complete";

/** A task of the user's own that is not linked to a share, archived or a parcel. */
export function isShareable(task: Task): boolean {
  return (
    task.assignmentId === undefined &&
    task.sharedTaskRole === undefined &&
    task.archivedAt === undefined &&
    !isParcelTask(task)
  );
}

export function assignmentActions(row: TaskAssignment, userId: string): AssignmentAction[] {
  const actions: AssignmentAction[] = [];
  const assignee = row.assignee_id === userId;
  const assigner = row.assigner_id === userId;
  if (row.status === "pending" && assignee) actions.push("accept", "reject");
  if ((row.status === "pending" || row.status === "accepted") && assigner) {
    actions.push("retract", "nudge");
  }
  if (
    row.status === "accepted" &&
    (assignee || (assigner && collaborationModeOf(row.task_snapshot) !== "help"))
  ) {
    actions.push("complete");
  }
  return actions;
}
