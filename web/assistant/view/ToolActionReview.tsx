// The reply's proposed additions to the user's other records, handed to the frame once the
// user confirms them. They are not kept with the chat and cannot be undone here.
import { cloudText, type CloudTextKey } from "../../cloud/cloudText";
import type { ToolAction, ToolActionType } from "../toolActions";

const LABELS: Record<ToolActionType, CloudTextKey> = {
  add_expense: "toolAddExpense",
  add_diary: "toolAddDiary",
  add_wish: "toolAddWish",
  checkin_habit: "toolCheckInHabit",
  add_anniversary: "toolAddAnniversary",
  add_memo: "toolAddMemo",
};

/** The action's kind as people read it, and its title when it has one. */
export function toolActionLine(action: ToolAction, locale: string): string {
  const label = cloudText(locale, LABELS[action.type]);
  const title = action.payload.title;
  return typeof title === "string" && title !== "" ? `${label} · ${title}` : label;
}

export interface ToolActionReviewProps {
  actions: readonly ToolAction[];
  locale: string;
  busy: boolean;
  allowed: boolean;
  onSkip(): void;
  onConfirm(): void;
}

export function ToolActionReview({
  actions,
  locale,
  busy,
  allowed,
  onSkip,
  onConfirm,
}: ToolActionReviewProps) {
  return (
    <section className="cloud-review">
      <h2>{cloudText(locale, "confirmActions")}</h2>
      <ul className="cloud-review-items">
        {actions.map((action, index) => (
          <li key={index}>{toolActionLine(action, locale)}</li>
        ))}
      </ul>
      <p className="cloud-muted">{cloudText(locale, "toolActionsNoUndo")}</p>
      <div className="cloud-actions">
        <button type="button" disabled={busy} onClick={onSkip}>
          {cloudText(locale, "discard")}
        </button>
        <button
          type="button"
          className="cloud-primary"
          disabled={busy || !allowed}
          onClick={onConfirm}
        >
          {cloudText(locale, "apply")}
        </button>
      </div>
    </section>
  );
}
