// One goal on the goals page: its countdown, progress, last record and checklist progress,
// the next open step as a one-click action, and the progress history.
import { Check } from "lucide-react";
import { useState } from "react";
import { PressButton } from "../../shell/components/PressButton";
import { categoryLabel } from "../../shell/localisation";
import type { TaskCopy } from "../copy/buildTaskCopy";
import { instantMs } from "../dates";
import type { SaveOptions } from "../edits/saveTask";
import type { EditScope } from "../edits/accountTasks";
import type { ProgressEdit } from "../goalProgress/edit";
import { goalOf, hasSharedProgress } from "../goalProgress/series";
import { daysUntilTarget, goalPercent } from "../occurrences/goalMeasures";
import { isCompletedOn } from "../occurrences/taskDays";
import { isRecurring } from "../recurring";
import { shortDateLabel } from "../row/dateLabels";
import { editorTaskView } from "../row/taskViews";
import type { Goal } from "../structure/structureTypes";
import type { Task } from "../taskTypes";
import { GoalProgressEditor } from "./GoalProgressEditor";
import { goalLookup } from "./goalTexts";
import { formatNumber, lastProgressRecord, snapshotValueText } from "./progressRecords";
import "./goals.css";

export interface GoalCardProps {
  task: Task;
  copy: TaskCopy;
  locale: string;
  /** A recurring goal's occurrence day. */
  date?: string;
  today: string;
  onOpen: (task: Task, date?: string) => void;
  onSave: (task: Task, scope?: EditScope, date?: string, options?: SaveOptions) => Promise<void>;
  onToggle: (task: Task, date?: string) => void;
}

function isNumber(value: unknown): value is number {
  return typeof value === "number" && Number.isFinite(value);
}

/** A declined question (such as the overlap question) aborts a save without a failure. */
function isAbortError(error: unknown): boolean {
  return error instanceof Error && error.name === "AbortError";
}

function progressCaption(goal: Goal, copy: TaskCopy): string {
  if (!isNumber(goal.targetValue)) return copy.manualProgress;
  const current = goal.currentValue ?? goal.startValue ?? 0;
  const unit = typeof goal.unit === "string" ? goal.unit : "";
  return `${formatNumber(current)} / ${formatNumber(goal.targetValue)} ${unit}`.trim();
}

export function GoalCard(props: GoalCardProps) {
  const { task, copy, locale, date, today } = props;
  const text = goalLookup(locale);
  const recurring = isRecurring(task);
  const shown = editorTaskView(task, recurring ? date : undefined);
  const goal = goalOf(shown) ?? goalOf(task) ?? { target: "" };
  const progress = goalPercent(shown);
  const days = daysUntilTarget(shown, date ?? today);
  const seriesCard = recurring && date === undefined;
  const items = Array.isArray(shown.structure?.items) ? shown.structure.items : [];
  const nextStep = seriesCard ? undefined : items.find((item) => item.isCompleted !== true);
  const done = isCompletedOn(task, date ?? today);
  const shared = task.assignmentId !== undefined;
  const scope: EditScope | undefined = recurring ? "single" : undefined;
  const [error, setError] = useState("");

  const save = async (next: Task, options?: SaveOptions) => {
    try {
      await props.onSave(next, scope, date, options);
      setError("");
    } catch (failure) {
      setError(isAbortError(failure) ? "" : copy.saveError);
      throw failure;
    }
  };

  const completeStep = (itemId: string) => {
    const structure = shown.structure ?? {};
    const nextItems = items.map((item) =>
      item.id === itemId ? { ...item, isCompleted: true } : item,
    );
    void save({ ...shown, structure: { ...structure, items: nextItems } }).catch(() => {});
  };

  const editProgress = (edit: ProgressEdit) => save(shown, { goalProgressEdit: edit });

  const last = lastProgressRecord(goal);
  const lastValue = last
    ? (snapshotValueText({ ...last.after, unit: last.after.unit ?? goal.unit }) ??
      text("goalHistory.unrecorded"))
    : undefined;
  const open = () => props.onOpen(task, recurring ? date : undefined);
  const outcome = goal.target.trim();

  let countdown;
  if (done) countdown = <Check size={16} role="img" aria-label={copy.completed} />;
  else if (days === undefined) countdown = copy.noTargetDate;
  else if (days === 0) countdown = copy.dueToday;
  else {
    countdown = (
      <>
        <strong>{Math.abs(days)}</strong> {days < 0 ? copy.overdue : copy.remaining}
      </>
    );
  }

  return (
    <article className="tw-goal-card" data-done={done || undefined}>
      <PressButton className="tw-goal-card-main" onClick={open}>
        <span className="tw-goal-card-category">
          {shown.category ? categoryLabel(locale, shown.category) : copy.goal}
        </span>
        <span className="tw-goal-card-title">{shown.title}</span>
        {outcome !== "" && outcome !== shown.title && (
          <span className="tw-goal-card-outcome">{outcome}</span>
        )}
        <span
          className="tw-goal-card-countdown"
          data-overdue={(!done && days !== undefined && days < 0) || undefined}
        >
          {countdown}
        </span>
        {progress !== undefined ? (
          <span className="tw-goal-card-progress">
            <span className="tw-goal-card-caption">
              <span>{progressCaption(goal, copy)}</span>
              <span>{Math.round(progress)}%</span>
            </span>
            <progress
              max={100}
              value={progress}
              aria-label={`${shown.title}: ${copy.manualProgress}`}
            />
          </span>
        ) : (
          <span className="tw-goal-card-empty">{text("goalsPage.noProgress")}</span>
        )}
        {last && lastValue !== undefined && (
          <span className="tw-goal-card-last">
            {copy.lastRecord
              .replaceAll(
                "{date}",
                shortDateLabel(new Date(instantMs(last.recordedAt)), new Date(), locale),
              )
              .replaceAll("{value}", lastValue)}
          </span>
        )}
        {items.length > 0 && (
          <span className="tw-goal-card-steps">
            {items.filter((item) => item.isCompleted === true).length}/{items.length}{" "}
            {copy.completedSteps}
          </span>
        )}
      </PressButton>

      <GoalProgressEditor
        task={shown}
        locale={locale}
        edit={
          !shared && (!recurring || date !== undefined)
            ? {
                onEdit: editProgress,
                copy,
                today,
                showDate: !(recurring && !hasSharedProgress(task)),
              }
            : undefined
        }
      />

      {!done && (
        <div className="tw-goal-card-actions">
          {nextStep && !shared && (
            <PressButton className="tw-goal-next-step" onClick={() => completeStep(nextStep.id)}>
              <Check size={12} aria-hidden="true" />
              <span>{copy.nextStep}</span>
              <span className="tw-goal-next-step-title">{nextStep.title}</span>
            </PressButton>
          )}
          <PressButton className="tw-goal-update" onClick={open}>
            {copy.updateProgress}
          </PressButton>
          {!shared && !seriesCard && progress !== undefined && progress >= 100 && (
            <PressButton
              className="tw-goal-complete"
              onClick={() => props.onToggle(task, recurring ? date : undefined)}
            >
              {copy.goalComplete}
            </PressButton>
          )}
        </div>
      )}
      {error && (
        <p className="tw-goal-card-error" role="alert">
          {error}
        </p>
      )}
    </article>
  );
}
