// Where the hour grid puts a day's occurrences: the timed ones as blocks by their start and
// end minute, packed side by side where they overlap, the rest in the all-day row.
import { parseDateTime } from "../../tasks/dates";
import { clockEndText, clockStartText } from "../../tasks/occurrences/clockFields";
import { isReminderTask } from "../../tasks/occurrences/taskDays";
import type { Task } from "../../tasks/taskTypes";

export const DAY_MINUTES = 1440;
/** The shortest block drawn, in minutes. */
export const MIN_BLOCK_MINUTES = 30;
/** The scroll anchor is never later than 08:00. */
const LATEST_ANCHOR_MINUTE = 480;

export interface TimedSpan {
  start: Date;
  end: Date;
}

export interface TimedBlock<T> {
  occurrence: T;
  startMinute: number;
  endMinute: number;
  continuesBefore: boolean;
  continuesAfter: boolean;
  column: number;
  columns: number;
}

export interface DayLayout<T> {
  allDay: T[];
  timed: TimedBlock<T>[];
}

/** A date-time text, parsed; none for a missing value, a bare date or an unreadable time. */
function timeOf(text: string | undefined): Date | undefined {
  return text !== undefined && text.length > 10 ? parseDateTime(text) : undefined;
}

/** The span a task takes in the hour grid, or null when it belongs in the all-day row. */
export function timedSpan(task: Task): TimedSpan | null {
  if (task.calendarAllDay === true) return null;
  const reminder = isReminderTask(task);
  const startText = reminder
    ? task.reminderAt
    : [clockStartText(task), task.reminderAt, timeOf(task.deadline) && task.deadline].find(
        (text): text is string => typeof text === "string" && text !== "",
      );
  const start = timeOf(startText);
  if (!start) return null;
  const end = reminder ? undefined : timeOf(clockEndText(task));
  if (end && end.getTime() > start.getTime()) return { start, end };
  return { start, end: new Date(start.getTime() + MIN_BLOCK_MINUTES * 60_000) };
}

function dayBounds(day: string): [number, number] | undefined {
  const midnight = parseDateTime(day);
  if (!midnight) return undefined;
  const next = new Date(midnight);
  next.setDate(next.getDate() + 1);
  return [midnight.getTime(), next.getTime()];
}

function minuteOfDay(time: Date, [dayStart, dayEnd]: [number, number]): number {
  if (time.getTime() <= dayStart) return 0;
  if (time.getTime() >= dayEnd) return DAY_MINUTES;
  return time.getHours() * 60 + time.getMinutes();
}

/** Gives each block its column within its overlap cluster and the cluster's column count. */
function packColumns<T>(blocks: TimedBlock<T>[]): void {
  let cluster: TimedBlock<T>[] = [];
  let columnEnds: number[] = [];
  let latestEnd = -1;
  const close = () => {
    for (const block of cluster) block.columns = columnEnds.length;
    cluster = [];
    columnEnds = [];
  };
  for (const block of blocks) {
    if (block.startMinute >= latestEnd) close();
    let column = columnEnds.findIndex((end) => end <= block.startMinute);
    if (column < 0) column = columnEnds.length;
    columnEnds[column] = block.endMinute;
    block.column = column;
    cluster.push(block);
    latestEnd = Math.max(latestEnd, block.endMinute);
  }
  close();
}

export function layoutDayColumns<T>(
  items: readonly T[],
  day: string,
  taskOf: (item: T) => Task,
): DayLayout<T> {
  const bounds = dayBounds(day);
  const allDay: T[] = [];
  const timed: TimedBlock<T>[] = [];
  for (const item of items) {
    const span = timedSpan(taskOf(item));
    if (!bounds || !span || span.end.getTime() <= bounds[0] || span.start.getTime() >= bounds[1]) {
      allDay.push(item);
      continue;
    }
    const startMinute = Math.min(DAY_MINUTES - MIN_BLOCK_MINUTES, minuteOfDay(span.start, bounds));
    const endMinute = Math.min(
      DAY_MINUTES,
      Math.max(startMinute + MIN_BLOCK_MINUTES, minuteOfDay(span.end, bounds)),
    );
    timed.push({
      occurrence: item,
      startMinute,
      endMinute,
      continuesBefore: span.start.getTime() < bounds[0],
      continuesAfter: span.end.getTime() > bounds[1],
      column: 0,
      columns: 1,
    });
  }
  timed.sort((a, b) => a.startMinute - b.startMinute || b.endMinute - a.endMinute);
  packColumns(timed);
  return { allDay, timed };
}

/**
 * The minute the grid scrolls to on opening: two hours before now when now lies below the
 * visible part, else 45 minutes before the earliest block that starts that day (08:00 at the
 * latest).
 */
export function openingScrollMinute(
  blocks: readonly Pick<TimedBlock<unknown>, "startMinute" | "continuesBefore">[],
  nowMinute: number | null,
  visibleMinutes: number,
): number {
  const anchor = blocks
    .filter((block) => !block.continuesBefore)
    .reduce((earliest, block) => Math.min(earliest, block.startMinute), LATEST_ANCHOR_MINUTE);
  if (nowMinute !== null && nowMinute > anchor + visibleMinutes - 60) return nowMinute - 120;
  return Math.max(0, anchor - 45);
}
