// The top-level view of the main window: the title bar, the sidebar with every page, the
// banners and the status line, and the page that is shown.
import { Suspense, useEffect, useMemo, useState, useSyncExternalStore } from "react";
import type { DesktopCloud } from "../../cloud/desktopCloud";
import { dayKey } from "../../tasks/dates";
import type { WorkspaceStore } from "../../tasks/store/workspaceStore";
import { todayCounts } from "../../tasks/todayQueries";
import { setAlwaysOnTop } from "../bridge";
import { chineseTextTag, translate, useLocale } from "../localisation";
import { applyLocale, applyTheme, markPlatform } from "../theme/rootAttributes";
import { useNow } from "../time/useNow";
import { FrameActionsContext, useFrameActions } from "./frameActions";
import { FrameServicesContext } from "./frameServices";
import { useOpenRequest } from "./useOpenRequest";
import { isTaskPage, pageLabel, visiblePages, type Page } from "./pages";
import { pageView } from "./pageViews";
import { Sidebar } from "./Sidebar";
import { StatusLine } from "./StatusLine";
import { TitleBar } from "./TitleBar";
import { useShortcuts } from "./useShortcuts";
import { TaskActionsContext, useFrameTaskActions } from "./taskActions";
import { ImportPreviewDialog } from "../../tasks/files/ImportPreviewDialog";
import { useStoreState } from "./useStoreState";

export function ApplicationFrame({ store, cloud }: { store: WorkspaceStore; cloud: DesktopCloud }) {
  const { data: workspace, status: saveStatus } = useStoreState(store);
  const cloudState = useSyncExternalStore(cloud.subscribe, cloud.getSnapshot, cloud.getSnapshot);
  const locale = useLocale(workspace.settings.locale);
  const zh = chineseTextTag(locale);
  const isZh = locale.startsWith("zh");

  const [page, setPage] = useState<Page>("today");
  const [status, setStatus] = useState("");
  const [newTaskAfterNavigation, setNewTaskAfterNavigation] = useState(false);

  const owner = workspace.owner;
  const account = workspace.accounts[owner];
  const now = useNow(workspace.timer?.endsAt ?? null);
  const today = dayKey(new Date(now));
  const counts = useMemo(() => todayCounts(account.tasks, today), [account.tasks, today]);
  const pages = visiblePages(account);
  const label = pageLabel(locale, page);
  const PageView = pageView(page);

  const openPage = useOpenRequest(page, owner, setPage);
  const actions = useFrameActions(store, locale, setStatus, openPage);
  const services = useMemo(() => ({ store, cloud }), [store, cloud]);
  const taskActions = useFrameTaskActions({
    store,
    locale,
    frame: actions,
    status,
    setStatus,
    navigate: setPage,
  });

  useShortcuts(page, setPage, () => {
    setNewTaskAfterNavigation(true);
    setPage("today");
  });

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

  return (
    <FrameServicesContext.Provider value={services}>
      <FrameActionsContext.Provider value={actions}>
        <TaskActionsContext.Provider value={taskActions}>
          <div className="desktop-workspace">
            <TitleBar
              locale={locale}
              alwaysOnTop={workspace.settings.alwaysOnTop}
              onToggleAlwaysOnTop={toggleAlwaysOnTop}
            />
            <div className="workspace-body">
              <Sidebar
                locale={locale}
                pages={pages}
                page={page}
                onNavigate={setPage}
                hour={new Date(now).getHours()}
                counts={counts}
                cloud={cloudState}
                saveStatus={saveStatus}
              />
              <main className="workspace-main" data-page={page}>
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
                    owner={owner}
                    account={account}
                    locale={locale}
                    label={label}
                  />
                </Suspense>
              </main>
            </div>
          </div>
          {taskActions.importPreview && (
            <ImportPreviewDialog
              locale={locale}
              tasks={taskActions.importPreview.tasks}
              onCancel={taskActions.cancelImport}
              onConfirm={() => void taskActions.confirmImport()}
            />
          )}
        </TaskActionsContext.Provider>
      </FrameActionsContext.Provider>
    </FrameServicesContext.Provider>
  );
}
