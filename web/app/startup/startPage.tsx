// The start of the main window's page: the guards, the stored workspace (or the legacy
// snapshot migrated into a new one), the texts of the user's language, the store, and the
// application frame. Any failure before the store exists ends on the boot error screen,
// and nothing is written, so the stored files stay as they were.
import { StrictMode } from "react";
import { createRoot, type Root } from "react-dom/client";
import { loadBackendConfig } from "../../cloud/backendConfig";
import { DesktopCloud } from "../../cloud/desktopCloud";
import { ApplicationFrame, FIRST_PAGE } from "../frame/ApplicationFrame";
import { preloadPageView } from "../frame/pageViews";
import { quitDesktop, readSnapshot, setAlwaysOnTop } from "../../shell/bridge";
import { loadLocale, translate } from "../../shell/localisation";
import { whenIdle } from "../../shell/time/whenIdle";
import { migrateLegacyWorkspace, validateLegacySnapshot } from "../../tasks/legacyWorkspace";
import { createWorkspaceStore, type WorkspaceStore } from "../../tasks/store/workspaceStore";
import { isObject } from "../../tasks/structure/text";
import { validateWorkspace } from "../../tasks/workspace";
import type { Workspace } from "../../tasks/workspaceTypes";
import { bootLocale } from "./bootTexts";
import { installContextMenuGuard } from "./contextMenuGuard";
import { ErrorBoundary } from "./ErrorBoundary";
import { ErrorScreen } from "./ErrorScreen";
import { startEarly, type EarlyStart } from "./earlyStart";
import { writeWorkspace } from "./storedWorkspace";

// The texts of the stored document's language are fetched while the document is checked: the
// check keeps its language as it is, and a document that fails it leaves them unused.
function fetchStoredLocale(stored: unknown) {
  const settings = isObject(stored) ? stored.settings : undefined;
  if (isObject(settings) && typeof settings.locale === "string") void loadLocale(settings.locale);
}

// The stored document, checked and normalised; a new one migrated from the legacy
// snapshot (or the default one) when nothing is stored. Throws when neither can be used.
async function loadWorkspace(read: Promise<unknown>): Promise<Workspace> {
  const stored = await read;
  if (stored !== null) {
    fetchStoredLocale(stored);
    return validateWorkspace(stored);
  }
  const snapshot = await readSnapshot();
  const locale = bootLocale();
  if (snapshot === null) return migrateLegacyWorkspace(null, locale);
  return migrateLegacyWorkspace(validateLegacySnapshot(snapshot), locale);
}

async function showBootError(root: Root) {
  await loadLocale(bootLocale());
  root.render(
    <ErrorScreen
      kind="boot"
      onPrimary={() => location.reload()}
      onQuit={() => void quitDesktop()}
    />,
  );
}

// While changes are not stored, leaving the page asks first.
function guardLeaving(store: WorkspaceStore) {
  window.addEventListener("beforeunload", (event) => {
    if (store.isDirty()) event.preventDefault();
  });
}

// The main window's page, once its code has arrived.
export function startMainPage(early: EarlyStart): Promise<void> {
  return startPage(createRoot(document.getElementById("root")!), early);
}

export async function startPage(root: Root, early: EarlyStart = startEarly()): Promise<void> {
  installContextMenuGuard();
  // The first page's view is a chunk of its own: it is fetched while the workspace is read,
  // as are the backend's settings. The frame waits for the view, so that both are drawn in
  // one pass.
  const firstView = preloadPageView(FIRST_PAGE);
  const backendConfig = loadBackendConfig();

  let workspace: Workspace;
  try {
    await early.guarded;
    workspace = await loadWorkspace(early.stored);
  } catch {
    await showBootError(root);
    return;
  }

  const [config] = await Promise.all([
    backendConfig,
    loadLocale(workspace.settings.locale),
    firstView,
  ]);
  const store = createWorkspaceStore(workspace, writeWorkspace);
  // From now on a close goes on only when every change is stored.
  early.saveWith(() => store.flush());
  setAlwaysOnTop(workspace.settings.alwaysOnTop).catch(() => {});
  guardLeaving(store);

  const cloud = new DesktopCloud(store, { config, assistantCopyLookup: translate });
  // The collector's first check is a minute away, so its chunk is fetched after the page.
  void import("../../attachments/attachmentCollector")
    .then((collector) => collector.startAttachmentCollector(store))
    .catch(() => {});
  root.render(
    <StrictMode>
      <ErrorBoundary store={store}>
        <ApplicationFrame store={store} cloud={cloud} />
      </ErrorBoundary>
    </StrictMode>,
  );
  // The account's session, its first sync run and the sync timer wait until the first page
  // has been shown.
  whenIdle(() => {
    void cloud.initialize();
    cloud.startScheduler();
  });
}
