// One task line of the task views: the complete button (or a check box while selecting),
// the title with its meta line, and the focus and details buttons.
import { Check, Flag, Info, ListChecks, MapPin, Play, Repeat, Users } from "lucide-react";
import { PressButton } from "../../shell/components/PressButton";
import { categoryLabel } from "../../shell/localisation";
import { useNow } from "../../shell/time/useNow";
import type { TaskCopy } from "../copy/buildTaskCopy";
import { dayKey } from "../dates";
import { projectOccurrence } from "../occurrences/project";
import { isCompletedOn, taskAnchorDay } from "../occurrences/taskDays";
import { isRecurring } from "../recurring";
import type { Task } from "../taskTypes";
import type { TaskTiming } from "../timing/taskTiming";
import { isOverdue } from "../todayQueries";
import { clockTime, dayLabel, deadlineLabel, taskTimeRange, type TimeFormat } from "./dateLabels";
import { editorTaskView } from "./taskViews";

export interface TaskRowProps {
  task: Task;
  /** The occurrence day of a recurring task's entry. */
  date?: string;
  /** The task as it is on that day. */
  projection?: Task;
  displayDate?: string;
  copy: TaskCopy;
  locale: string;
  showDate?: boolean;
  /** The host lists the row in its overdue group. */
  overdue?: boolean;
  timeFormat?: TimeFormat;
  /** The All to-dos view's timing: drives the overdue mark, the time and a countdown chip. */
  timing?: TaskTiming;
  /** The countdown chip's text, which the All to-dos view words for the timing. */
  countdown?: string;
  selecting?: boolean;
  selected?: boolean;
  onSelect?: (task: Task) => void;
  onOpen: (task: Task, date?: string) => void;
  onToggle: (task: Task, date?: string) => void;
  onFocus: (task: Task) => void;
}

const PRIORITY_FLAG = 75;

export function TaskRow(props: TaskRowProps) {
  const { task, date, copy, locale } = props;
  const today = dayKey(new Date(useNow()));
  const shown = props.projection ?? editorTaskView(task, date);
  const done = isCompletedOn(task, date ?? today);
  const shared = task.assignmentId !== undefined;
  const recurring = isRecurring(task);
  const timing = props.timing;
  const overdue = timing ? timing.state === "overdue" : props.overdue || isOverdue(task, today);
  // The All to-dos countdown chip says "Overdue" itself; the row then shows no second mark.
  const countdownShown = timing !== undefined && props.countdown !== undefined;
  const selectable = !recurring && !shared;
  const open = () => props.onOpen(task, date);

  const shownDay = props.displayDate ?? date ?? taskAnchorDay(shown);
  let time: string;
  if (!timing) {
    time =
      taskTimeRange(shown, locale, props.timeFormat) ||
      deadlineLabel(shown, copy.dueAt, locale, shownDay, props.timeFormat);
  } else if (timing.date === null || timing.dateOnly) time = "";
  else if (timing.kind === "start") time = taskTimeRange(shown, locale, props.timeFormat);
  else time = clockTime(timing.date, locale, props.timeFormat);
  const items = shown.structure?.items ?? [];
  const focusTask =
    props.projection ?? (recurring && date !== undefined ? projectOccurrence(task, date) : shown);

  return (
    <div className="tw-row" data-done={done || undefined} data-overdue={overdue || undefined}>
      {props.selecting ? (
        // Rows that cannot be selected (series, shared tasks) keep an unavailable box, so
        // the whole list shows one kind of control while selecting.
        <input
          type="checkbox"
          className="tw-row-select"
          aria-label={`${copy.selectTasks}: ${shown.title}`}
          checked={selectable && (props.selected ?? false)}
          disabled={!selectable}
          onChange={() => props.onSelect?.(task)}
        />
      ) : (
        <PressButton
          className="tw-row-complete"
          role="checkbox"
          aria-checked={done}
          aria-label={`${done ? copy.reopen : copy.complete}: ${shown.title}`}
          disabled={shared || (recurring && date === undefined)}
          onClick={() => props.onToggle(task, date)}
        >
          {done && <Check size={14} aria-hidden="true" />}
        </PressButton>
      )}

      <PressButton className="tw-row-main" onClick={open}>
        <span className="tw-row-title">{shown.title}</span>
        <span className="tw-row-meta">
          {overdue && !countdownShown && <span className="tw-row-overdue">{copy.overdueChip}</span>}
          {props.showDate !== false && shownDay && (
            <span className="tw-row-date" data-overdue={overdue || undefined}>
              {dayLabel(shownDay, locale)}
            </span>
          )}
          {shown.calendarAllDay === true && <span>{copy.allDay}</span>}
          {time && <span className="tw-row-time">{time}</span>}
          {shown.location && (
            <span className="tw-row-location">
              <MapPin size={12} aria-hidden="true" />
              {shown.location}
            </span>
          )}
          {shown.category && (
            <span className="tw-row-category">{categoryLabel(locale, shown.category)}</span>
          )}
          {recurring && (
            <span className="tw-row-repeat" role="img" aria-label={copy.repeatTask}>
              <Repeat size={12} aria-hidden="true" />
            </span>
          )}
          {shared && (
            <span className="tw-row-shared">
              <Users size={12} aria-hidden="true" />
              {copy.shared}
            </span>
          )}
          {items.length > 0 && (
            <span className="tw-row-checklist">
              <ListChecks size={12} aria-hidden="true" />
              {items.filter((item) => item.isCompleted).length}/{items.length}
            </span>
          )}
          {shown.priority >= PRIORITY_FLAG && (
            <span className="tw-row-priority" role="img" aria-label={copy.priority}>
              <Flag size={12} aria-hidden="true" />
            </span>
          )}
          {countdownShown && (
            <span className={`tw-todo-countdown tw-todo-countdown--${timing.state}`}>
              {props.countdown}
            </span>
          )}
        </span>
      </PressButton>

      {!done && (
        <>
          <PressButton
            className="tw-row-action"
            aria-label={`${copy.focus}: ${shown.title}`}
            onClick={() => props.onFocus(focusTask)}
          >
            <Play size={14} aria-hidden="true" />
          </PressButton>
          <PressButton
            className="tw-row-action"
            aria-label={`${copy.taskDetails}: ${shown.title}`}
            onClick={open}
          >
            <Info size={14} aria-hidden="true" />
          </PressButton>
        </>
      )}
    </div>
  );
}
