// Moods: one per day, applied to the account as it is stored now, and their statistics.
import { dayKeyIndex, shiftDayKey } from "../../calendar/dayMath";
import { dayKey } from "../../tasks/dates";
import type { Task } from "../../tasks/taskTypes";
import type { Account, MoodEntry } from "../../tasks/workspaceTypes";
import { completionRecords, countsForReview } from "../review/yearStats";

export const MOOD_KINDS = [
  "excited",
  "happy",
  "idle",
  "thinking",
  "sleepy",
  "alert",
  "concerned",
  "sad",
  "angry",
] as const;
export type MoodKind = (typeof MOOD_KINDS)[number];

export function isMoodKind(value: unknown): value is MoodKind {
  return (MOOD_KINDS as readonly unknown[]).includes(value);
}

function deletedDays(account: Account): Record<string, string> {
  const value = account.moodDeleted;
  return typeof value === "object" && value !== null && !Array.isArray(value)
    ? { ...(value as Record<string, string>) }
    : {};
}

/** The day's entry: the later one when the list holds several. */
export function moodOfDay(entries: readonly MoodEntry[], day: string): MoodEntry | undefined {
  let found: MoodEntry | undefined;
  for (const entry of entries) if (entry.day === day) found = entry;
  return found;
}

/**
 * The account with the day's mood set: the day's entries are replaced by one that keeps the
 * existing id, and the day leaves the cleared list. A future or invalid day changes nothing.
 */
export function chooseMood(
  account: Account,
  day: string,
  mood: string,
  note: string,
  now: Date,
  newId: () => string = () => crypto.randomUUID(),
): Account {
  if (dayKeyIndex(day) === null || day > dayKey(now)) return account;
  const existing = moodOfDay(account.moodEntries, day);
  const moodDeleted = deletedDays(account);
  delete moodDeleted[day];
  const entry: MoodEntry = {
    id: existing?.id ?? newId(),
    day,
    mood,
    note,
    createdAt: now.toISOString(),
  };
  return {
    ...account,
    moodDeleted,
    moodEntries: [...account.moodEntries.filter((item) => item.day !== day), entry],
  };
}

export function clearMood(account: Account, day: string, now: Date): Account {
  const moodDeleted = deletedDays(account);
  moodDeleted[day] = now.toISOString();
  return {
    ...account,
    moodDeleted,
    moodEntries: account.moodEntries.filter((item) => item.day !== day),
  };
}

export interface MonthMoodStats {
  daysLogged: number;
  topMood: MoodKind | null;
  tasksCompleted: number;
  tasksTotal: number;
}

/** The statistics of a month (`YYYY-MM`) over its entries with a known mood. */
export function monthMoodStats(
  entries: readonly MoodEntry[],
  tasks: readonly Task[],
  month: string,
): MonthMoodStats {
  const byDay = new Map<string, MoodKind>();
  for (const entry of entries) {
    if (entry.day.startsWith(`${month}-`) && isMoodKind(entry.mood))
      byDay.set(entry.day, entry.mood);
  }
  const counts = new Map<MoodKind, number>();
  for (const mood of byDay.values()) counts.set(mood, (counts.get(mood) ?? 0) + 1);
  let topMood: MoodKind | null = null;
  for (const [mood, count] of counts) {
    if (topMood === null || count > (counts.get(topMood) ?? 0)) topMood = mood;
  }
  const counted = tasks.filter(countsForReview);
  return {
    daysLogged: byDay.size,
    topMood,
    tasksCompleted: counted.filter((task) => task.isCompleted).length,
    tasksTotal: counted.length,
  };
}

/** The number of blank cells before the 1st of a month, for a week starting Monday or Sunday. */
export function leadingBlankCells(month: string, weekStart: "monday" | "sunday"): number {
  const index = dayKeyIndex(`${month}-01`);
  if (index === null) return 0;
  const weekday = (((index + 4) % 7) + 7) % 7; // 1970-01-01 was a Thursday; 0 = Sunday
  return weekStart === "sunday" ? weekday : (weekday + 6) % 7;
}

/** The first day of the week that holds the day. */
export function weekStartDay(day: string, weekStart: "monday" | "sunday"): string {
  const index = dayKeyIndex(day);
  if (index === null) return day;
  const weekday = (((index + 4) % 7) + 7) % 7;
  return shiftDayKey(day, -(weekStart === "sunday" ? weekday : (weekday + 6) % 7));
}

/** This week's logged moods and completed tasks, which the weekly portrait is written from. */
export function weeklyPortraitCounts(
  account: Account,
  now: Date,
  weekStart: "monday" | "sunday",
): { moods: number; tasks: number } {
  const today = dayKey(now);
  const first = weekStartDay(today, weekStart);
  const inWeek = (day: string) => day >= first && day <= today;
  const moodDays = new Set(
    account.moodEntries.filter((entry) => inWeek(entry.day)).map((entry) => entry.day),
  );
  const tasks = completionRecords(account.tasks).filter((record) => inWeek(record.date)).length;
  return { moods: moodDays.size, tasks };
}
