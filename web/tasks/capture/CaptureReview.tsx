// The review list shown instead of the form when capture proposed several tasks: the user
// picks, adjusts and adds them.
import { useId } from "react";
import { categoryFromLabel, categoryLabel, fillPlaceholders } from "../../shell/localisation";
import { PressButton } from "../../shell/components/PressButton";
import type { TaskCopy } from "../copy/buildTaskCopy";
import { FormField, categoryOptionLabel } from "../editor/EditorSections";
import { fromDateTimeInput, toDateInput, toDateTimeInput } from "../editor/editorSections";
import { taskAnchorDay } from "../occurrences/taskDays";
import { dayLabel } from "../row/dateLabels";
import type { Task } from "../taskTypes";
import { taskTimeLabel } from "../todayQueries";
import type { CaptureSession } from "./useCaptureSession";
import { DateField, DateTimeField } from "../../shell/components/dateFields";

interface CandidateFieldsProps {
  candidate: Task;
  copy: TaskCopy;
  locale: string;
  categories: readonly string[];
  categoryParents: Readonly<Record<string, string>>;
  disabled: boolean;
  onChange(candidate: Task): void;
}

function withValue(task: Task, fields: readonly string[], value: string | undefined): Task {
  const next: Task = { ...task };
  for (const field of fields) {
    if (value === undefined || value === "") delete next[field];
    else next[field] = value;
  }
  return next;
}

/** Edits one candidate in place. */
export function CandidateFields(props: CandidateFieldsProps) {
  const { candidate, copy, locale, disabled, onChange } = props;
  const listId = useId();
  const allDay = candidate.calendarAllDay === true;
  const timeField = (label: string, name: string, fields: readonly string[], value?: string) => (
    <FormField label={label}>
      {allDay ? (
        <DateField
          name={name}
          locale={locale}
          value={toDateInput(value)}
          disabled={disabled}
          onChange={(day) => onChange(withValue(candidate, fields, day))}
        />
      ) : (
        <DateTimeField
          name={name}
          aria-label={label}
          locale={locale}
          value={toDateTimeInput(value)}
          disabled={disabled}
          onChange={(text) => onChange(withValue(candidate, fields, fromDateTimeInput(text)))}
        />
      )}
    </FormField>
  );
  return (
    <div className="tw-candidate-fields">
      <FormField label={copy.title} wide>
        <textarea
          name="title"
          rows={2}
          value={candidate.title}
          disabled={disabled}
          onChange={(event) => onChange({ ...candidate, title: event.target.value })}
        />
      </FormField>
      {candidate.taskType === "reminder" ? (
        <FormField label={copy.reminderAt} wide>
          <DateTimeField
            locale={locale}
            name="reminderAt"
            aria-label={copy.reminderAt}
            value={toDateTimeInput(candidate.reminderAt)}
            disabled={disabled}
            onChange={(value) =>
              onChange(withValue(candidate, ["reminderAt"], fromDateTimeInput(value)))
            }
          />
        </FormField>
      ) : (
        <>
          {timeField(
            copy.start,
            "start",
            ["scheduledStart", "startTime"],
            candidate.scheduledStart ?? candidate.startTime,
          )}
          {timeField(
            copy.end,
            "end",
            ["scheduledEnd", "endTime"],
            candidate.scheduledEnd ?? candidate.endTime,
          )}
        </>
      )}
      <FormField label={copy.category} wide>
        <input
          type="text"
          name="category"
          list={listId}
          value={categoryLabel(locale, candidate.category ?? "")}
          disabled={disabled}
          onChange={(event) =>
            onChange({ ...candidate, category: categoryFromLabel(locale, event.target.value) })
          }
        />
        <datalist id={listId}>
          {props.categories.map((name) => (
            <option key={name} value={categoryLabel(locale, name)}>
              {categoryOptionLabel(name, props.categoryParents, locale)}
            </option>
          ))}
        </datalist>
      </FormField>
      <FormField label={copy.location} wide>
        <input
          type="text"
          name="location"
          value={candidate.location ?? ""}
          disabled={disabled}
          onChange={(event) => onChange(withValue(candidate, ["location"], event.target.value))}
        />
      </FormField>
      <FormField label={copy.note} wide>
        <textarea
          name="note"
          rows={3}
          value={candidate.note ?? ""}
          disabled={disabled}
          onChange={(event) => onChange({ ...candidate, note: event.target.value })}
        />
      </FormField>
    </div>
  );
}

/** The candidate's day, clock time and category, joined; empty when it has none. */
export function candidateSummary(candidate: Task, locale: string): string {
  const day = taskAnchorDay(candidate);
  const category = candidate.category ? categoryLabel(locale, candidate.category) : "";
  return [day ? dayLabel(day, locale) : "", taskTimeLabel(candidate, locale), category]
    .filter((part) => part !== "")
    .join(" · ");
}

export interface CaptureReviewProps {
  session: CaptureSession;
  candidates: Task[];
  copy: TaskCopy;
  locale: string;
  categories: readonly string[];
  categoryParents: Readonly<Record<string, string>>;
  onAdd(): void;
}

export function CaptureReview(props: CaptureReviewProps) {
  const { session, candidates, copy, locale } = props;
  const saving = session.reviewSaving;
  return (
    <div className="tw-capture-review">
      <h3>
        {fillPlaceholders(candidates.length === 1 ? copy.foundTasksOne : copy.foundTasks, {
          count: candidates.length,
        })}
      </h3>
      <ul className="tw-candidates">
        {candidates.map((candidate) => {
          const summary = candidateSummary(candidate, locale);
          const open = session.expanded === candidate.id;
          return (
            <li key={candidate.id} className="tw-candidate">
              <div className="tw-candidate-row">
                <input
                  type="checkbox"
                  aria-label={candidate.title}
                  checked={session.picked.has(candidate.id)}
                  disabled={saving}
                  onChange={() => session.togglePicked(candidate.id)}
                />
                <div className="tw-candidate-text">
                  <strong>{candidate.title}</strong>
                  {summary && <span className="tw-candidate-summary">{summary}</span>}
                </div>
                <button
                  type="button"
                  className="tw-text-button"
                  aria-label={`${copy.edit}: ${candidate.title}`}
                  aria-expanded={open}
                  onClick={() => session.setExpanded(open ? null : candidate.id)}
                >
                  {copy.edit}
                </button>
              </div>
              {open && (
                <CandidateFields
                  candidate={candidate}
                  copy={copy}
                  locale={locale}
                  categories={props.categories}
                  categoryParents={props.categoryParents}
                  disabled={saving}
                  onChange={session.changeCandidate}
                />
              )}
            </li>
          );
        })}
      </ul>
      <footer className="tw-editor-footer">
        <p className="tw-error" role="alert">
          {session.message?.text ?? ""}
        </p>
        <button type="button" disabled={saving} onClick={session.cancelReview}>
          {copy.cancel}
        </button>
        <PressButton
          type="button"
          className="tw-primary"
          disabled={saving || session.picked.size === 0}
          onClick={props.onAdd}
        >
          {fillPlaceholders(copy.addCount, { count: session.picked.size })}
        </PressButton>
      </footer>
    </div>
  );
}
