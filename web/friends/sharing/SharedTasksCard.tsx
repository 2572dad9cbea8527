// The shared tasks of the user, both directions: each share's title and status with the
// actions its side may take, and the button that opens the share form.
import { Share2 } from "lucide-react";
import type { TaskAssignment } from "../../cloud/sharing/assignments";
import { assignmentStatusLabel } from "../../cloud/sharing/assignmentStatus";
import { cloudText } from "../../cloud/cloudText";
import { assignmentActions, type AssignmentAction } from "./sharedTaskRules";
import "./sharing.css";

export interface SharedTasksCardProps {
  assignments: readonly TaskAssignment[];
  userId: string;
  locale: string;
  busy: boolean;
  /** Sharing needs at least one friend. */
  canShare: boolean;
  onShare(): void;
  onAction(action: AssignmentAction, row: TaskAssignment): void;
}

const LABEL_KEYS = {
  accept: "accept",
  reject: "reject",
  retract: "retract",
  nudge: "nudge",
  complete: "complete",
} as const;

export function SharedTasksCard(props: SharedTasksCardProps) {
  const { locale, busy } = props;
  return (
    <section className="page-card workspace-friends-card shared-tasks-card">
      <div className="workspace-friends-heading">
        <h2>
          {cloudText(locale, "shared")}
          <span className="shared-count">{props.assignments.length}</span>
        </h2>
        <button type="button" disabled={!props.canShare} onClick={props.onShare}>
          <Share2 size={15} aria-hidden="true" />
          {cloudText(locale, "shareTask")}
        </button>
      </div>
      <ul className="cloud-friend-list">
        {props.assignments.map((row) => {
          const title = typeof row.task_snapshot.title === "string" ? row.task_snapshot.title : "";
          return (
            <li key={row.id} className="cloud-friend-row shared-task-row" data-status={row.status}>
              <span className="workspace-friend-name">{title}</span>
              <span className="pill shared-status">
                {assignmentStatusLabel(locale, row.status)}
              </span>
              <span className="cloud-actions">
                {assignmentActions(row, props.userId).map((action) => (
                  <button
                    key={action}
                    type="button"
                    className={
                      action === "accept" || action === "complete" ? "cloud-primary" : undefined
                    }
                    disabled={busy}
                    onClick={() => props.onAction(action, row)}
                  >
                    {cloudText(locale, LABEL_KEYS[action])}
                  </button>
                ))}
              </span>
            </li>
          );
        })}
      </ul>
    </section>
  );
}
