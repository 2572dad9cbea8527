// The All to-dos view's list: the non-empty timing groups, each a heading with its count and
// the rows with their countdown chips. The host page holds the search, filter and sort.
import type { TaskCopy } from "../copy/buildTaskCopy";
import type { TimeFormat } from "../row/dateLabels";
import { TaskRow } from "../row/TaskRow";
import type { Task } from "../taskTypes";
import { countdownText } from "./countdownText";
import type { PendingEntry, PendingGroup } from "./pendingGroups";
import { timingLookup } from "./timingTexts";
import "./allTodos.css";

export interface AllTodosListProps {
  groups: readonly PendingGroup[];
  copy: TaskCopy;
  locale: string;
  timeFormat?: TimeFormat;
  /** How many entries to show in all; the rest wait for the host's "show more". */
  limit?: number;
  onOpen: (task: Task, date?: string) => void;
  onToggle: (task: Task, date?: string) => void;
  onFocus: (task: Task) => void;
  /** The rows' check boxes while the host selects tasks. */
  selection?: { selected: ReadonlySet<string>; onSelect: (task: Task) => void };
}

/** The entries the list shows, group by group, within the limit. */
export function shownPendingEntries(
  groups: readonly PendingGroup[],
  limit = Number.POSITIVE_INFINITY,
): PendingEntry[] {
  return groups.flatMap((group) => group.entries).slice(0, Math.max(0, limit));
}

export function entryKey(entry: PendingEntry): string {
  return entry.date === undefined ? entry.task.id : `${entry.task.id}::${entry.date}`;
}

/** The subtitle of the view: the number of to-dos and of those in the next seven days. */
export function allTodosSummary(locale: string, totalCount: number, soonCount: number): string {
  return timingLookup(locale)("allTodos.summary")
    .replaceAll("{count}", String(totalCount))
    .replaceAll("{soon}", String(soonCount));
}

export function AllTodosList(props: AllTodosListProps) {
  const lookup = timingLookup(props.locale);
  let room = props.limit ?? Number.POSITIVE_INFINITY;
  return (
    <div className="tw-all-todos">
      {props.groups.map((group) => {
        const shown = group.entries.slice(0, Math.max(0, room));
        room -= shown.length;
        if (shown.length === 0) return null;
        const key = `allTodos.${group.key}`;
        const heading = lookup(key);
        return (
          <section key={group.key} className="tw-todo-group" data-group={group.key}>
            <h3 className="tw-todo-group-title">
              {heading === key ? group.key : heading}
              <span className="tw-todo-group-count">{group.entries.length}</span>
            </h3>
            {shown.map((entry) => (
              <TaskRow
                key={entryKey(entry)}
                task={entry.task}
                date={entry.date}
                projection={entry.projection}
                displayDate={entry.displayDate}
                timing={entry.timing}
                countdown={countdownText(entry.timing, lookup)}
                showDate
                copy={props.copy}
                locale={props.locale}
                timeFormat={props.timeFormat}
                onOpen={props.onOpen}
                onToggle={props.onToggle}
                onFocus={props.onFocus}
                selecting={props.selection !== undefined}
                selected={props.selection?.selected.has(entry.task.id) ?? false}
                onSelect={props.selection?.onSelect}
              />
            ))}
          </section>
        );
      })}
    </div>
  );
}
