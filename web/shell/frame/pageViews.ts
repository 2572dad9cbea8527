// The view of every page. Each is a chunk of its own, fetched the first time its page is
// shown, so the first load stays the same however many pages there are. A page whose view
// is not part of the program yet shows the placeholder.
import { lazy, type ComponentType, type LazyExoticComponent } from "react";
import type { Account } from "../../tasks/workspaceTypes";
import type { Page } from "./pages";

/** What the frame gives every page's view; a view reads the props it needs. */
export interface PageViewProps {
  owner: string;
  account: Account;
  locale: string;
  label: string;
}

type PageView = LazyExoticComponent<ComponentType<PageViewProps>>;

// One line per page, `page: () => import("module")`: bench/first-load-size.mjs reads the
// today page's module from here.
const LOADERS: Record<Page, () => Promise<{ default: ComponentType<PageViewProps> }>> = {
  today: () => import("../../tasks/today/TodayPage"),
  calendar: () => import("./PagePlaceholder"),
  goals: () => import("./PagePlaceholder"),
  assistant: () => import("./PagePlaceholder"),
  friends: () => import("./PagePlaceholder"),
  history: () => import("./PagePlaceholder"),
  moods: () => import("./PagePlaceholder"),
  settings: () => import("../../settings/SettingsPage"),
  parcels: () => import("./PagePlaceholder"),
  expenses: () => import("../../money/ExpensesPage"),
  tools: () => import("./PagePlaceholder"),
};

const views = new Map<Page, PageView>();

/** The page's view, the same component every time, so a shown page is not remounted. */
export function pageView(page: Page): PageView {
  let view = views.get(page);
  if (!view) {
    view = lazy(LOADERS[page]);
    views.set(page, view);
  }
  return view;
}
