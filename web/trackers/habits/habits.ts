// Habits: tasks that carry check-ins, with today's count, streaks and the recent strip.
import { shiftDayKey } from "../../calendar/dayMath";
import { dayKey, isDayKey, parseDateTime } from "../../tasks/dates";
import type { Task } from "../../tasks/taskTypes";

export interface HabitRow {
  id: string;
  title: string;
  checkIns: string[];
  dailyTargetCount?: number;
  archived: boolean;
  deletedAt?: string;
  updatedAt?: string;
  source: Task;
}

export interface HabitStats {
  totalCount: number;
  todayCount: number;
  currentStreak: number;
  longestStreak: number;
  activeDays: number;
}

export function isHabit(task: Pick<Task, "checkIns" | "dailyTargetCount">): boolean {
  const { checkIns, dailyTargetCount } = task;
  return (
    (Array.isArray(checkIns) && checkIns.length > 0) ||
    (typeof dailyTargetCount === "number" && dailyTargetCount > 0)
  );
}

/** The day of a check-in: the text itself when it is a day key, else the local day it names. */
export function checkInDay(text: string): string | null {
  if (isDayKey(text)) return text;
  const date = parseDateTime(text) ?? (Number.isNaN(Date.parse(text)) ? undefined : new Date(text));
  return date ? dayKey(date) : null;
}

export function habitRow(task: Task): HabitRow {
  const row: HabitRow = {
    id: task.id,
    title: task.title,
    checkIns: Array.isArray(task.checkIns)
      ? task.checkIns.filter((item): item is string => typeof item === "string")
      : [],
    archived: task.archivedAt !== undefined,
    source: task,
  };
  if (Number.isFinite(task.dailyTargetCount)) row.dailyTargetCount = task.dailyTargetCount;
  if (typeof task.deletedAt === "string") row.deletedAt = task.deletedAt;
  if (task.updatedAt !== undefined) row.updatedAt = task.updatedAt;
  return row;
}

export function addCheckIn(
  checkIns: readonly string[],
  time: string = new Date().toISOString(),
): string[] {
  return [...checkIns, time].sort();
}

/** The list without the last occurrence of the text. */
export function removeCheckIn(checkIns: readonly string[], text: string): string[] {
  const index = checkIns.lastIndexOf(text);
  return index < 0 ? [...checkIns] : checkIns.filter((_, i) => i !== index);
}

export function latestCheckInToday(checkIns: readonly string[], now: Date): string | null {
  const today = dayKey(now);
  let latest: string | null = null;
  for (const item of checkIns) {
    if (checkInDay(item) === today && (latest === null || item > latest)) latest = item;
  }
  return latest;
}

function countsByDay(checkIns: readonly string[]): Map<string, number> {
  const counts = new Map<string, number>();
  for (const item of checkIns) {
    const day = checkInDay(item);
    if (day !== null) counts.set(day, (counts.get(day) ?? 0) + 1);
  }
  return counts;
}

export function habitStats(checkIns: readonly string[], now: Date): HabitStats {
  const counts = countsByDay(checkIns);
  const days = [...counts.keys()].sort();
  let longestStreak = 0;
  let run = 0;
  days.forEach((day, index) => {
    run = index > 0 && shiftDayKey(days[index - 1], 1) === day ? run + 1 : 1;
    longestStreak = Math.max(longestStreak, run);
  });
  const today = dayKey(now);
  let day = counts.has(today) ? today : shiftDayKey(today, -1);
  let currentStreak = 0;
  while (counts.has(day)) {
    currentStreak += 1;
    const previous = shiftDayKey(day, -1);
    if (previous === day) break;
    day = previous;
  }
  return {
    totalCount: checkIns.length,
    todayCount: counts.get(today) ?? 0,
    currentStreak,
    longestStreak,
    activeDays: counts.size,
  };
}

export function dailyTarget(habit: Pick<HabitRow, "dailyTargetCount">): number {
  return Math.max(1, habit.dailyTargetCount ?? 1);
}

export function habitDoneToday(habit: HabitRow, now: Date): boolean {
  return habitStats(habit.checkIns, now).todayCount >= dailyTarget(habit);
}

export function recentCheckInStrip(
  checkIns: readonly string[],
  days = 7,
  now: Date = new Date(),
): { dateKey: string; count: number }[] {
  const counts = countsByDay(checkIns);
  const today = dayKey(now);
  const strip: { dateKey: string; count: number }[] = [];
  for (let back = days - 1; back >= 0; back -= 1) {
    const dateKey = shiftDayKey(today, -back);
    strip.push({ dateKey, count: counts.get(dateKey) ?? 0 });
  }
  return strip;
}

export function habitProgress(
  habits: readonly HabitRow[],
  now: Date,
): { total: number; doneToday: number } {
  const active = habits.filter((habit) => !habit.archived && habit.deletedAt === undefined);
  return {
    total: active.length,
    doneToday: active.filter((habit) => habitDoneToday(habit, now)).length,
  };
}

/** Not yet done today first, then the longer current streak, then by title. */
export function sortHabits(habits: readonly HabitRow[], now: Date): HabitRow[] {
  const keyed = habits.map((habit) => ({
    habit,
    done: habitDoneToday(habit, now),
    streak: habitStats(habit.checkIns, now).currentStreak,
  }));
  keyed.sort(
    (a, b) =>
      Number(a.done) - Number(b.done) ||
      b.streak - a.streak ||
      a.habit.title.localeCompare(b.habit.title),
  );
  return keyed.map((entry) => entry.habit);
}
