// The question before an import: how many tasks a file adds, with the first titles.
import { useEffect, useId, useRef, type KeyboardEvent } from "react";
import { PressButton } from "../../shell/components/PressButton";
import { chineseTextTag, fillPlaceholders } from "../../shell/localisation";
import type { Task } from "../taskTypes";
import "./importPreviewDialog.css";

const SHOWN_TITLES = 30;

export function ImportPreviewDialog({
  locale,
  tasks,
  onCancel,
  onConfirm,
}: {
  locale: string;
  tasks: readonly Task[];
  onCancel(): void;
  onConfirm(): void;
}) {
  const zh = chineseTextTag(locale);
  const isZh = locale.startsWith("zh");
  const headingId = useId();
  const rootRef = useRef<HTMLDivElement>(null);
  const cancelRef = useRef<HTMLButtonElement>(null);

  // Cancel takes the focus first; closing gives it back to where it was.
  useEffect(() => {
    const previous = document.activeElement;
    cancelRef.current?.focus();
    return () => {
      if (previous instanceof HTMLElement && previous.isConnected) previous.focus();
    };
  }, []);

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === "Escape") {
      event.preventDefault();
      onCancel();
      return;
    }
    if (event.key !== "Tab" || !rootRef.current) return;
    const buttons = [...rootRef.current.querySelectorAll<HTMLElement>("button")];
    const first = buttons[0];
    const last = buttons[buttons.length - 1];
    if (event.shiftKey && document.activeElement === first) {
      event.preventDefault();
      last.focus();
    } else if (!event.shiftKey && document.activeElement === last) {
      event.preventDefault();
      first.focus();
    }
  };

  const title = fillPlaceholders(
    isZh
      ? zh`匯入 {count} 件任務？`
      : tasks.length === 1
        ? "Import {count} task?"
        : "Import {count} tasks?",
    {
      count: tasks.length,
    },
  );
  return (
    <div className="import-dialog-backdrop">
      <div
        ref={rootRef}
        className="import-dialog workspace-import-dialog"
        role="dialog"
        aria-modal="true"
        aria-labelledby={headingId}
        onKeyDown={onKeyDown}
      >
        <h2 id={headingId}>{title}</h2>
        <p>
          {isZh ? zh`會新增副本，保留目前任務。` : "New copies will be added. Existing tasks stay."}
        </p>
        <ul className="import-dialog-list">
          {tasks.slice(0, SHOWN_TITLES).map((task) => (
            <li key={task.id}>{task.title}</li>
          ))}
        </ul>
        <div className="import-dialog-actions">
          <PressButton ref={cancelRef} onClick={onCancel}>
            {isZh ? zh`取消` : "Cancel"}
          </PressButton>
          <PressButton className="button-primary" onClick={onConfirm}>
            {isZh ? zh`確認匯入` : "Import tasks"}
          </PressButton>
        </div>
      </div>
    </div>
  );
}
