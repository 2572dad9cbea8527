// The occurrences of a task in a window of days, and the next occurrence from a day on.
import { nextOccurrenceDay, occurrenceDays, type RecurrenceRule } from "../../calendar/recurrence";
import { isDayKey } from "../dates";
import { isRecurring } from "../recurring";
import { isObject } from "../structure/text";
import type { Task } from "../taskTypes";
import { daysBetween, daysFrom, shiftDay } from "./dayShift";
import { projectOccurrence } from "./project";
import { firstVisibleDayFrom, visibleDays, visibleSpans } from "./spans";
import {
  occursOnDay,
  seriesStartDay,
  seriesStretches,
  versionAnchor,
  type Stretch,
} from "./version";

/** A task, or an occurrence of a series with its day, and the days it shows on in a window. */
export interface OccurrenceEntry {
  task: Task;
  date?: string;
  days: string[];
}

const LAST_DAY = "9998-12-31";
/** How far a series without a rule is searched day by day for its next occurrence. */
const OLDER_FORM_SEARCH_DAYS = 8 * 366;

function later(a: string | undefined, b: string | undefined): string | undefined {
  if (a === undefined) return b;
  return b === undefined || a >= b ? a : b;
}

function earlier(a: string | undefined, b: string | undefined): string | undefined {
  if (a === undefined) return b;
  return b === undefined || a <= b ? a : b;
}

function boundDay(text: string | undefined): string | undefined {
  const day = text?.slice(0, 10);
  return isDayKey(day) ? day : undefined;
}

/** Span offsets of a stretch's version, in days from its anchor. */
function spanOffsets(
  stretch: Stretch,
): { anchor: string; offsets: [number, number][] } | undefined {
  const anchor = versionAnchor(stretch.version);
  if (anchor === undefined) return undefined;
  const offsets = visibleSpans(stretch.version, anchor).map((span): [number, number] => [
    daysBetween(anchor, span.start),
    daysBetween(anchor, span.end),
  ]);
  return { anchor, offsets };
}

function exceptionDays(task: Task): string[] {
  const exceptions = task.recurrenceState?.exceptions;
  return isObject(exceptions) ? Object.keys(exceptions) : [];
}

function inStretch(stretch: Stretch, day: string): boolean {
  return (stretch.first === undefined || day >= stretch.first) && day <= (stretch.last ?? LAST_DAY);
}

/**
 * How many days a rule's own day may lie from the local days its occurrence shows on: none for
 * a rule on the local clock, up to two for one in a named zone (zones lie up to 26 hours apart).
 */
function zoneMargin(rule: RecurrenceRule): number {
  return rule.timeZone === undefined || rule.allDay === true ? 0 : 2;
}

/**
 * Days of one stretch on which an occurrence could show between `from` and `to`, each with
 * whether the stretch's rule occurs on it (true: the rule's own days within the stretch, which
 * is the version in force on them).
 */
function stretchCandidates(
  stretch: Stretch,
  from: string,
  to: string,
  into: Map<string, boolean>,
): void {
  const measured = spanOffsets(stretch);
  if (!measured) return;
  const { version } = stretch;
  // Days before the series start never occur; leaving them out keeps the range small.
  const first = [
    stretch.first,
    boundDay(version.recurrenceStartDate),
    seriesStartDay(version),
  ].reduce(later);
  const last = earlier(stretch.last, boundDay(version.recurrenceEndDate));
  for (const [startOffset, endOffset] of measured.offsets) {
    const low = later(shiftDay(from, -endOffset), first)!;
    const high = earlier(shiftDay(to, -startOffset), last)!;
    if (low > high) continue;
    if (version.recurrenceRule) {
      const margin = zoneMargin(version.recurrenceRule);
      const days = occurrenceDays(
        version.recurrenceRule,
        shiftDay(low, -margin),
        shiftDay(high, margin),
      );
      for (const day of days) if (inStretch(stretch, day)) into.set(day, true);
    } else {
      for (const day of daysFrom(low, high)) if (!into.has(day)) into.set(day, false);
    }
  }
}

function entryTime(task: Task): string {
  return task.reminderAt ?? task.scheduledStart ?? task.startTime ?? task.deadline ?? "";
}

function compareEntries(a: OccurrenceEntry, b: OccurrenceEntry): number {
  const text = (x: string, y: string) => (x < y ? -1 : x > y ? 1 : 0);
  return (
    text(a.days[0], b.days[0]) ||
    text(entryTime(a.task), entryTime(b.task)) ||
    text(a.date ?? "", b.date ?? "")
  );
}

/**
 * The answers of recent queries per task object. Tasks are replaced, never changed, when they
 * are edited, so the same object always has the same occurrences; the views ask for the same
 * days several times in one render (the list, the counts, the agenda, the sidebar badge).
 */
const recentRanges = new WeakMap<Task, Map<string, OccurrenceEntry[]>>();
const RANGES_PER_TASK = 8;

/**
 * The entries of a recently asked window that holds `from` to `to`, cut down to those days.
 * Whether an occurrence shows on a day does not depend on the window asked for, so a week
 * inside the month just shown needs no expansion of its own.
 */
function withinKnownRange(
  ranges: Map<string, OccurrenceEntry[]>,
  from: string,
  to: string,
): OccurrenceEntry[] | undefined {
  for (const [key, entries] of ranges) {
    const [first, last] = key.split("/");
    if (first > from || last < to) continue;
    const cut: OccurrenceEntry[] = [];
    for (const entry of entries) {
      const days = entry.days.filter((day) => day >= from && day <= to);
      if (days.length > 0) cut.push({ ...entry, days });
    }
    return cut.sort(compareEntries);
  }
  return undefined;
}

/** The task's entries that show between the day keys `from` and `to` (inclusive). */
export function occurrencesInRange(task: Task, from: string, to: string): OccurrenceEntry[] {
  const key = `${from}/${to}`;
  let ranges = recentRanges.get(task);
  const known = ranges?.get(key);
  if (known) return known.slice();
  // Only real windows are kept, so that every kept key can hold a narrower window.
  if (!isDayKey(from) || !isDayKey(to) || from > to) return [];
  const entries = (ranges && withinKnownRange(ranges, from, to)) ?? findOccurrences(task, from, to);
  if (!ranges) recentRanges.set(task, (ranges = new Map()));
  if (ranges.size >= RANGES_PER_TASK) ranges.clear();
  ranges.set(key, entries);
  return entries.slice();
}

/** The entries between two day keys, `from` not after `to`, worked out from the task. */
function findOccurrences(task: Task, from: string, to: string): OccurrenceEntry[] {
  if (!isRecurring(task)) {
    const days = visibleDays(task, from, to);
    return days.length > 0 ? [{ task, days }] : [];
  }
  const candidates = new Map<string, boolean>();
  for (const stretch of seriesStretches(task)) stretchCandidates(stretch, from, to, candidates);
  for (const day of exceptionDays(task)) if (!candidates.has(day)) candidates.set(day, false);
  const entries: OccurrenceEntry[] = [];
  for (const day of [...candidates.keys()].sort()) {
    if (!occursOnDay(task, day, candidates.get(day))) continue;
    const occurrence = projectOccurrence(task, day);
    const days = visibleDays(occurrence, from, to, day);
    if (days.length > 0) entries.push({ task: occurrence, date: day, days });
  }
  return entries.sort(compareEntries);
}

interface Candidate {
  date: string;
  first: string;
}

/** The first occurrence of a stretch that shows on or after `day`. */
function stretchNext(task: Task, stretch: Stretch, day: string): Candidate | undefined {
  const measured = spanOffsets(stretch);
  if (!measured) return undefined;
  const { version } = stretch;
  const rule = version.recurrenceRule;
  const spanLength = Math.max(0, ...measured.offsets.map(([, end]) => end));
  const low = [
    shiftDay(day, -spanLength - 2),
    stretch.first,
    boundDay(version.recurrenceStartDate),
    rule ? boundDay(rule.dtstart) : measured.anchor,
  ].reduce(later)!;
  const high = earlier(stretch.last ?? LAST_DAY, boundDay(version.recurrenceEndDate))!;
  const visit = (candidate: string): Candidate | undefined => {
    if (!occursOnDay(task, candidate)) return undefined;
    const first = firstVisibleDayFrom(projectOccurrence(task, candidate), day, candidate);
    return first === undefined ? undefined : { date: candidate, first };
  };
  if (rule) {
    for (let next = nextOccurrenceDay(rule, low); next !== null && next <= high;) {
      const found = visit(next);
      if (found) return found;
      next = nextOccurrenceDay(rule, shiftDay(next, 1));
    }
    return undefined;
  }
  const searchEnd = earlier(high, shiftDay(low, OLDER_FORM_SEARCH_DAYS))!;
  for (const candidate of daysFrom(low, searchEnd)) {
    const found = visit(candidate);
    if (found) return found;
  }
  return undefined;
}

/** The day of a series' first occurrence that shows on or after `day`, if any. */
export function nextVisibleOccurrence(task: Task, day: string): string | undefined {
  if (!isRecurring(task) || !isDayKey(day)) return undefined;
  const sameDay = occurrencesInRange(task, day, day)[0];
  if (sameDay) return sameDay.date;
  const candidates: Candidate[] = [];
  for (const exceptionDay of exceptionDays(task)) {
    const exception = task.recurrenceState?.exceptions[exceptionDay];
    if (!isObject(exception?.task) || exception.cancelled === true) continue;
    if (!occursOnDay(task, exceptionDay)) continue;
    const first = firstVisibleDayFrom(projectOccurrence(task, exceptionDay), day, exceptionDay);
    if (first !== undefined) candidates.push({ date: exceptionDay, first });
  }
  for (const stretch of seriesStretches(task)) {
    const found = stretchNext(task, stretch, day);
    if (found) candidates.push(found);
  }
  candidates.sort((a, b) =>
    a.first !== b.first ? (a.first < b.first ? -1 : 1) : a.date < b.date ? -1 : 1,
  );
  return candidates[0]?.date;
}
