// The in-place form that corrects or deletes one progress record.
import { useState } from "react";
import { dayKey, instantMs } from "../dates";
import type { TaskCopy } from "../copy/buildTaskCopy";
import type { ProgressEdit } from "../goalProgress/edit";
import { backdatedRecordedAt } from "../goalProgress/record";
import type { Goal, ProgressEntry } from "../structure/structureTypes";
import { goalLookup } from "./goalTexts";
import { DateField } from "../../shell/components/dateFields";

export interface ProgressRecordEditorProps {
  entry: ProgressEntry;
  goal: Goal;
  locale: string;
  copy: TaskCopy;
  today: string;
  showDate: boolean;
  /** Saves an edit; rejects when it failed. */
  onEdit: (edit: ProgressEdit) => Promise<void>;
  onClose: () => void;
  onDeleted: (entry: ProgressEntry) => void;
}

function isNumber(value: unknown): value is number {
  return typeof value === "number" && Number.isFinite(value);
}

export function ProgressRecordEditor(props: ProgressRecordEditorProps) {
  const { entry, goal, copy, today, locale } = props;
  const text = goalLookup(props.locale);
  const measured = isNumber(goal.targetValue) || isNumber(entry.after.value);
  const nothingToEdit = !measured && !isNumber(goal.progress);
  const start = measured ? entry.after.value : entry.after.percent;
  const recordDay = dayKey(new Date(instantMs(entry.recordedAt)));
  const [value, setValue] = useState(isNumber(start) ? String(start) : "");
  const [day, setDay] = useState(recordDay);
  const [busy, setBusy] = useState(false);
  const number = value.trim() === "" ? Number.NaN : Number(value);

  const run = async (edit: ProgressEdit, after: () => void) => {
    if (busy) return;
    setBusy(true);
    try {
      await props.onEdit(edit);
      after();
    } catch {
      // The card shows the failure; the form stays open.
    } finally {
      setBusy(false);
    }
  };

  const save = () => {
    const chosenDay = day === "" || day > today ? today : day;
    const recordedAt =
      chosenDay === recordDay ? entry.recordedAt : backdatedRecordedAt(chosenDay, new Date());
    const edit: ProgressEdit = { kind: "update", entryId: entry.id, recordedAt };
    if (!nothingToEdit && measured) edit.currentValue = number;
    if (!nothingToEdit && !measured) edit.progress = Math.min(100, Math.max(0, Math.round(number)));
    void run(edit, props.onClose);
  };

  return (
    <form
      className="tw-progress-record-editor"
      aria-label={text("goalsData.editRecord")}
      onSubmit={(event) => {
        event.preventDefault();
        save();
      }}
    >
      {!nothingToEdit && (
        <label>
          <span>{measured ? copy.currentValue : copy.manualProgress}</span>
          <input
            type="number"
            step="any"
            min={measured ? undefined : 0}
            max={measured ? undefined : 100}
            value={value}
            onChange={(event) => setValue(event.target.value)}
          />
        </label>
      )}
      {props.showDate && (
        <label>
          <span>{copy.recordDate}</span>
          <DateField locale={locale} max={today} value={day} onChange={(value) => setDay(value)} />
        </label>
      )}
      <div className="tw-progress-record-actions">
        <button type="submit" disabled={busy || (!nothingToEdit && !Number.isFinite(number))}>
          {text("common.save")}
        </button>
        <button
          type="button"
          className="tw-progress-record-delete"
          disabled={busy}
          onClick={() =>
            void run({ kind: "delete", entryId: entry.id }, () => {
              props.onClose();
              props.onDeleted(entry);
            })
          }
        >
          {text("goalsData.deleteRecord")}
        </button>
        <button type="button" disabled={busy} onClick={props.onClose}>
          {text("common.cancel")}
        </button>
      </div>
    </form>
  );
}
