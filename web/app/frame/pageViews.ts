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

const views = new Map<string, PageView>();
const loading = new Map<string, ReturnType<(typeof LOADERS)[Page]>>();

const slotOf = (page: Page) => (isTaskPage(page) ? "tasks" : page);

// One fetch of a view's chunk, shared by an early start and the view; a failed one is
// forgotten, so the next showing tries again.
function loadView(page: Page) {
  const slot = slotOf(page);
  let pending = loading.get(slot);
  if (!pending) {
    pending = LOADERS[page]();
    pending.catch(() => loading.delete(slot));
    loading.set(slot, pending);
  }
  return pending;
}

/** Starts fetching the page's view before it is first shown (the first page at start-up). */
export function preloadPageView(page: Page): void {
  loadView(page).catch(() => {});
}

/**
 * The page's view, the same component every time, so a shown page is not remounted; the four
 * task pages share one, so its state lives on while the user moves among them.
 */
export function pageView(page: Page): PageView {
  const slot = slotOf(page);
  let view = views.get(slot);
  if (!view) {
    view = lazy(() => loadView(page));
    views.set(slot, view);
  }
  return view;
}
