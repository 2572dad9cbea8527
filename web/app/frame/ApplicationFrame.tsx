// The top-level view of the main window: the title bar, the sidebar with every page, the
// banners and the status line, and the page that is shown.
import { Suspense, lazy, useEffect, useMemo, useState, useSyncExternalStore } from "react";
import type { DesktopCloud } from "../../cloud/desktopCloud";
import { CompanionView } from "../../focus/CompanionView";
import { FocusFooter } from "../../focus/FocusFooter";
import { useCompanionMode } from "../../focus/useCompanionMode";
import { useFocusTimer } from "../../focus/useFocusTimer";
import { dayKey } from "../../tasks/dates";
import type { WorkspaceStore } from "../../tasks/store/workspaceStore";
import { todayCounts } from "../../tasks/todayQueries";
import { setAlwaysOnTop } from "../../shell/bridge";
import { chineseTextTag, translate, useLocale } from "../../shell/localisation";
import { applyLocale, applyTheme, markPlatform } from "../../shell/theme/rootAttributes";
import { useNow } from "../../shell/time/useNow";
import { useFrameActions } from "../../frameContext/frameActions";
import { FrameProviders } from "./FrameProviders";
import { appViewPrefsOf } from "../../tools/appViewPrefs";
import { useDesktopWiring } from "./useDesktopWiring";
import { useOpenRequest } from "../../frameContext/useOpenRequest";
import { isTaskPage, pageLabel, visiblePages, type Page } from "../../frameContext/pages";
import { pageView } from "./pageViews";
import { Sidebar } from "./Sidebar";
import { StatusLine } from "./StatusLine";
import { TitleBar } from "./TitleBar";
import { useShortcuts } from "./useShortcuts";
import { openUpdateDownload } from "../../updates/updateDownload";
import { useFrameTaskActions } from "../../frameContext/taskActions";
import { useStoreState } from "../../frameContext/useStoreState";
import { ParcelsContext } from "../../parcels/view/parcelsContext";
import { useParcelController } from "./useParcelController";

// Chunks of their own, so the first load does not grow with them.
const TodayBanners = lazy(() => import("../notices/TodayBanners"));
const FramePalette = lazy(() => import("../palette/FramePalette"));
const ImportPreviewDialog = lazy(() =>
  import("../../tasks/files/ImportPreviewDialog").then((module) => ({
    default: module.ImportPreviewDialog,
  })),
);

/** The page the frame opens on. */
export const FIRST_PAGE: Page = "today";

export function ApplicationFrame({ store, cloud }: { store: WorkspaceStore; cloud: DesktopCloud }) {
  const { data: workspace, status: saveStatus } = useStoreState(store);
  const cloudState = useSyncExternalStore(cloud.subscribe, cloud.getSnapshot, cloud.getSnapshot);
  const locale = useLocale(workspace.settings.locale);
  const zh = chineseTextTag(locale);
  const isZh = locale.startsWith("zh");

  const [page, setPage] = useState<Page>(FIRST_PAGE);
  const [status, setStatus] = useState("");
  const [profileFocus, setProfileFocus] = useState(0);
  const [newTaskAfterNavigation, setNewTaskAfterNavigation] = useState(false);
  // The palette shows only while it is open for the current owner.
  const [paletteOwner, setPaletteOwner] = useState<string | null>(null);

  const owner = workspace.owner;
  const account = workspace.accounts[owner];
  const now = useNow(workspace.timer?.endsAt ?? null);
  const today = dayKey(new Date(now));
  const counts = useMemo(() => todayCounts(account.tasks, today), [account.tasks, today]);
  const pages = visiblePages(account);
  const label = pageLabel(locale, page);
  const PageView = pageView(page);

  const {
    companion,
    enter: enterCompanion,
    leave: leaveCompanion,
  } = useCompanionMode(workspace.settings.alwaysOnTop, locale, setStatus);
  const openPage = useOpenRequest(page, owner, setPage, companion);
  const actions = useFrameActions(store, locale, setStatus, openPage, setPage);
  const services = useMemo(() => ({ store, cloud }), [store, cloud]);
  const parcels = useParcelController(store, cloud);

  const focus = useFocusTimer(store, workspace, locale, actions);
  const taskActions = useFrameTaskActions({
    store,
    locale,
    frame: actions,
    status,
    setStatus,
    navigate: setPage,
    focus,
  });
  const desktop = useDesktopWiring({
    workspace,
    now,
    today,
    locale,
    setStatus,
    openSettings: () => setPage("settings"),
    widgetTargets: {
      companion,
      updateAccount: actions.updateAccount,
      guardedAction: actions.guardedAction,
      endTimerFor: focus.endFor,
      leaveCompanion: () => void leaveCompanion(),
      closePalette: () => setPaletteOwner(null),
      requestOpen: (taskId) => actions.requestOpen(taskId),
    },
  });

  const openPalette = () => setPaletteOwner(store.getSnapshot().data.owner);
  const paletteOpen = paletteOwner === owner;
  const paletteActions = useMemo(
    () => ({
      showPage: setPage,
      requestOpen: actions.requestOpen,
      enterCompanion: () => void enterCompanion(),
    }),
    [actions.requestOpen, enterCompanion],
  );

  const download = (url: string) => openUpdateDownload(store, url, locale, setStatus);

  useShortcuts(
    page,
    setPage,
    () => {
      setNewTaskAfterNavigation(true);
      setPage("today");
    },
    openPalette,
    companion,
  );

  useEffect(() => {
    applyLocale(locale);
    applyTheme(workspace.settings.theme);
    markPlatform();
  }, [locale, workspace.settings.theme]);

  useEffect(() => {
    document.title = label ? `Vellacor · ${label}` : "Vellacor";
  }, [label]);

  // Once a task page shows after Ctrl+N elsewhere, the page gets its own Ctrl+N.
  useEffect(() => {
    if (!newTaskAfterNavigation || !isTaskPage(page)) return;
    setNewTaskAfterNavigation(false);
    document.dispatchEvent(
      new KeyboardEvent("keydown", { key: "n", ctrlKey: true, bubbles: true, cancelable: true }),
    );
  }, [newTaskAfterNavigation, page]);

  const toggleAlwaysOnTop = () => {
    const next = !workspace.settings.alwaysOnTop;
    setAlwaysOnTop(next)
      .then(() =>
        store.update((document) =>
          document.settings.alwaysOnTop === next
            ? document
            : { ...document, settings: { ...document.settings, alwaysOnTop: next } },
        ),
      )
      .catch(() =>
        setStatus(
          isZh ? zh`無法置頂視窗，請重試。` : "Could not keep the window on top. Please retry.",
        ),
      );
  };

  if (companion) {
    return (
      <FrameProviders
        services={services}
        actions={actions}
        taskActions={taskActions}
        focus={focus}
        desktop={desktop}
        clock={appViewPrefsOf(account).timeFormat}
      >
        <CompanionView
          timer={focus.timer}
          now={now}
          counts={counts}
          locale={locale}
          onOpen={() => void leaveCompanion()}
        />
      </FrameProviders>
    );
  }

  return (
    <FrameProviders
      services={services}
      actions={actions}
      taskActions={taskActions}
      focus={focus}
      desktop={desktop}
      clock={appViewPrefsOf(account).timeFormat}
    >
      <ParcelsContext.Provider value={parcels.controller}>
        <div className="desktop-workspace">
          <TitleBar
            locale={locale}
            alwaysOnTop={workspace.settings.alwaysOnTop}
            onToggleAlwaysOnTop={toggleAlwaysOnTop}
            onCompanion={() => void enterCompanion()}
          />
          <div className="workspace-body">
            <Sidebar
              locale={locale}
              pages={pages}
              page={page}
              onNavigate={setPage}
              onAccount={() => {
                setPage("settings");
                setProfileFocus((count) => count + 1);
              }}
              hour={new Date(now).getHours()}
              counts={counts}
              parcelCount={parcels.pendingCount}
              cloud={cloudState}
              saveStatus={saveStatus}
              onOpenPalette={openPalette}
            />
            <main className="workspace-main" data-page={page}>
              {page === "today" && (
                <Suspense fallback={null}>
                  <TodayBanners locale={locale} onDownload={download} />
                </Suspense>
              )}
              {saveStatus === "error" && (
                <div className="workspace-error" role="alert">
                  <span>
                    {isZh
                      ? zh`資料尚未保存，請重試後再離開。`
                      : "Changes are not saved. Retry before leaving."}
                  </span>
                  <button type="button" onClick={() => void store.flush()}>
                    {translate(locale, "common.retry", isZh ? zh`重試` : "Retry")}
                  </button>
                </div>
              )}
              {status && (
                <StatusLine
                  locale={locale}
                  text={status}
                  onUndo={taskActions.undo}
                  onClose={() => setStatus("")}
                />
              )}
              <Suspense
                fallback={
                  <section className="workspace-page" aria-label={label} aria-busy="true" />
                }
              >
                <PageView
                  key={owner}
                  page={page}
                  owner={owner}
                  account={account}
                  locale={locale}
                  label={label}
                  profileFocus={profileFocus}
                />
              </Suspense>
            </main>
            {taskActions.importPreview && (
              <Suspense fallback={null}>
                <ImportPreviewDialog
                  locale={locale}
                  tasks={taskActions.importPreview.tasks}
                  onCancel={taskActions.cancelImport}
                  onConfirm={() => void taskActions.confirmImport()}
                />
              </Suspense>
            )}
            {paletteOpen && (
              <Suspense fallback={null}>
                <FramePalette
                  locale={locale}
                  pages={pages}
                  tasks={account.tasks}
                  actions={paletteActions}
                  onClose={() => setPaletteOwner(null)}
                />
              </Suspense>
            )}
          </div>
          {focus.timer && (
            <FocusFooter
              timer={focus.timer}
              title={account.tasks.find((task) => task.id === focus.timer!.taskId)?.title}
              now={now}
              locale={locale}
              onTogglePause={focus.togglePause}
              onEnd={focus.end}
              onComplete={() => void focus.complete()}
            />
          )}
        </div>
      </ParcelsContext.Provider>
    </FrameProviders>
  );
}
