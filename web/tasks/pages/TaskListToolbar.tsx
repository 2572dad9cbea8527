// The controls under a task page's heading: search, category, sort, the manual order and
// selection toggles, the view buttons, the history range and the error line.
import { X } from "lucide-react";
import type { RefObject } from "react";
import { shortcutAccelerator, shortcutLabel } from "../../shell/bridge";
import { categoryLabel } from "../../shell/localisation";
import type { TaskCopy } from "../copy/buildTaskCopy";
import type { PageTexts } from "./pageTexts";
import type { TaskPage, TaskView } from "./taskListFilter";
import { DateField } from "../../shell/components/dateFields";

export type PendingSort = "deadline" | "name" | "createdAt";

export interface TaskListToolbarProps {
  page: TaskPage;
  view: TaskView;
  views: TaskView[];
  memos: boolean;
  copy: TaskCopy;
  texts: PageTexts;
  locale: string;
  searchRef: RefObject<HTMLInputElement | null>;
  search: string;
  category: string;
  categories: string[];
  categoryParents: Record<string, string>;
  sort: PendingSort;
  from: string;
  until: string;
  entryCount: number;
  filtered: boolean;
  /** Reorder controls, when the manual order can be changed now. */
  reorder?: { on: boolean; showToggle: boolean; canReset: boolean; saving: boolean };
  /** The selection toggle, when the page offers selection. */
  selection?: { on: boolean };
  error: string;
  onSearch(text: string): void;
  onCategory(name: string): void;
  onSort(sort: PendingSort): void;
  onRange(from: string, until: string): void;
  onClearFilters(): void;
  onView(view: TaskView): void;
  onReorderToggle(): void;
  onResetOrder(): void;
  onSelectionToggle(): void;
}

function categoryText(locale: string, name: string, parents: Record<string, string>): string {
  const own = categoryLabel(locale, name);
  return Object.hasOwn(parents, name) ? `${categoryLabel(locale, parents[name])} / ${own}` : own;
}

export function TaskListToolbar(props: TaskListToolbarProps) {
  const { copy, texts, view } = props;
  const pending = view === "pending";
  const viewLabel: Record<TaskView, string> = {
    today: copy.todayFilter,
    pending: texts.allTodos,
    upcoming: copy.upcoming,
    unscheduled: copy.unscheduled,
    all: copy.all,
    ongoing: copy.ongoing,
    completed: copy.completed,
    archived: copy.archived,
  };
  const placeholder = pending ? texts.allTodosSearch : copy.search;
  return (
    <div className="tw-toolbar">
      <div className="tw-toolbar-row">
        <span className="tw-search">
          <input
            ref={props.searchRef}
            type="search"
            value={props.search}
            placeholder={placeholder}
            aria-label={placeholder}
            title={shortcutLabel("F")}
            aria-keyshortcuts={shortcutAccelerator("F")}
            onChange={(event) => props.onSearch(event.target.value)}
            onKeyDown={(event) => {
              if (event.key === "Escape" && props.search !== "") {
                event.preventDefault();
                event.stopPropagation();
                props.onSearch("");
              }
            }}
          />
          {props.search !== "" && (
            <button type="button" aria-label={copy.close} onClick={() => props.onSearch("")}>
              <X size={14} aria-hidden="true" />
            </button>
          )}
        </span>
        {(props.categories.length > 0 || props.category !== "") && (
          <select
            aria-label={copy.category}
            value={props.category}
            onChange={(event) => props.onCategory(event.target.value)}
          >
            <option value="">{copy.allCategories}</option>
            {props.categories.map((name) => (
              <option key={name} value={name}>
                {categoryText(props.locale, name, props.categoryParents)}
              </option>
            ))}
          </select>
        )}
        {pending && (
          <label className="tw-sort">
            {texts.sortLabel}
            <select
              value={props.sort}
              onChange={(event) => props.onSort(event.target.value as PendingSort)}
            >
              <option value="deadline">{texts.sortDeadline}</option>
              <option value="name">{texts.sortName}</option>
              <option value="createdAt">{texts.sortCreatedAt}</option>
            </select>
          </label>
        )}
        {props.reorder?.showToggle && (
          <button
            type="button"
            aria-pressed={props.reorder.on}
            disabled={props.reorder.saving}
            onClick={props.onReorderToggle}
          >
            {props.reorder.on ? texts.reorderDone : texts.reorder}
          </button>
        )}
        {props.reorder?.on && props.reorder.canReset && (
          <button type="button" disabled={props.reorder.saving} onClick={props.onResetOrder}>
            {texts.resetOrder}
          </button>
        )}
        {props.filtered && (
          <button type="button" onClick={props.onClearFilters}>
            {copy.clearFilters}
          </button>
        )}
        {props.selection && (
          <button type="button" aria-pressed={props.selection.on} onClick={props.onSelectionToggle}>
            {props.selection.on ? copy.cancel : copy.selectTasks}
          </button>
        )}
      </div>
      {props.views.length > 0 && (
        <div className="tw-toolbar-row tw-views">
          {props.views.map((name) => (
            <button
              key={name}
              type="button"
              aria-pressed={name === view && !props.memos}
              onClick={() => props.onView(name)}
            >
              {viewLabel[name]}
            </button>
          ))}
          <span className="tw-task-count">
            {(props.entryCount === 1 ? copy.taskCountOne : copy.taskCount).replace(
              "{count}",
              String(props.entryCount),
            )}
          </span>
        </div>
      )}
      {props.page === "history" && (
        <div className="tw-toolbar-row tw-range">
          <label>
            {copy.from}
            <DateField
              locale={props.locale}
              value={props.from}
              onChange={(value) => props.onRange(value, props.until)}
            />
          </label>
          <label>
            {copy.until}
            <DateField
              locale={props.locale}
              value={props.until}
              min={props.from || undefined}
              onChange={(value) => props.onRange(props.from, value)}
            />
          </label>
        </div>
      )}
      {props.error && (
        <p className="tw-error" role="alert">
          {props.error}
        </p>
      )}
    </div>
  );
}
