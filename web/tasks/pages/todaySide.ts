// The figures and the day agenda of the today page's side column.
import { shiftDay } from "../occurrences/dayShift";
import { occurrencesInRange } from "../occurrences/range";
import { isCompletedOn, isMemoTask } from "../occurrences/taskDays";
import { agendaSortKey } from "../row/taskViews";
import type { Task } from "../taskTypes";
import { isGoalTask } from "../todayQueries";
import type { TaskEntry } from "./taskEntries";

/** The most entries the day agenda lists. */
export const AGENDA_SIZE = 8;

export type RecentRange = "today" | "week" | "month";

const RANGE_DAYS: Record<RecentRange, number> = { today: 0, week: 7, month: 30 };

/** The days ahead the side column counts for the range; 0 when it counts unscheduled tasks. */
export function recentRangeDays(range: unknown): number {
  return typeof range === "string" && Object.hasOwn(RANGE_DAYS, range)
    ? RANGE_DAYS[range as RecentRange]
    : 0;
}

function isPlanned(task: Task): boolean {
  return !isGoalTask(task) && !isMemoTask(task) && task.archivedAt === undefined;
}

/** Open occurrences from tomorrow until `days` days ahead. */
export function upcomingCount(tasks: readonly Task[], today: string, days: number): number {
  const from = shiftDay(today, 1);
  const until = shiftDay(today, days);
  let count = 0;
  for (const task of tasks) {
    if (!isPlanned(task)) continue;
    for (const occurrence of occurrencesInRange(task, from, until)) {
      if (occurrence.date === undefined ? !task.isCompleted : !isCompletedOn(task, occurrence.date))
        count += 1;
    }
  }
  return count;
}

function hasStart(task: Task): boolean {
  return Boolean(task.scheduledStart || task.startTime);
}

/** Today's open occurrences that have a start, earliest first, at most eight. */
export function dayAgenda(tasks: readonly Task[], today: string): TaskEntry[] {
  const agenda: { entry: TaskEntry; key: string }[] = [];
  for (const task of tasks) {
    if (!isPlanned(task)) continue;
    for (const occurrence of occurrencesInRange(task, today, today)) {
      const shown = occurrence.task;
      if (isCompletedOn(task, occurrence.date ?? today) || !hasStart(shown)) continue;
      const entry: TaskEntry =
        occurrence.date === undefined
          ? { task }
          : { task, date: occurrence.date, projection: shown };
      agenda.push({ entry, key: agendaSortKey(shown) });
    }
  }
  agenda.sort((a, b) => (a.key < b.key ? -1 : a.key > b.key ? 1 : 0));
  return agenda.slice(0, AGENDA_SIZE).map(({ entry }) => entry);
}
