// The fold-out progress history of a goal card: each record with what it changed, and, when
// records may be edited, a form per record and an undo line after a delete.
import { useState } from "react";
import { instantMs } from "../dates";
import type { TaskCopy } from "../copy/buildTaskCopy";
import type { ProgressEdit } from "../goalProgress/edit";
import { goalOf } from "../goalProgress/series";
import type { ProgressEntry } from "../structure/structureTypes";
import type { Task } from "../taskTypes";
import { goalLookup } from "./goalTexts";
import { progressChangeLines, progressRecords } from "./progressRecords";
import { ProgressRecordEditor } from "./ProgressRecordEditor";

export interface ProgressEditRecord {
  onEdit: (edit: ProgressEdit) => Promise<void>;
  copy: TaskCopy;
  today: string;
  showDate: boolean;
}

export interface GoalProgressEditorProps {
  task: Task;
  locale: string;
  edit?: ProgressEditRecord;
}

function recordTime(entry: ProgressEntry, locale: string): string {
  const options: Intl.DateTimeFormatOptions = { dateStyle: "medium", timeStyle: "short" };
  const date = new Date(instantMs(entry.recordedAt));
  try {
    return date.toLocaleString(locale, options);
  } catch {
    return date.toLocaleString(undefined, options);
  }
}

export function GoalProgressEditor({ task, locale, edit }: GoalProgressEditorProps) {
  const text = goalLookup(locale);
  const goal = goalOf(task) ?? { target: "" };
  const records = progressRecords(goal);
  const [openId, setOpenId] = useState<string | null>(null);
  const [deleted, setDeleted] = useState<ProgressEntry | null>(null);
  const [restoring, setRestoring] = useState(false);

  const open = (id: string) => {
    setOpenId(id);
    setDeleted(null);
  };

  const restore = async () => {
    if (!edit || !deleted || restoring) return;
    setRestoring(true);
    try {
      await edit.onEdit({ kind: "restore", entry: deleted });
      setDeleted(null);
    } catch {
      // The line stays for another try; the card shows the failure.
    } finally {
      setRestoring(false);
    }
  };

  return (
    <details className="tw-goal-history">
      <summary>
        {text("goalHistory.title")}
        {records.length > 0 && <span className="tw-goal-history-count">{records.length}</span>}
      </summary>
      {records.length === 0 && (
        <p className="tw-goal-history-empty">{text("goalHistory.emptyTitle")}</p>
      )}
      <ol className="tw-goal-history-list">
        {records.map((entry) => {
          const time = recordTime(entry, locale);
          const body = (
            <>
              <span className="tw-goal-history-time">{time}</span>
              {progressChangeLines(entry, locale, text).map((line) => (
                <span key={line} className="tw-goal-history-line">
                  {line}
                </span>
              ))}
            </>
          );
          return (
            <li key={entry.id}>
              {!edit ? (
                <div className="tw-goal-history-record">{body}</div>
              ) : openId === entry.id ? (
                <ProgressRecordEditor
                  entry={entry}
                  goal={goal}
                  locale={locale}
                  copy={edit.copy}
                  today={edit.today}
                  showDate={edit.showDate}
                  onEdit={edit.onEdit}
                  onClose={() => setOpenId(null)}
                  onDeleted={setDeleted}
                />
              ) : (
                <button
                  type="button"
                  className="tw-goal-history-record"
                  aria-label={`${text("goalsData.editRecord")}: ${time}`}
                  onClick={() => open(entry.id)}
                >
                  {body}
                </button>
              )}
            </li>
          );
        })}
      </ol>
      {deleted && (
        <p className="tw-goal-history-undo" role="status">
          {text("goalsData.recordDeleted")}
          <button type="button" disabled={restoring} onClick={() => void restore()}>
            {text("undo.actionLabel")}
          </button>
        </p>
      )}
    </details>
  );
}
