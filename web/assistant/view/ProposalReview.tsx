// The pending proposals of the newest reply that has some: the additions on a review card,
// the other changes in a section that can be confirmed and one that needs a permission first.
import { useMemo } from "react";
import { cloudText } from "../../cloud/cloudText";
import type { Task } from "../../tasks/taskTypes";
import type { AssistantPermissions } from "../../tasks/workspaceTypes";
import {
  editableAddProposal,
  type PendingProposal,
  type ProposedTaskAction,
} from "../review/proposals";
import { TaskReviewCard } from "../review/TaskReviewCard";
import { unprocessedCountText } from "../replies/cannedReplies";
import { groupProposals, proposalLine } from "./reviewRuns";

export interface ProposalReviewProps {
  pending: PendingProposal;
  tasks: readonly Task[];
  permissions: AssistantPermissions;
  locale: string;
  busy: boolean;
  /** Signed in and consented. */
  allowed: boolean;
  onResolve(proposals: readonly ProposedTaskAction[], apply: boolean, edited?: Task[]): void;
}

function ReviewSection(props: {
  heading: string;
  items: readonly ProposedTaskAction[];
  tasks: readonly Task[];
  locale: string;
  busy: boolean;
  canConfirm: boolean;
  onResolve: ProposalReviewProps["onResolve"];
}) {
  const { items, tasks, locale, busy } = props;
  return (
    <section className="cloud-review">
      <h2>{props.heading}</h2>
      <ul className="cloud-review-items">
        {items.map((item) => {
          const line = proposalLine(item, tasks, locale);
          return (
            <li key={item.id}>
              <span>{line.text}</span>
              {line.notes.map((note) => (
                <p key={note} className="cloud-warning" role="note">
                  {note}
                </p>
              ))}
            </li>
          );
        })}
      </ul>
      <div className="cloud-actions">
        <button type="button" disabled={busy} onClick={() => props.onResolve(items, false)}>
          {cloudText(locale, "discard")}
        </button>
        <button
          type="button"
          className="cloud-primary"
          disabled={busy || !props.canConfirm}
          onClick={() => props.onResolve(items, true)}
        >
          {cloudText(locale, "apply")}
        </button>
      </div>
    </section>
  );
}

export function ProposalReview(props: ProposalReviewProps) {
  const { pending, tasks, permissions, locale, busy, allowed, onResolve } = props;
  const groups = groupProposals(pending.items, permissions);
  const additionIds = groups.additions.map((item) => item.id).join("\n");
  // The card is built afresh whenever the set of proposed additions changes.
  const shown = useMemo(
    () =>
      groups.additions.flatMap((item) => {
        const task = editableAddProposal(item);
        return task ? [task] : [];
      }),
    [additionIds],
  );
  const dropped = unprocessedCountText(pending.message.unproposedCount, locale);
  return (
    <>
      {dropped && <p className="cloud-muted">{dropped}</p>}
      {shown.length > 0 && (
        <TaskReviewCard
          key={additionIds}
          initialTasks={shown}
          existingTasks={tasks}
          locale={locale}
          busy={busy}
          blocked={!allowed || !permissions.add}
          onDismiss={() => onResolve(groups.additions, false)}
          onSave={(selected) => onResolve(groups.additions, true, selected)}
        />
      )}
      {groups.permitted.length > 0 && (
        <ReviewSection
          heading={cloudText(locale, "confirmActions")}
          items={groups.permitted}
          tasks={tasks}
          locale={locale}
          busy={busy}
          canConfirm={allowed}
          onResolve={onResolve}
        />
      )}
      {groups.blocked.length > 0 && (
        <ReviewSection
          heading={cloudText(locale, "actionBlocked")}
          items={groups.blocked}
          tasks={tasks}
          locale={locale}
          busy={busy}
          canConfirm={false}
          onResolve={onResolve}
        />
      )}
    </>
  );
}
