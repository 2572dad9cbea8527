// The task pages as the frame shows them: the account's tasks, categories, today's order
// and view preferences, and the frame's edit functions, handed to the task list page.
import { useCallback, useMemo, useSyncExternalStore } from "react";
import type { TaskAttachmentsSectionProps } from "../../attachments/TaskAttachmentsSection";
import { lazyModule, useLazyModule } from "../../shell/components/lazyModule";
import { useFrame } from "../../frameContext/frameActions";
import { useFrameServices } from "../../frameContext/frameServices";
import { useFrameCapture } from "../capture/frameCapture";
import type { PageViewProps } from "../../frameContext/pageViewProps";
import { useTaskActions } from "../../frameContext/taskActions";
import { isObject } from "../structure/text";
import { useNow } from "../../shell/time/useNow";
import { accountCategories } from "../categories/accountCategories";
import { readTodayOrder, setTodayOrder } from "../categories/todayOrder";
import { dayKey } from "../dates";
import type { Task } from "../taskTypes";
import type { Wish } from "../../trackers/wishes/wishlist";
import type { DiaryJournal } from "../../trackers/diary/diaryJournal";
import { createTask } from "../taskRecord";
import { saveTask } from "../edits/saveTask";
import type { TaskDraft } from "../editor/taskDraft";
import { draftSlotOfPage, readTaskDraft, setTaskDraft } from "../../cloud/drafts/taskDrafts";
import { ShareTaskEntry } from "../../friends/sharing/ShareTaskEntry";
import { CalendarFileTools } from "./CalendarFileTools";
import { TaskListPage, type UiPreferences } from "./TaskListPage";
import type { TaskPage } from "./taskListFilter";

// The editor's photos and voice memos are a chunk of their own, fetched like the editor.
const attachmentsModule = lazyModule(() => import("../../attachments/TaskAttachmentsSection"));

function AttachmentsSection(props: TaskAttachmentsSectionProps) {
  const attachments = useLazyModule(attachmentsModule, true);
  return attachments && <attachments.TaskAttachmentsSection {...props} />;
}

function viewPreferences(preferences: unknown): UiPreferences {
  const stored =
    isObject(preferences) && isObject(preferences.appViewPrefs) ? preferences.appViewPrefs : {};
  return {
    timeFormat: stored.timeFormat === "12h" ? "12h" : "24h",
    weekStart: stored.weekStart === "sunday" ? "sunday" : "monday",
    homeRecentRange:
      stored.homeRecentRange === "today" || stored.homeRecentRange === "month"
        ? stored.homeRecentRange
        : "week",
    sectionVisibility: isObject(stored.sectionVisibility) ? stored.sectionVisibility : {},
  };
}

export function TaskPagesView({ owner, account, locale, page }: PageViewProps) {
  const frame = useFrame();
  const actions = useTaskActions();
  const { cloud } = useFrameServices();
  const capture = useFrameCapture(locale);
  const user = useSyncExternalStore(cloud.subscribe, cloud.getSnapshot, cloud.getSnapshot).user as {
    id: string;
  } | null;
  const today = dayKey(new Date(useNow()));
  const { categories, categoryParents } = useMemo(() => accountCategories(account), [account]);
  const todayOrderIds = useMemo(() => readTodayOrder(account, today), [account, today]);
  const preferences = account.cloudPreferences;
  const uiPreferences = useMemo(() => viewPreferences(preferences), [preferences]);
  const wishlist = isObject(preferences) ? preferences.wishlist : undefined;
  const { updateAccount, showPage } = frame;
  const draftSlot = draftSlotOfPage(page);
  const newTaskDraft = useMemo(() => readTaskDraft(account, draftSlot), [account, draftSlot]);
  const onTaskDraftChange = useCallback(
    (draft: TaskDraft | null) =>
      updateAccount((current) => setTaskDraft(current, draftSlot, draft)),
    [updateAccount, draftSlot],
  );

  const onTodayOrderChange = useCallback(
    (day: string, ids: string[] | null) =>
      updateAccount((current) => setTodayOrder(current, day, ids)),
    [updateAccount],
  );
  const onWishlistChange = useCallback(
    (change: (stored: unknown) => Wish[]) =>
      updateAccount((current) => {
        const stored = isObject(current.cloudPreferences) ? current.cloudPreferences : {};
        return { ...current, cloudPreferences: { ...stored, wishlist: change(stored.wishlist) } };
      }),
    [updateAccount],
  );
  const onUpdateTaskCheckIns = useCallback(
    (taskId: string, checkIns: string[]) =>
      updateAccount((current) => ({
        ...current,
        tasks: current.tasks.map((task) =>
          task.id === taskId ? { ...task, checkIns, updatedAt: new Date().toISOString() } : task,
        ),
      })),
    [updateAccount],
  );
  const onConvertWishToGoal = useCallback(
    (wish: Wish) =>
      void frame.guardedAction(() =>
        updateAccount((current) =>
          saveTask(
            current,
            createTask({
              title: wish.title,
              note: wish.note ?? "",
              structure: { kind: "goal", goal: { target: wish.title } },
            }),
          ),
        ),
      ),
    [frame, updateAccount],
  );
  const onDiaryChange = useCallback(
    (change: (stored: unknown) => DiaryJournal) =>
      updateAccount((current) => ({ ...current, diaryJournal: change(current.diaryJournal) })),
    [updateAccount],
  );
  // Fetched once the page falls idle, so an editor's section seldom waits for it.
  useLazyModule(attachmentsModule, false);
  const renderTaskExtras = useCallback(
    (task: Task, setTask: (task: Task) => void) => (
      <AttachmentsSection owner={owner} task={task} locale={locale} onChange={setTask} />
    ),
    [owner, locale],
  );

  const userId = user?.id;
  const renderTaskShare = useCallback(
    (task: Task) =>
      userId ? <ShareTaskEntry cloud={cloud} userId={userId} task={task} locale={locale} /> : null,
    [cloud, userId, locale],
  );

  return (
    <TaskListPage
      tasks={account.tasks}
      locale={locale}
      page={page as TaskPage}
      {...actions}
      renderTaskExtras={renderTaskExtras}
      renderTaskShare={renderTaskShare}
      toolbar={page === "calendar" ? <CalendarFileTools account={account} locale={locale} /> : null}
      capture={capture}
      newTaskDraft={newTaskDraft}
      onTaskDraftChange={onTaskDraftChange}
      categories={categories}
      categoryParents={categoryParents}
      todayOrderIds={todayOrderIds}
      onTodayOrderChange={onTodayOrderChange}
      uiPreferences={uiPreferences}
      onQuickNavigate={showPage}
      owner={owner}
      userId={user?.id}
      cloud={user ? cloud : null}
      cloudSyncEnabled={account.cloudSyncEnabled !== false}
      wishlist={wishlist}
      onWishlistChange={onWishlistChange}
      onUpdateTaskCheckIns={onUpdateTaskCheckIns}
      onConvertWishToGoal={onConvertWishToGoal}
      calendarLunarDates={account.calendarLunarDates}
      periodLog={account.periodLog}
      periodSettings={account.periodSettings}
      diaryJournal={account.diaryJournal}
      onDiaryChange={onDiaryChange}
    />
  );
}

// The frame fetches the task pages as one chunk and takes its default export.
export default TaskPagesView;
