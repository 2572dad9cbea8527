// The account's display preferences (the preference `appViewPrefs`): the clock format, the
// first day of the week, the home page's recent range and which sections are shown.
import type { Account } from "../tasks/workspaceTypes";

export const SECTION_KEYS = ["habits", "expenses", "period", "diary", "wishlist"] as const;
export const TIME_FORMATS = ["24h", "12h"] as const;
export const WEEK_STARTS = ["monday", "sunday"] as const;
export const RECENT_RANGES = ["today", "week", "month"] as const;

export type SectionKey = (typeof SECTION_KEYS)[number];

export interface AppViewPrefs {
  [member: string]: unknown;
  timeFormat: (typeof TIME_FORMATS)[number];
  weekStart: (typeof WEEK_STARTS)[number];
  homeRecentRange: (typeof RECENT_RANGES)[number];
  sectionVisibility: Record<SectionKey, boolean>;
}

export const DEFAULT_APP_VIEW_PREFS: AppViewPrefs = Object.freeze({
  timeFormat: "24h",
  weekStart: "monday",
  homeRecentRange: "week",
  sectionVisibility: Object.freeze({
    habits: true,
    expenses: true,
    period: true,
    diary: true,
    wishlist: true,
  }),
}) as AppViewPrefs;

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function choice<T>(choices: readonly T[], value: unknown, fallback: T): T {
  return choices.includes(value as T) ? (value as T) : fallback;
}

/** The stored preferences over the defaults; members this version does not know are kept. */
export function readAppViewPrefs(value: unknown): AppViewPrefs {
  const stored = isRecord(value) ? value : {};
  const visibility = isRecord(stored.sectionVisibility) ? stored.sectionVisibility : {};
  const defaults = DEFAULT_APP_VIEW_PREFS;
  return {
    ...stored,
    timeFormat: choice(TIME_FORMATS, stored.timeFormat, defaults.timeFormat),
    weekStart: choice(WEEK_STARTS, stored.weekStart, defaults.weekStart),
    homeRecentRange: choice(RECENT_RANGES, stored.homeRecentRange, defaults.homeRecentRange),
    sectionVisibility: {
      ...visibility,
      ...Object.fromEntries(SECTION_KEYS.map((key) => [key, visibility[key] !== false])),
    } as Record<SectionKey, boolean>,
  };
}

/** The display preferences of an account's stored cloud preferences. */
export function appViewPrefsOf(account: Account | undefined): AppViewPrefs {
  const preferences = account?.cloudPreferences;
  return readAppViewPrefs(isRecord(preferences) ? preferences.appViewPrefs : undefined);
}
