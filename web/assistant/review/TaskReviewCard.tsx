// The card on which the user picks, edits and adds proposed new tasks: the assistant's
// proposed additions and the tasks "Make tasks" found.
import { useMemo, useState } from "react";
import { usePinnedTasks } from "../../attachments/pinnedTasks";
import { cloudText } from "../../cloud/cloudText";
import { buildTaskCopy } from "../../tasks/copy/buildTaskCopy";
import { TaskEditor } from "../../tasks/editor/TaskEditor";
import type { Task } from "../../tasks/taskTypes";
import { reviewWarnings } from "./reviewWarnings";
import { taskWhenLabel } from "./taskWhenLabel";

export interface TaskReviewCardProps {
  initialTasks: readonly Task[];
  existingTasks: readonly Task[];
  locale: string;
  busy: boolean;
  blocked?: boolean;
  onDismiss(): void;
  onSave(tasks: Task[]): void;
}

export function TaskReviewCard(props: TaskReviewCardProps) {
  const { existingTasks, locale, busy, blocked = false } = props;
  const [tasks, setTasks] = useState<Task[]>(() => [...props.initialTasks]);
  const [selected, setSelected] = useState<ReadonlySet<string>>(
    () => new Set(props.initialTasks.map((task) => task.id)),
  );
  const [editing, setEditing] = useState<Task | null>(null);
  const copy = useMemo(() => buildTaskCopy(locale), [locale]);
  usePinnedTasks(tasks);

  const allSelected = tasks.every((task) => selected.has(task.id));
  const picked = tasks.filter((task) => selected.has(task.id));
  const toggle = (id: string) =>
    setSelected((current) => {
      const next = new Set(current);
      if (next.has(id)) next.delete(id);
      else next.add(id);
      return next;
    });

  return (
    <section className="cloud-review cloud-task-review">
      <h2>{cloudText(locale, "review")}</h2>
      <div className="cloud-review-bar">
        <label className="cloud-select-all">
          <input
            type="checkbox"
            checked={allSelected}
            disabled={busy}
            onChange={() =>
              setSelected(allSelected ? new Set() : new Set(tasks.map((task) => task.id)))
            }
          />
          {cloudText(locale, "selectAll")}
        </label>
        <span className="pill">
          {`${picked.length}/${tasks.length} ${cloudText(locale, "selected")}`}
        </span>
      </div>
      <ul className="cloud-task-drafts">
        {tasks.map((task, index) => {
          const when = taskWhenLabel(task, locale);
          return (
            <li key={task.id} className="cloud-task-draft">
              <label className="cloud-task-draft-title">
                <input
                  type="checkbox"
                  checked={selected.has(task.id)}
                  disabled={busy}
                  onChange={() => toggle(task.id)}
                />
                <span>{`${index + 1}. ${task.title}`}</span>
              </label>
              {when && <span className="cloud-task-draft-when">{when}</span>}
              {reviewWarnings(task, existingTasks, locale).map((warning) => (
                <p key={warning} className="cloud-warning" role="note">
                  {warning}
                </p>
              ))}
              {typeof task.note === "string" && task.note !== "" && (
                <p className="cloud-task-draft-note">{task.note}</p>
              )}
              <button type="button" disabled={busy} onClick={() => setEditing(task)}>
                {cloudText(locale, "edit")}
              </button>
            </li>
          );
        })}
      </ul>
      {blocked && <p className="cloud-muted">{cloudText(locale, "actionBlocked")}</p>}
      <div className="cloud-actions">
        <button type="button" disabled={busy} onClick={props.onDismiss}>
          {cloudText(locale, "cancel")}
        </button>
        <button
          type="button"
          className="cloud-primary"
          disabled={busy || blocked || picked.length === 0}
          onClick={() => props.onSave(picked)}
        >
          {`${cloudText(locale, "addSelected")} (${picked.length})`}
        </button>
      </div>
      {editing && (
        <div className="tw-editor-host">
          <TaskEditor
            task={editing}
            isNew
            modal
            copy={copy}
            locale={locale}
            onClose={() => setEditing(null)}
            onSave={async (saved) => {
              setTasks((current) => current.map((task) => (task.id === saved.id ? saved : task)));
              setEditing(null);
            }}
            onDelete={async () => {}}
          />
        </div>
      )}
    </section>
  );
}
