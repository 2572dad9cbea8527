// What the tools page lists from the account: memos, recurring series, and this
// week's counts that the weekly portrait is asked from.
import { shiftDayKey } from "../calendar/dayMath";
import { dayKey } from "../tasks/dates";
import { occurrencesInRange } from "../tasks/occurrences/range";
import { isCompletedOn, isMemoTask } from "../tasks/occurrences/taskDays";
import { isRecurring } from "../tasks/recurring";
import type { Task } from "../tasks/taskTypes";
import { checkInDay } from "../trackers/habits/habits";
import { weekStartDay } from "../trackers/moods/moods";
import { completionRecords } from "../trackers/review/yearStats";

export interface WeekCounts {
  done: number;
  open: number;
  habits: number;
}

export function memoTasks(tasks: readonly Task[]): Task[] {
  return tasks.filter(isMemoTask);
}

export function recurringTasks(tasks: readonly Task[]): Task[] {
  return tasks.filter(isRecurring);
}

/**
 * This week's counts (the week that holds `now`, from the given first day): completions made
 * on its days, occurrences on its days still open, and tasks checked in on one of its days.
 */
export function weekCounts(
  tasks: readonly Task[],
  now: Date,
  weekStart: "monday" | "sunday",
): WeekCounts {
  const first = weekStartDay(dayKey(now), weekStart);
  const last = shiftDayKey(first, 6);
  const inWeek = (day: string | null) => day !== null && day >= first && day <= last;
  const done = completionRecords(tasks).filter((record) => inWeek(record.date)).length;
  let open = 0;
  for (const task of tasks) {
    if (task.archivedAt !== undefined) continue;
    for (const entry of occurrencesInRange(task, first, last)) {
      if (!isCompletedOn(task, entry.date)) open += 1;
    }
  }
  const habits = tasks.filter(
    (task) =>
      Array.isArray(task.checkIns) && task.checkIns.some((item) => inWeek(checkInDay(item))),
  ).length;
  return { done, open, habits };
}

export function portraitRequest(locale: string, counts: WeekCounts): string {
  return (
    `Summarize the user's week briefly in ${locale}: completed=${counts.done}, ` +
    `remaining=${counts.open}, activeHabits=${counts.habits}.`
  );
}
