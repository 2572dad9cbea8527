// The tabs that list tasks and trash items: memos, recurring series and the trash.
import { useState } from "react";
import type { Task } from "../tasks/taskTypes";
import type { TrashItem } from "../tasks/trash/trash";
import type { PickText } from "./toolsText";

export function MemosTab(props: {
  text: PickText;
  memos: readonly Task[];
  onAdd: (title: string) => void;
  onToggle: (taskId: string) => void;
  onDelete: (taskId: string) => void;
}) {
  const { text } = props;
  const [title, setTitle] = useState("");
  const add = () => {
    const trimmed = title.trim();
    if (!trimmed) return;
    props.onAdd(trimmed);
    setTitle("");
  };
  return (
    <div className="tool-section">
      <div className="cloud-actions">
        <input
          aria-label={text("新增備忘錄", "New memo")}
          placeholder={text("新增備忘錄", "New memo")}
          value={title}
          onChange={(event) => setTitle(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === "Enter") add();
          }}
        />
        <button type="button" className="cloud-primary" onClick={add}>
          {text("新增", "Add")}
        </button>
      </div>
      <ul className="tool-list">
        {props.memos.map((memo) => (
          <li key={memo.id} className="expense-row">
            <label>
              <input
                type="checkbox"
                checked={memo.isCompleted === true}
                onChange={() => props.onToggle(memo.id)}
              />
              {memo.title}
            </label>
            <button
              type="button"
              aria-label={`${text("刪除", "Delete")} ${memo.title}`}
              onClick={() => props.onDelete(memo.id)}
            >
              {text("刪除", "Delete")}
            </button>
          </li>
        ))}
      </ul>
    </div>
  );
}

export function RecurringTab(props: {
  text: PickText;
  series: readonly Task[];
  onDeleteSeries: (taskId: string) => void;
}) {
  const { text } = props;
  return (
    <div className="tool-section">
      <ul className="tool-list">
        {props.series.map((task) => (
          <li key={task.id} className="expense-row">
            <span>
              {task.title}
              {" · "}
              {task.recurrenceFrequency ?? "custom"}
            </span>
            <button type="button" onClick={() => props.onDeleteSeries(task.id)}>
              {text("刪除整個系列", "Delete series")}
            </button>
          </li>
        ))}
      </ul>
    </div>
  );
}

export function TrashTab(props: {
  text: PickText;
  items: readonly TrashItem[];
  onRestore: (id: string) => void;
  onPurge: (id: string) => void;
}) {
  const { text } = props;
  if (props.items.length === 0) {
    return (
      <div className="tool-section">
        <p className="tool-empty">{text("垃圾桶是空的", "The trash is empty")}</p>
      </div>
    );
  }
  return (
    <div className="tool-section">
      <ul className="tool-list">
        {props.items.map((item) => (
          <li key={item.id} className="expense-row">
            <span>
              {item.title}
              {" · "}
              {item.deletedAt.slice(0, 10)}
            </span>
            <button type="button" onClick={() => props.onRestore(item.id)}>
              {text("復原", "Restore")}
            </button>
            <button type="button" onClick={() => props.onPurge(item.id)}>
              {text("永久刪除", "Delete forever")}
            </button>
          </li>
        ))}
      </ul>
    </div>
  );
}
