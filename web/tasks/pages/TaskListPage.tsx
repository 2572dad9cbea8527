// The one page behind "today", "calendar", "goals" and "history": it filters, sorts and
// groups the account's tasks for the page and view the user chose, and opens the task
// editor for a new or an existing task, as an inspector beside the list in a wide window
// and as a dialog otherwise.
import type { TaskCapture } from "../capture/taskCapture";
import type { PhotoCloud } from "../../trackers/photos/photoStore";
import { Plus } from "lucide-react";
import {
  lazy,
  Suspense,
  useCallback,
  useDeferredValue,
  useEffect,
  useMemo,
  useRef,
  useState,
  type ReactNode,
} from "react";
import { shortcutAccelerator, shortcutLabel } from "../../shell/bridge";
import { lazyModule, useLazyModule } from "../../shell/components/lazyModule";
import { useAfterFirstPaint } from "../../shell/components/useAfterFirstPaint";
import { PressButton } from "../../shell/components/PressButton";
import { isModalOpen } from "../../shell/modal";
import { NEW_TASK_EVENT, OPEN_TASK_EVENT } from "../../frameContext/useOpenRequest";
import { useNow } from "../../shell/time/useNow";
import type { PeriodLog, PeriodSettings } from "../../calendar/dayMath";
import type { CalendarMode } from "../../calendarPage/calendarDays";
import type { DiaryJournal } from "../../trackers/diary/diaryJournal";
import type { Wish } from "../../trackers/wishes/wishlist";
import { buildTaskCopy } from "../copy/buildTaskCopy";
import { dayKey } from "../dates";
import type { TaskDraft } from "../editor/taskDraft";
import type { EditScope } from "../edits/accountTasks";
import type { SaveOptions } from "../edits/saveTask";
import { categoryMatches } from "../categories/accountCategories";
import { goalPercent } from "../occurrences/goalMeasures";
import { isParcelTask } from "../occurrences/taskDays";
import { isRecurring } from "../recurring";
import { dayLabel, type TimeFormat } from "../row/dateLabels";
import { editorTaskView } from "../row/taskViews";
import type { Task } from "../taskTypes";
import { todayCounts } from "../todayQueries";
import { newTaskForPage, useWideWindow } from "./pageState";
import { pageTexts } from "./pageTexts";
import { TaskEmptyState } from "./TaskEmptyState";
import { TaskEntryList } from "./TaskEntryList";
import { entryKey, isTodayDayView, listEntries, type TaskEntry } from "./taskEntries";
import {
  cutGroups,
  groupTaskEntries,
  isEntryDone,
  limitGroups,
  manualOrderGroups,
  type TaskGroup,
} from "./taskGroups";
import {
  FIRST_VIEW,
  PAGE_VIEWS,
  filterCategories,
  isUnscheduled,
  listTasks,
  nextOccurrenceFrom,
  pageTasks,
  type TaskPage,
  type TaskView,
} from "./taskListFilter";
import { TaskListToolbar, type PendingSort } from "./TaskListToolbar";
import { movedSequence, mergedOrder } from "./todayOrderMove";
import { dayAgenda, recentRangeDays, upcomingCount } from "./todaySide";
import { TodaySideColumn } from "./TodaySideColumn";
import "./taskListPage.css";

// Shown only on the goals page's second tab, so fetched the first time that tab opens.
const HabitsWishlistView = lazy(() =>
  import("../../trackers/habits/HabitsWishlistView").then((module) => ({
    default: module.HabitsWishlistView,
  })),
);
// The editor, the goal cards and the All to-dos view are chunks of their own, fetched once
// the page has painted or when first needed.
const taskEditorModule = lazyModule(() => import("../editor/TaskEditor"));
const goalCardModule = lazyModule(() => import("../goals/GoalCard"));
const allTodosModule = lazyModule(() => import("../timing/allTodos"));
// The calendar is fetched the first time the calendar page shows.
const CalendarView = lazy(() =>
  import("../../calendarPage/CalendarView").then((module) => ({
    default: module.CalendarView,
  })),
);

/** How many entries a list shows at first, and how many more each "Show more" adds. */
export const PAGE_SIZE = 60;
/** Rows drawn in a list's first paint: more than a screen holds. */
export const FIRST_SCREEN_ROWS = 20;

export interface UiPreferences {
  timeFormat?: TimeFormat;
  weekStart?: string;
  homeRecentRange?: string;
  sectionVisibility?: Record<string, unknown>;
}

export interface TaskListPageProps {
  tasks: readonly Task[];
  locale: string;
  page: TaskPage;
  onSave(task: Task, scope?: EditScope, date?: string, options?: SaveOptions): Promise<void>;
  onDelete(task: Task, scope?: EditScope, date?: string): Promise<void>;
  onToggle(task: Task, date?: string): void;
  onFocus(task: Task): void;
  onDeleteMany?(tasks: Task[]): Promise<void>;
  toolbar?: ReactNode;
  renderTaskExtras?(task: Task, setTask: (task: Task) => void): ReactNode;
  /** The editor's way to share a stored task with a friend, when the user can. */
  renderTaskShare?(task: Task): ReactNode;
  /** Turns text, a photo or a voice clip into proposed tasks, for new tasks. */
  capture?: TaskCapture;
  categories?: readonly string[];
  categoryParents?: Record<string, string>;
  todayOrderIds?: readonly string[] | null;
  onTodayOrderChange?(day: string, ids: string[] | null): void | Promise<void>;
  newTaskDraft?: TaskDraft | null;
  onTaskDraftChange?(draft: TaskDraft | null): void;
  uiPreferences?: UiPreferences;
  onQuickNavigate?(page: string): void;
  userId?: string;
  /** The workspace owner, whose local attachments keep photos that are not uploaded. */
  owner: string;
  /** The signed-in cloud client that photos are uploaded through, or null. */
  cloud?: PhotoCloud | null;
  /** Whether the account syncs with the cloud; diary photos are uploaded only then. */
  cloudSyncEnabled?: boolean;
  wishlist?: unknown;
  onWishlistChange?(change: (stored: unknown) => Wish[]): void;
  onUpdateTaskCheckIns?(taskId: string, checkIns: string[]): void;
  onConvertWishToGoal?(wish: Wish): void;
  calendarLunarDates?: boolean;
  periodLog?: PeriodLog;
  periodSettings?: PeriodSettings;
  /** The account's stored diary journal, as stored; the calendar reads it. */
  diaryJournal?: unknown;
  onDiaryChange?(change: (stored: unknown) => DiaryJournal): void;
}

interface OpenEditor {
  task: Task;
  series?: Task;
  isNew: boolean;
  date?: string;
  draft?: TaskDraft;
  /** Changes each time an editor opens, so reopening starts a fresh form. */
  serial: number;
}

let openSerial = 0;

const NO_CATEGORIES: readonly string[] = [];
const NO_PARENTS: Record<string, string> = {};

function sortPending(entries: TaskEntry[], sort: PendingSort, locale: string): TaskEntry[] {
  if (sort === "deadline") return entries;
  const collator = new Intl.Collator(locale);
  return [...entries].sort((a, b) =>
    sort === "name"
      ? collator.compare(a.task.title, b.task.title)
      : a.task.createdAt < b.task.createdAt
        ? 1
        : a.task.createdAt > b.task.createdAt
          ? -1
          : 0,
  );
}

export function TaskListPage(props: TaskListPageProps) {
  const { page, locale } = props;
  const copy = useMemo(() => buildTaskCopy(locale), [locale]);
  const texts = useMemo(() => pageTexts(locale), [locale]);
  const now = useNow();
  const today = dayKey(new Date(now));
  const minute = Math.floor(now / 60_000) * 60_000;
  const wide = useWideWindow();
  const prefs = props.uiPreferences;
  const timeFormat = prefs?.timeFormat;

  const [search, setSearch] = useState("");
  const [category, setCategory] = useState("");
  const [view, setView] = useState<TaskView>(FIRST_VIEW[page]);
  const [sort, setSort] = useState<PendingSort>("deadline");
  const [calendarDate, setCalendarDate] = useState(today);
  const [calendarMode, setCalendarMode] = useState<CalendarMode>("month");
  const [editor, setEditor] = useState<OpenEditor | null>(null);
  const [selecting, setSelecting] = useState(false);
  const [selected, setSelected] = useState<ReadonlySet<string>>(new Set());
  const [limit, setLimit] = useState(PAGE_SIZE);
  const [from, setFrom] = useState("");
  const [until, setUntil] = useState("");
  const [error, setError] = useState("");
  const [reorder, setReorder] = useState(false);
  const [savingOrder, setSavingOrder] = useState(false);
  const [goalsTab, setGoalsTab] = useState<"goals" | "habits">("goals");
  const [memos, setMemos] = useState(false);
  const [shownPage, setShownPage] = useState(page);
  const searchRef = useRef<HTMLInputElement>(null);
  const deleting = useRef(false);
  const ordering = useRef(false);

  // A switch among the task pages starts the new page on its first view; the search and the
  // category stay.
  if (shownPage !== page) {
    setShownPage(page);
    setView(FIRST_VIEW[page]);
    setLimit(PAGE_SIZE);
    setSelected(new Set());
    setSelecting(false);
    setMemos(false);
    setGoalsTab("goals");
    setReorder(false);
  }

  const tasks = useMemo(() => pageTasks(props.tasks), [props.tasks]);
  // The filter's categories walk every task: worked out again only when the tasks, the
  // account's categories or the language change.
  const categoryChoices = useMemo(
    () => filterCategories(props.categories ?? NO_CATEGORIES, tasks, locale),
    [props.categories, tasks, locale],
  );
  const categoryParents = props.categoryParents ?? NO_PARENTS;
  const query = useMemo(
    () => ({ page, view, search, category, categoryParents, memos, today, from, until, locale }),
    [page, view, search, category, categoryParents, memos, today, from, until, locale],
  );
  const entries = useMemo(() => {
    const listed = listEntries(listTasks(tasks, query), query);
    return view === "pending" ? sortPending(listed, sort, locale) : listed;
  }, [tasks, query, view, sort, locale]);

  const allTodos = useLazyModule(allTodosModule, view === "pending");
  const pendingGroups = useMemo(
    () =>
      view === "pending" && allTodos
        ? allTodos.groupPendingTasks(tasks, new Date(minute), {
            query: search,
            sort,
            locale,
            matchesCategory: (name) =>
              category === "" || categoryMatches(name, category, categoryParents),
          })
        : null,
    [allTodos, view, tasks, minute, search, sort, locale, category, categoryParents],
  );
  const pendingCount = pendingGroups
    ? pendingGroups.groups.reduce((sum, group) => sum + group.entries.length, 0)
    : 0;
  const calendarTasks = useMemo(
    () => (page === "calendar" ? listTasks(tasks, query) : []),
    [page, tasks, query],
  );

  const rangeSet = from !== "" || until !== "";
  const filtered = search.trim() !== "" || category !== "" || rangeSet;
  const dayView = isTodayDayView(query);
  const storedOrder = dayView && props.todayOrderIds ? props.todayOrderIds : null;
  const groups: TaskGroup[] = useMemo(
    () =>
      storedOrder
        ? manualOrderGroups(entries, storedOrder, today, copy)
        : groupTaskEntries(entries, query, copy),
    [entries, storedOrder, today, copy, query],
  );
  const shown = useMemo(() => limitGroups(groups, limit), [groups, limit]);
  // The first paint draws a screenful of rows; the rest follow a frame later.
  const painted = useAfterFirstPaint();
  const firstScreen = useMemo(() => cutGroups(shown.groups, FIRST_SCREEN_ROWS), [shown]);

  const openKeys = useMemo(
    () =>
      groups
        .filter((group) => group.key !== "done")
        .flatMap((group) => group.entries)
        .filter((entry) => !isEntryDone(entry, today))
        .map(entryKey),
    [groups, today],
  );
  const canReorder = dayView && !filtered && !selecting && props.onTodayOrderChange !== undefined;

  const canSelect = page !== "calendar" && page !== "goals" && props.onDeleteMany !== undefined;
  // Selection works on the rows the view shows.
  const selectable = useMemo(() => {
    const rows =
      pendingGroups && allTodos
        ? allTodos.shownPendingEntries(pendingGroups.groups, limit)
        : shown.groups.flatMap((group) => group.entries);
    const seen = new Map<string, Task>();
    for (const { task } of rows) {
      if (!isRecurring(task) && task.assignmentId === undefined) seen.set(task.id, task);
    }
    return [...seen.values()];
  }, [shown, pendingGroups, allTodos, limit]);

  const counts = useMemo(
    () => (page === "today" ? todayCounts(tasks, today) : { left: 0, done: 0 }),
    [page, tasks, today],
  );
  const showSide = page === "today" && view !== "pending" && !filtered;
  const rangeDays = recentRangeDays(prefs?.homeRecentRange);
  // Counting the days ahead expands every series over up to a month: the list is painted
  // first, and the figure follows in a render after it.
  const upcomingTasks = useDeferredValue(painted && showSide && rangeDays > 0 ? tasks : null, null);
  const upcoming = useMemo(
    () => (upcomingTasks ? upcomingCount(upcomingTasks, today, rangeDays) : null),
    [upcomingTasks, today, rangeDays],
  );
  const side = useMemo(() => {
    if (!showSide) return null;
    return {
      third: rangeDays > 0 ? upcoming : tasks.filter(isUnscheduled).length,
      agenda: dayAgenda(tasks, today),
    };
  }, [showSide, rangeDays, upcoming, tasks, today]);

  const resetPaging = () => {
    setLimit(PAGE_SIZE);
    setSelected(new Set());
  };

  const changeSearch = (text: string) => {
    setSearch(text);
    setLimit(PAGE_SIZE);
  };
  const changeCategory = (name: string) => {
    setCategory(name);
    setLimit(PAGE_SIZE);
  };
  const changeSort = (next: PendingSort) => {
    setSort(next);
    setLimit(PAGE_SIZE);
  };
  const changeRange = (first: string, last: string) => {
    setFrom(first);
    setUntil(last);
  };
  const clearFilters = () => {
    setSearch("");
    setCategory("");
    setFrom("");
    setUntil("");
    resetPaging();
  };
  const chooseView = (next: TaskView) => {
    setView(next);
    setMemos(false);
    resetPaging();
  };

  // Opening an existing task and a new one; the handlers stay the same between renders so
  // the rows are not redrawn when the editor opens.
  const latest = useRef({ page, calendarDate, draft: props.newTaskDraft, tasks, today });
  latest.current = { page, calendarDate, draft: props.newTaskDraft, tasks, today };

  const openExisting = useCallback((task: Task, date?: string) => {
    const recurring = isRecurring(task);
    const day = recurring ? date : undefined;
    // The task and day already open keep their form, with whatever was typed into it.
    setEditor((open) =>
      open !== null && !open.isNew && (open.series ?? open.task).id === task.id && open.date === day
        ? open
        : {
            task: editorTaskView(task, day),
            series: recurring ? task : undefined,
            isNew: false,
            date: day,
            serial: ++openSerial,
          },
    );
  }, []);

  const openNew = useCallback(() => {
    const { page, calendarDate, draft } = latest.current;
    setEditor(
      draft
        ? { task: draft.task, isNew: true, draft, serial: ++openSerial }
        : { task: newTaskForPage(page, calendarDate), isNew: true, serial: ++openSerial },
    );
  }, []);

  const editorOpen = editor !== null;
  useEffect(() => {
    const blocked = () =>
      editorOpen || isModalOpen() || document.querySelector(".tw-inspector") !== null;
    const onNew = () => {
      if (!blocked()) openNew();
    };
    const onOpenTask = (event: Event) => {
      if (blocked()) return;
      const id = (event as CustomEvent<{ id?: unknown }>).detail?.id;
      const { tasks, today } = latest.current;
      const task = tasks.find((candidate) => candidate.id === id);
      if (!task) return;
      openExisting(task, isRecurring(task) ? nextOccurrenceFrom(task, today) : undefined);
    };
    const onKey = (event: KeyboardEvent) => {
      if (!(event.ctrlKey || event.metaKey) || event.altKey || event.shiftKey) return;
      const key = event.key.toLowerCase();
      if ((key !== "n" && key !== "f") || blocked()) return;
      event.preventDefault();
      if (key === "n") openNew();
      else {
        searchRef.current?.focus();
        searchRef.current?.select();
      }
    };
    window.addEventListener(NEW_TASK_EVENT, onNew);
    window.addEventListener(OPEN_TASK_EVENT, onOpenTask);
    document.addEventListener("keydown", onKey);
    return () => {
      window.removeEventListener(NEW_TASK_EVENT, onNew);
      window.removeEventListener(OPEN_TASK_EVENT, onOpenTask);
      document.removeEventListener("keydown", onKey);
    };
  }, [editorOpen, openNew, openExisting]);

  const showMore = useCallback(() => setLimit((current) => current + PAGE_SIZE), []);

  const toggleSelected = useCallback((task: Task) => {
    setSelected((current) => {
      const next = new Set(current);
      if (!next.delete(task.id)) next.add(task.id);
      return next;
    });
  }, []);

  const deleteSelected = async () => {
    if (deleting.current || !props.onDeleteMany) return;
    const chosen = selectable.filter((task) => selected.has(task.id));
    if (chosen.length === 0) return;
    deleting.current = true;
    setError("");
    try {
      await props.onDeleteMany(chosen);
      setSelected(new Set());
      setSelecting(false);
    } catch {
      setError(copy.saveError);
    } finally {
      deleting.current = false;
    }
  };

  const saveOrder = async (ids: string[] | null) => {
    if (ordering.current || !props.onTodayOrderChange) return;
    ordering.current = true;
    setSavingOrder(true);
    setError("");
    try {
      await props.onTodayOrderChange(today, ids);
    } catch {
      setError(texts.orderSaveFailed);
    } finally {
      ordering.current = false;
      setSavingOrder(false);
    }
  };

  const move = (index: number, step: -1 | 1) => {
    const sequence = movedSequence(openKeys, index, step);
    if (sequence) void saveOrder(mergedOrder(props.todayOrderIds ?? null, sequence));
  };

  const visibility = prefs?.sectionVisibility ?? {};
  const hasHabitsTab =
    page === "goals" && (visibility.habits !== false || visibility.wishlist !== false);
  const habitsShown = hasHabitsTab && goalsTab === "habits";
  const pending = view === "pending";
  const title = pending ? texts.allTodos : copy[page];
  const newLabel = page === "goals" ? copy.newGoal : copy.newTask;
  const total = counts.left + counts.done;
  const donePercent = total > 0 ? Math.round((counts.done / total) * 100) : 0;

  const links = useMemo(() => {
    if (!props.onQuickNavigate) return [];
    const list: { page: string; label: string }[] = [];
    if (visibility.expenses !== false) list.push({ page: "expenses", label: texts.expenses });
    if (visibility.diary !== false) list.push({ page: "moods", label: texts.diary });
    return list;
  }, [props.onQuickNavigate, visibility.expenses, visibility.diary, texts]);

  const goals = page === "goals" && !habitsShown ? goalSummary(entries) : null;
  const editorModule = useLazyModule(taskEditorModule, editor !== null);
  const goalCards = useLazyModule(goalCardModule, page === "goals");
  // An editor shows once its chunk has arrived.
  const shownEditor = editorModule && editor;
  const inspector = shownEditor !== null && !shownEditor.isNew && wide;

  const emptyHeading = filtered
    ? pending
      ? texts.allTodosNoResults
      : copy.noResults
    : page === "goals"
      ? copy.emptyGoals
      : page === "today" && view === "today"
        ? copy.emptyToday
        : pending
          ? texts.allTodosEmpty
          : copy.empty;
  const unscheduledCount =
    !filtered && page === "today" && view === "today" ? tasks.filter(isUnscheduled).length : 0;

  const moreButton = (count: number) =>
    count > limit && (
      <button
        type="button"
        className="tw-load-more"
        onClick={() => setLimit((current) => current + PAGE_SIZE)}
      >
        {`${copy.loadMore} (${count - limit})`}
      </button>
    );

  // All to-dos shows nothing until its chunk has arrived.
  const list =
    pending && !pendingGroups ? null : (pending ? pendingCount : entries.length) === 0 ? (
      <TaskEmptyState
        filtered={filtered}
        heading={emptyHeading}
        clearLabel={copy.clearFilters}
        newLabel={newLabel}
        unscheduledLabel={
          unscheduledCount > 0
            ? copy.viewUnscheduled.replace("{count}", String(unscheduledCount))
            : undefined
        }
        onClear={clearFilters}
        onNew={openNew}
        onUnscheduled={() => chooseView("unscheduled")}
      />
    ) : pendingGroups && allTodos ? (
      <>
        <allTodos.AllTodosList
          groups={pendingGroups.groups}
          limit={limit}
          copy={copy}
          locale={locale}
          timeFormat={timeFormat}
          onOpen={openExisting}
          onToggle={props.onToggle}
          onFocus={props.onFocus}
          selection={selecting ? { selected, onSelect: toggleSelected } : undefined}
        />
        {moreButton(pendingCount)}
      </>
    ) : page === "goals" ? (
      goalCards && (
        <>
          <div className="tw-goal-grid">
            {entries.slice(0, limit).map((entry) => (
              <goalCards.GoalCard
                key={entryKey(entry)}
                task={entry.task}
                date={entry.date}
                copy={copy}
                locale={locale}
                today={today}
                onOpen={openExisting}
                onSave={props.onSave}
                onToggle={props.onToggle}
              />
            ))}
          </div>
          {moreButton(entries.length)}
        </>
      )
    ) : (
      <TaskEntryList
        groups={painted ? shown.groups : firstScreen}
        hidden={painted ? shown.hidden : 0}
        copy={copy}
        locale={locale}
        timeFormat={timeFormat}
        selecting={selecting}
        selected={selected}
        move={
          canReorder && reorder
            ? {
                openKeys,
                saving: savingOrder,
                upLabel: texts.moveUp,
                downLabel: texts.moveDown,
                onMove: move,
              }
            : undefined
        }
        onSelect={toggleSelected}
        onOpen={openExisting}
        onToggle={props.onToggle}
        onFocus={props.onFocus}
        onMore={showMore}
      />
    );

  return (
    <div className={inspector ? "tw-task-page has-inspector" : "tw-task-page"} data-page={page}>
      <section className="workspace-page tw-task-main" aria-label={title}>
        <header className="tw-page-header">
          <div className="tw-page-titles">
            {page === "today" && !pending && (
              <p className="tw-eyebrow">{dayLabel(today, locale, true)}</p>
            )}
            <h1 className="workspace-page-title">{title}</h1>
            {pendingGroups && allTodos && (
              <p className="tw-page-subtitle">
                {allTodos.allTodosSummary(
                  locale,
                  pendingGroups.totalCount,
                  pendingGroups.soonCount,
                )}
              </p>
            )}
          </div>
          {page === "today" && !pending && total > 0 && (
            <div className="tw-progress">
              <svg viewBox="0 0 36 36" className="tw-ring" aria-hidden="true">
                <circle cx="18" cy="18" r="15" />
                <circle
                  cx="18"
                  cy="18"
                  r="15"
                  pathLength={100}
                  strokeDasharray={`${donePercent} 100`}
                />
              </svg>
              <span>
                {counts.left === 0
                  ? copy.allDone
                  : copy.summary
                      .replace("{left}", String(counts.left))
                      .replace("{done}", String(counts.done))}
              </span>
            </div>
          )}
          <div className="tw-page-actions">
            {props.toolbar}
            <PressButton
              className="tw-new-task"
              title={shortcutLabel("N")}
              aria-keyshortcuts={shortcutAccelerator("N")}
              onClick={openNew}
            >
              <Plus size={16} aria-hidden="true" />
              {newLabel}
            </PressButton>
          </div>
        </header>

        {hasHabitsTab && (
          <div className="tw-tabs" role="tablist">
            <button
              type="button"
              role="tab"
              aria-selected={goalsTab === "goals"}
              onClick={() => setGoalsTab("goals")}
            >
              {copy.goals}
            </button>
            <button
              type="button"
              role="tab"
              aria-selected={goalsTab === "habits"}
              onClick={() => setGoalsTab("habits")}
            >
              {texts.habitsTab}
            </button>
          </div>
        )}

        {habitsShown ? (
          <Suspense fallback={null}>
            <HabitsWishlistView
              key={props.userId ?? "guest"}
              locale={locale}
              tasks={props.tasks.filter((task) => !isParcelTask(task))}
              wishlist={props.wishlist}
              onUpdateTaskCheckIns={props.onUpdateTaskCheckIns ?? ignore}
              onUpdateWishlist={props.onWishlistChange ?? ignore}
              onConvertWishToGoal={props.onConvertWishToGoal ?? ignore}
              owner={props.owner}
              userId={props.userId ?? null}
              cloud={props.cloud ?? null}
            />
          </Suspense>
        ) : (
          <>
            <TaskListToolbar
              page={page}
              view={view}
              views={PAGE_VIEWS[page]}
              memos={memos}
              copy={copy}
              texts={texts}
              locale={locale}
              searchRef={searchRef}
              search={search}
              category={category}
              categories={categoryChoices}
              categoryParents={categoryParents}
              sort={sort}
              from={from}
              until={until}
              entryCount={pending ? pendingCount : entries.length}
              filtered={filtered}
              reorder={
                canReorder
                  ? {
                      on: reorder,
                      showToggle: openKeys.length > 1,
                      canReset: props.todayOrderIds != null,
                      saving: savingOrder,
                    }
                  : undefined
              }
              selection={canSelect ? { on: selecting } : undefined}
              error={error}
              onSearch={changeSearch}
              onCategory={changeCategory}
              onSort={changeSort}
              onRange={changeRange}
              onClearFilters={clearFilters}
              onView={chooseView}
              onReorderToggle={() => setReorder((on) => !on)}
              onResetOrder={() => void saveOrder(null)}
              onSelectionToggle={() => {
                setSelecting((on) => !on);
                setSelected(new Set());
              }}
            />
            {selecting && (
              <div className="tw-selection-bar">
                <span>{`${selected.size} / ${selectable.length}`}</span>
                <button
                  type="button"
                  onClick={() =>
                    setSelected(
                      selected.size === selectable.length && selectable.length > 0
                        ? new Set()
                        : new Set(selectable.map((task) => task.id)),
                    )
                  }
                >
                  {copy.selectAll}
                </button>
                <button
                  type="button"
                  disabled={selected.size === 0}
                  onClick={() => void deleteSelected()}
                >
                  {copy.deleteSelected}
                </button>
              </div>
            )}
            {goals && goals.count > 0 && (
              <div className="tw-goal-summary">
                <span>{copy.goalSummary}</span>
                <strong>{`${goals.average}%`}</strong>
                {view === "ongoing" && (
                  <span>{copy.goalCount.replace("{count}", String(entries.length))}</span>
                )}
                <progress max={100} value={goals.average} />
              </div>
            )}
            {page === "calendar" ? (
              <Suspense fallback={null}>
                <CalendarView
                  tasks={calendarTasks}
                  date={calendarDate}
                  onDateChange={setCalendarDate}
                  mode={calendarMode}
                  onModeChange={setCalendarMode}
                  locale={locale}
                  copy={copy}
                  calendarLunarDates={props.calendarLunarDates}
                  periodLog={props.periodLog}
                  periodSettings={props.periodSettings}
                  weekStart={prefs?.weekStart === "sunday" ? "sunday" : "monday"}
                  timeFormat={timeFormat}
                  showDiary={visibility.diary !== false}
                  diary={{
                    owner: props.owner,
                    userId: props.userId ?? null,
                    cloud: props.cloudSyncEnabled === false ? null : (props.cloud ?? null),
                  }}
                  diaryJournal={props.diaryJournal}
                  onDiaryChange={props.onDiaryChange ?? ignore}
                  onOpen={openExisting}
                  onToggle={props.onToggle}
                  onFocus={props.onFocus}
                  onCreate={openNew}
                />
              </Suspense>
            ) : showSide && side ? (
              <div className="tw-split">
                <div className="tw-split-list">{list}</div>
                <TodaySideColumn
                  copy={copy}
                  texts={texts}
                  locale={locale}
                  timeFormat={timeFormat}
                  left={counts.left}
                  done={counts.done}
                  rangeDays={rangeDays}
                  third={side.third}
                  memos={memos}
                  agenda={side.agenda}
                  links={links}
                  onMemos={() => {
                    setMemos((on) => !on);
                    resetPaging();
                  }}
                  onNavigate={(target) => props.onQuickNavigate?.(target)}
                  onOpen={openExisting}
                />
              </div>
            ) : (
              list
            )}
          </>
        )}
      </section>
      {editorModule && shownEditor && (
        <aside className={inspector ? "tw-inspector" : "tw-editor-host"}>
          <editorModule.TaskEditor
            key={shownEditor.serial}
            task={shownEditor.task}
            seriesTask={shownEditor.series}
            date={shownEditor.date}
            isNew={shownEditor.isNew}
            modal={!inspector}
            copy={copy}
            locale={locale}
            categories={props.categories}
            categoryParents={props.categoryParents}
            initialDraft={shownEditor.isNew ? shownEditor.draft : undefined}
            onDraftChange={shownEditor.isNew ? props.onTaskDraftChange : undefined}
            onClose={() => setEditor(null)}
            onSave={props.onSave}
            onDelete={props.onDelete}
            onToggle={props.onToggle}
            onFocus={props.onFocus}
            renderExtras={props.renderTaskExtras}
            renderShare={props.renderTaskShare}
            capture={shownEditor.isNew ? props.capture : undefined}
          />
        </aside>
      )}
    </div>
  );
}

function ignore() {}

/** The listed goals' mean progress, over the goals that have one. */
function goalSummary(entries: TaskEntry[]): { count: number; average: number } {
  const values = entries
    .map((entry) => goalPercent(entry.task))
    .filter((value): value is number => value !== undefined);
  if (values.length === 0) return { count: 0, average: 0 };
  return {
    count: values.length,
    average: Math.round(values.reduce((sum, value) => sum + value, 0) / values.length),
  };
}

export default TaskListPage;
