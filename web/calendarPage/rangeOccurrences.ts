// The occurrences of the calendar's tasks between two days, grouped by the days they show
// on, kept for the last few ranges so stepping back and forth does not expand the series
// again.
import { occurrencesInRange } from "../tasks/occurrences/range";
import type { Task } from "../tasks/taskTypes";
import type { CalendarOccurrence } from "./grid/CalendarHourGrid";

/** Ranges kept for one list of tasks. */
export const KEPT_RANGES = 6;

export interface RangeOccurrences {
  /** In the order of the tasks. */
  occurrences: CalendarOccurrence[];
  /** Each day's occurrences, in the order of the tasks. */
  byDay: ReadonlyMap<string, CalendarOccurrence[]>;
}

export interface RangeCache {
  tasks: readonly Task[] | null;
  ranges: Map<string, RangeOccurrences>;
}

export function emptyRangeCache(): RangeCache {
  return { tasks: null, ranges: new Map() };
}

function computeRange(tasks: readonly Task[], first: string, last: string): RangeOccurrences {
  const occurrences = tasks.flatMap((source) =>
    occurrencesInRange(source, first, last).map((entry): CalendarOccurrence => ({
      task: entry.task,
      source,
      occurrenceDay: entry.date,
      visibleDays: entry.days,
    })),
  );
  const byDay = new Map<string, CalendarOccurrence[]>();
  for (const occurrence of occurrences) {
    for (const day of occurrence.visibleDays) {
      const list = byDay.get(day);
      if (list) list.push(occurrence);
      else byDay.set(day, [occurrence]);
    }
  }
  return { occurrences, byDay };
}

/**
 * The occurrences of `tasks` from `first` to `last`, taken from `cache` when that range of
 * the same task list was asked for lately. A new task list empties the cache.
 */
export function rangeOccurrences(
  cache: RangeCache,
  tasks: readonly Task[],
  first: string,
  last: string,
): RangeOccurrences {
  if (cache.tasks !== tasks) {
    cache.tasks = tasks;
    cache.ranges.clear();
  }
  const key = `${first}|${last}`;
  const kept = cache.ranges.get(key);
  if (kept) {
    // Most recently used last.
    cache.ranges.delete(key);
    cache.ranges.set(key, kept);
    return kept;
  }
  const found = computeRange(tasks, first, last);
  cache.ranges.set(key, found);
  if (cache.ranges.size > KEPT_RANGES) cache.ranges.delete(cache.ranges.keys().next().value!);
  return found;
}
