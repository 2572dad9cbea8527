// The groups of a task list with their rows, the move buttons of the manual order, and the
// button that shows more entries.
import { ArrowDown, ArrowUp } from "lucide-react";
import { memo } from "react";
import type { TaskCopy } from "../copy/buildTaskCopy";
import type { TimeFormat } from "../row/dateLabels";
import { TaskRow } from "../row/TaskRow";
import type { Task } from "../taskTypes";
import { entryKey } from "./taskEntries";
import { groupShowsDates, type ShownGroup } from "./taskGroups";

export interface MoveControls {
  /** The keys of today's open entries, in their shown order. */
  openKeys: string[];
  saving: boolean;
  upLabel: string;
  downLabel: string;
  onMove(index: number, step: -1 | 1): void;
}

export interface TaskEntryListProps {
  groups: ShownGroup[];
  hidden: number;
  copy: TaskCopy;
  locale: string;
  timeFormat?: TimeFormat;
  selecting: boolean;
  selected: ReadonlySet<string>;
  move?: MoveControls;
  onSelect(task: Task): void;
  onOpen(task: Task, date?: string): void;
  onToggle(task: Task, date?: string): void;
  onFocus(task: Task): void;
  onMore(): void;
}

// The rows do not change when an editor opens or closes beside them.
export const TaskEntryList = memo(function TaskEntryList(props: TaskEntryListProps) {
  const { copy, move } = props;
  return (
    <div className="tw-list">
      {props.groups.map((group) => (
        <section
          key={group.key}
          className="tw-group"
          data-group={group.key}
          data-tone={group.tone}
          aria-label={group.label}
        >
          {group.label && (
            <h2 className="tw-group-heading">
              <span>{group.label}</span>
              <span className="tw-group-count">{group.total}</span>
            </h2>
          )}
          <div className="tw-group-rows">
            {group.entries.map((entry) => {
              const key = entryKey(entry);
              const index = move ? move.openKeys.indexOf(key) : -1;
              const title = (entry.projection ?? entry.task).title;
              return (
                <div key={key} className="tw-entry" data-key={key}>
                  <TaskRow
                    task={entry.task}
                    date={entry.date}
                    projection={entry.projection}
                    displayDate={entry.displayDate}
                    copy={copy}
                    locale={props.locale}
                    timeFormat={props.timeFormat}
                    showDate={groupShowsDates(group)}
                    overdue={group.tone === "overdue" || undefined}
                    selecting={props.selecting}
                    selected={props.selected.has(entry.task.id)}
                    onSelect={props.onSelect}
                    onOpen={props.onOpen}
                    onToggle={props.onToggle}
                    onFocus={props.onFocus}
                  />
                  {move && index >= 0 && (
                    <span className="tw-move">
                      <button
                        type="button"
                        aria-label={`${move.upLabel}: ${title}`}
                        title={move.upLabel}
                        disabled={move.saving || index === 0}
                        onClick={() => move.onMove(index, -1)}
                      >
                        <ArrowUp size={14} aria-hidden="true" />
                      </button>
                      <button
                        type="button"
                        aria-label={`${move.downLabel}: ${title}`}
                        title={move.downLabel}
                        disabled={move.saving || index === move.openKeys.length - 1}
                        onClick={() => move.onMove(index, 1)}
                      >
                        <ArrowDown size={14} aria-hidden="true" />
                      </button>
                    </span>
                  )}
                </div>
              );
            })}
          </div>
        </section>
      ))}
      {props.hidden > 0 && (
        <button type="button" className="tw-load-more" onClick={props.onMore}>
          {`${copy.loadMore} (${props.hidden})`}
        </button>
      )}
    </div>
  );
});
