// What a task page shows when its list is empty.
import { Plus } from "lucide-react";
import { Mascot } from "../../shell/mascot/Mascot";
import { PressButton } from "../../shell/components/PressButton";

export interface TaskEmptyStateProps {
  filtered: boolean;
  heading: string;
  clearLabel: string;
  newLabel: string;
  /** The "See {count} unscheduled tasks" button's text, when the page offers it. */
  unscheduledLabel?: string;
  onClear(): void;
  onNew(): void;
  onUnscheduled(): void;
}

export function TaskEmptyState(props: TaskEmptyStateProps) {
  return (
    <div className="tw-empty">
      <Mascot mood={props.filtered ? "thinking" : "happy"} />
      <h2>{props.heading}</h2>
      {props.filtered ? (
        <button type="button" onClick={props.onClear}>
          {props.clearLabel}
        </button>
      ) : (
        <div className="tw-empty-actions">
          <PressButton className="tw-new-task" onClick={props.onNew}>
            <Plus size={16} aria-hidden="true" />
            {props.newLabel}
          </PressButton>
          {props.unscheduledLabel && (
            <button type="button" onClick={props.onUnscheduled}>
              {props.unscheduledLabel}
            </button>
          )}
        </div>
      )}
    </div>
  );
}
