// The view of every page. Each is a chunk of its own, fetched the first time its page is
// shown, so the first load stays the same however many pages there are. A page whose view
// is not part of the program yet shows the placeholder.
import { lazy, type ComponentType, type LazyExoticComponent } from "react";
import { isTaskPage, type Page } from "../../frameContext/pages";
import type { PageViewProps } from "../../frameContext/pageViewProps";

type PageView = LazyExoticComponent<ComponentType<PageViewProps>>;

// One line per page, `page: () => import("module")`: bench/first-load-size.mjs reads the
// today page's module from here.
const LOADERS: Record<Page, () => Promise<{ default: ComponentType<PageViewProps> }>> = {
  today: () => import("../../tasks/pages/TaskPagesView"),
  calendar: () => import("../../tasks/pages/TaskPagesView"),
  goals: () => import("../../tasks/pages/TaskPagesView"),
  assistant: () => import("../../assistant/view/AssistantPage"),
  friends: () => import("../../friends/FriendsPage"),
  history: () => import("../../tasks/pages/TaskPagesView"),
  moods: () => import("../../trackers/moods/MoodsPage"),
  settings: () => import("../../settings/SettingsPage"),
  parcels: () => import("../../parcels/ParcelsPage"),
  expenses: () => import("../../money/ExpensesPage"),
  tools: () => import("../../tools/ToolsPage"),
};

type ViewModule = Awaited<ReturnType<(typeof LOADERS)[Page]>>;

const views = new Map<string, PageView>();
const loading = new Map<string, Promise<ViewModule>>();
const loaded = new Map<string, ViewModule>();

const slotOf = (page: Page) => (isTaskPage(page) ? "tasks" : page);

// One fetch of a view's chunk, shared by an early start and the view; a failed one is
// forgotten, so the next showing tries again.
function loadView(page: Page) {
  const slot = slotOf(page);
  let pending = loading.get(slot);
  if (!pending) {
    pending = LOADERS[page]().then((module) => {
      loaded.set(slot, module);
      return module;
    });
    pending.catch(() => loading.delete(slot));
    loading.set(slot, pending);
  }
  return pending;
}

// React's lazy takes any thenable. A view whose chunk has arrived is handed over as one that
// answers at once, so the page renders in the same pass as the frame; a promise, even a
// settled one, answers only on a later turn, after a fallback has been drawn.
function readyOrLoading(page: Page): Promise<ViewModule> {
  const module = loaded.get(slotOf(page));
  if (!module) return loadView(page);
  const answered = { then: (onLoaded: (value: ViewModule) => unknown) => onLoaded(module) };
  return answered as unknown as Promise<ViewModule>;
}

/**
 * Starts fetching the page's view before it is first shown (the first page at start-up);
 * settles once it has arrived or failed.
 */
export function preloadPageView(page: Page): Promise<void> {
  return loadView(page).then(
    () => {},
    () => {},
  );
}

/**
 * The page's view, the same component every time, so a shown page is not remounted; the four
 * task pages share one, so its state lives on while the user moves among them.
 */
export function pageView(page: Page): PageView {
  const slot = slotOf(page);
  let view = views.get(slot);
  if (!view) {
    view = lazy(() => readyOrLoading(page));
    views.set(slot, view);
  }
  return view;
}
