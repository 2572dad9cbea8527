// The top-level view of the main window: the title bar, the sidebar with every page, the
// banners and the status line, and the page that is shown.
import { Suspense, lazy, useEffect, useMemo, useState, useSyncExternalStore } from "react";
import type { DesktopCloud } from "../../cloud/desktopCloud";
import { dayKey } from "../../tasks/dates";
import type { WorkspaceStore } from "../../tasks/store/workspaceStore";
import { todayCounts } from "../../tasks/todayQueries";
import { openExternal, setAlwaysOnTop } from "../bridge";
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
import { useStoreState } from "./useStoreState";

// Chunks of their own, so the first load does not grow with them.
const TodayBanners = lazy(() => import("../notices/TodayBanners"));
const FramePalette = lazy(() => import("../palette/FramePalette"));

export function ApplicationFrame({ store, cloud }: { store: WorkspaceStore; cloud: DesktopCloud }) {
  const { data: workspace, status: saveStatus } = useStoreState(store);
  const cloudState = useSyncExternalStore(cloud.subscribe, cloud.getSnapshot, cloud.getSnapshot);
  const locale = useLocale(workspace.settings.locale);
  const zh = chineseTextTag(locale);
  const isZh = locale.startsWith("zh");

  const [page, setPage] = useState<Page>("today");
  const [status, setStatus] = useState("");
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

  const openPage = useOpenRequest(page, owner, setPage);
  const actions = useFrameActions(store, locale, setStatus, openPage);
  const services = useMemo(() => ({ store, cloud }), [store, cloud]);

  const openPalette = () => setPaletteOwner(store.getSnapshot().data.owner);
  useShortcuts(
    page,
    setPage,
    () => {
      setNewTaskAfterNavigation(true);
      setPage("today");
    },
    openPalette,
  );

  const paletteOpen = paletteOwner === owner;
  const paletteActions = useMemo(
    () => ({ showPage: setPage, requestOpen: actions.requestOpen }),
    [actions.requestOpen],
  );

  // An update download saves the workspace first.
  const download = (url: string) => {
    void store
      .flush()
      .then(() => openExternal(url))
      .catch(() => setStatus(isZh ? zh`無法開啟連結。` : "Could not open the link."));
  };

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
              {status && <StatusLine locale={locale} text={status} onClose={() => setStatus("")} />}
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
      </FrameActionsContext.Provider>
    </FrameServicesContext.Provider>
  );
}
