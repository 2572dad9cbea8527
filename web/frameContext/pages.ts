// The pages of the main window, in sidebar order, with their labels and icons.
import {
  Bot,
  CalendarCheck,
  CalendarDays,
  History,
  Package,
  Settings,
  Smile,
  Target,
  Users,
  Wallet,
  Wrench,
  type LucideIcon,
} from "lucide-react";
import type { Account } from "../tasks/workspaceTypes";
import { chineseTextTag, translate } from "../shell/localisation";

export const PAGES = [
  "today",
  "calendar",
  "goals",
  "assistant",
  "friends",
  "history",
  "moods",
  "settings",
  "parcels",
  "expenses",
  "tools",
] as const;

export type Page = (typeof PAGES)[number];

/** The pages reached with the shortcuts 1 to 9. */
export const PAGE_SHORTCUT_ORDER: readonly Page[] = PAGES.slice(0, 9);

/** The pages drawn by the task list page. */
export const TASK_PAGES: readonly Page[] = ["today", "calendar", "goals", "history"];

export const PAGE_ICONS: Record<Page, LucideIcon> = {
  today: CalendarCheck,
  calendar: CalendarDays,
  goals: Target,
  assistant: Bot,
  friends: Users,
  history: History,
  moods: Smile,
  settings: Settings,
  parcels: Package,
  expenses: Wallet,
  tools: Wrench,
};

// The locale key of a page's label, where the tables may hold one; the inline pair is its
// fallback.
const LABEL_KEYS: Partial<Record<Page, string>> = {
  today: "common.today",
  calendar: "tabs.calendar",
  goals: "goalsPage.title",
  assistant: "dorvo.title",
  friends: "tabs.friends",
  history: "history.title",
  settings: "tabs.settings",
  parcels: "parcel.sectionTitle",
};

export function pageLabel(locale: string, page: Page): string {
  const zh = chineseTextTag(locale);
  const isZh = locale.startsWith("zh");
  const inline: Record<Page, string> = isZh
    ? {
        today: zh`今天`,
        calendar: zh`日曆`,
        goals: zh`目標`,
        assistant: zh`多爾沃`,
        friends: zh`好友`,
        history: zh`任務紀錄`,
        moods: zh`心情與回顧`,
        settings: zh`設定`,
        parcels: zh`待取件`,
        expenses: zh`記帳`,
        tools: zh`工具`,
      }
    : {
        today: "Today",
        calendar: "Calendar",
        goals: "Goals",
        assistant: "Dorvo",
        friends: "Friends",
        history: "History",
        moods: "Mood and review",
        settings: "Settings",
        parcels: "Parcels to pick up",
        expenses: "Expenses",
        tools: "Tools",
      };
  const key = LABEL_KEYS[page];
  return key ? translate(locale, key, inline[page]) : inline[page];
}

interface ViewPreferences {
  appViewPrefs?: { sectionVisibility?: { expenses?: unknown } };
}

/** The pages the sidebar lists: all of them, less "expenses" when the account hides it. */
export function visiblePages(account: Account | undefined): readonly Page[] {
  const preferences = account?.cloudPreferences as ViewPreferences | undefined;
  const hidden = preferences?.appViewPrefs?.sectionVisibility?.expenses === false;
  return hidden ? PAGES.filter((page) => page !== "expenses") : PAGES;
}

export function isTaskPage(page: Page): boolean {
  return TASK_PAGES.includes(page);
}
