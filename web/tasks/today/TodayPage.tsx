// The Today page: the day's tasks and the task editor they open. A new task opens as a
// dialog; an existing task opens as an inspector beside the list in a wide window, and the
// same editor stays open (with what was typed) when the window narrows to the dialog.
import { Plus } from "lucide-react";
import { memo, useCallback, useEffect, useMemo, useState, useSyncExternalStore } from "react";
import { TaskAttachmentsSection } from "../../attachments/TaskAttachmentsSection";
import { useTaskActions } from "../../shell/frame/taskActions";
import { NEW_TASK_EVENT, OPEN_TASK_EVENT } from "../../shell/frame/useOpenRequest";
import { PressButton } from "../../shell/components/PressButton";
import { useNow } from "../../shell/time/useNow";
import { buildTaskCopy } from "../copy/buildTaskCopy";
import { dayKey } from "../dates";
import { TaskEditor } from "../editor/TaskEditor";
import { TaskRow } from "../row/TaskRow";
import { editorTaskView } from "../row/taskViews";
import { createTask } from "../taskRecord";
import { isRecurring } from "../recurring";
import type { Task } from "../taskTypes";
import { todayEntries, type TodayEntry } from "../todayQueries";
import type { TaskCopy } from "../copy/buildTaskCopy";
import type { Account } from "../workspaceTypes";
import "./todayPage.css";

/** The narrowest window in which an existing task opens beside the list. */
export const INSPECTOR_MIN_WIDTH = 760;

const WIDE_QUERY = `(min-width: ${INSPECTOR_MIN_WIDTH}px)`;

function subscribeWide(listener: () => void) {
  const query = window.matchMedia(WIDE_QUERY);
  query.addEventListener("change", listener);
  return () => query.removeEventListener("change", listener);
}

function useWideWindow(): boolean {
  return useSyncExternalStore(subscribeWide, () => window.matchMedia(WIDE_QUERY).matches);
}

interface OpenEditor {
  /** The task as the editor shows it: the occurrence of a series on its day. */
  task: Task;
  /** The whole series, for a recurring task. */
  series?: Task;
  isNew: boolean;
  date?: string;
  /** Changes each time the editor is opened, so that reopening starts a fresh form. */
  serial: number;
}

let openSerial = 0;

interface TodayListProps {
  entries: TodayEntry[];
  copy: TaskCopy;
  locale: string;
  onOpen(task: Task, date?: string): void;
  onToggle(task: Task, date?: string): void;
}

// The rows do not change when an editor opens or closes beside them.
const TodayList = memo(function TodayList({
  entries,
  copy,
  locale,
  onOpen,
  onToggle,
}: TodayListProps) {
  if (entries.length === 0) return <p className="tw-today-empty">{copy.emptyToday}</p>;
  return (
    <div className="tw-today-list">
      {entries.map((entry) => (
        <TaskRow
          key={entry.date ? `${entry.task.id}::${entry.date}` : entry.task.id}
          task={entry.task}
          date={entry.date}
          projection={entry.projection}
          copy={copy}
          locale={locale}
          showDate={false}
          onOpen={onOpen}
          onToggle={onToggle}
          onFocus={ignoreFocus}
        />
      ))}
    </div>
  );
});

function ignoreFocus() {}

export interface TodayPageProps {
  owner: string;
  account: Account;
  locale: string;
  label: string;
}

export function TodayPage({ owner, account, locale, label }: TodayPageProps) {
  const taskActions = useTaskActions();
  const copy = useMemo(() => buildTaskCopy(locale), [locale]);
  const today = dayKey(new Date(useNow()));
  const wide = useWideWindow();
  const [open, setOpen] = useState<OpenEditor | null>(null);
  const { pending, done } = useMemo(
    () => todayEntries(account.tasks, today),
    [account.tasks, today],
  );

  const openNew = useCallback(() => {
    setOpen({ task: createTask({ title: "" }), isNew: true, serial: ++openSerial });
  }, []);

  const openExisting = useCallback((task: Task, date?: string) => {
    const recurring = isRecurring(task);
    const day = recurring ? date : undefined;
    setOpen({
      task: editorTaskView(task, day),
      series: recurring ? task : undefined,
      isNew: false,
      date: day,
      serial: ++openSerial,
    });
  }, []);

  useEffect(() => {
    const onNew = () => openNew();
    const onOpen = (event: Event) => {
      const id = (event as CustomEvent<{ id: string }>).detail?.id;
      const task = account.tasks.find((entry) => entry.id === id);
      if (task) openExisting(task);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key.toLowerCase() === "n" && (event.ctrlKey || event.metaKey) && !event.altKey) {
        if (document.querySelector(".tw-editor")) return;
        event.preventDefault();
        openNew();
      }
    };
    window.addEventListener(NEW_TASK_EVENT, onNew);
    window.addEventListener(OPEN_TASK_EVENT, onOpen);
    document.addEventListener("keydown", onKey);
    return () => {
      window.removeEventListener(NEW_TASK_EVENT, onNew);
      window.removeEventListener(OPEN_TASK_EVENT, onOpen);
      document.removeEventListener("keydown", onKey);
    };
  }, [account.tasks, openNew, openExisting]);

  const inspector = open !== null && !open.isNew && wide;

  const rows = useMemo(() => [...pending, ...done], [pending, done]);
  return (
    <div className={inspector ? "tw-today tw-today--inspecting" : "tw-today"}>
      <section className="workspace-page" aria-label={label}>
        <header className="tw-today-header">
          <h1 className="workspace-page-title">{label}</h1>
          <PressButton className="tw-new-task" onClick={openNew}>
            <Plus size={16} aria-hidden="true" />
            {copy.newTask}
          </PressButton>
        </header>
        <TodayList
          entries={rows}
          copy={copy}
          locale={locale}
          onOpen={openExisting}
          onToggle={taskActions.onToggle}
        />
      </section>
      {open && (
        <TaskEditor
          key={open.serial}
          task={open.task}
          seriesTask={open.series}
          date={open.date}
          isNew={open.isNew}
          modal={!inspector}
          copy={copy}
          locale={locale}
          onClose={() => setOpen(null)}
          onSave={taskActions.onSave}
          onDelete={taskActions.onDelete}
          onToggle={taskActions.onToggle}
          onFocus={taskActions.onFocus}
          renderExtras={(task, setTask) => (
            <TaskAttachmentsSection owner={owner} task={task} locale={locale} onChange={setTask} />
          )}
        />
      )}
    </div>
  );
}

// The frame fetches the page as a chunk of its own and takes its default export.
export default TodayPage;
