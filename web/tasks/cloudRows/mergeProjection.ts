// The occurrence of a series on one day as the task merge reads it: whether the day exists, and
// the day's version with the series' own journal, times and completions carried in.
import { ruleOccursOn } from "../../calendar/recurrence";
import { isDayKey, parseDateTime } from "../dates";
import { applySeriesProgress, hasSharedProgress, seriesProgress } from "../goalProgress/series";
import { shiftDay, daysBetween, weekdayOf } from "../occurrences/dayShift";
import { dayOfText, occurrenceId, parseOccurrenceId, taskStart } from "../occurrences/taskDays";
import { effectiveVersion, exceptionSnapshot } from "../occurrences/version";
import { isRecurring } from "../recurring";
import { occurrenceStructure } from "../structure/structureMerge";
import type { TaskStructure } from "../structure/structureTypes";
import type { Task } from "../taskTypes";

const DATE_MEMBERS = [
  "startTime",
  "endTime",
  "scheduledStart",
  "scheduledEnd",
  "deadline",
  "reminderAt",
] as const;
const SERIES_MEMBERS = ["focus", "focusHistory", "checkIns", "completionTimes"] as const;

function boundDay(text: string | undefined): string | undefined {
  const day = text?.slice(0, 10);
  return isDayKey(day) ? day : undefined;
}

/** The day a version's dates belong to. */
function anchorDay(version: Task, series: Task): string | undefined {
  return (
    dayOfText(taskStart(version)) ??
    dayOfText(version.deadline) ??
    dayOfText(version.reminderAt) ??
    parseOccurrenceId(series.id).day ??
    dayOfText(version.recurrenceStartDate) ??
    dayOfText(version.createdAt)
  );
}

function dayOfMonth(day: string): number {
  return Number(day.slice(8, 10));
}

function monthOf(day: string): number {
  return Number(day.slice(5, 7));
}

/** Whether a version occurs on a day by its rule, or by the older members with the anchor's defaults. */
function occursForMerge(version: Task, series: Task, day: string): boolean {
  const end = boundDay(version.recurrenceEndDate);
  if (version.recurrenceRule) {
    const start = boundDay(version.recurrenceStartDate);
    if ((start && day < start) || (end && day > end)) return false;
    return ruleOccursOn(version.recurrenceRule, day);
  }
  const anchor = anchorDay(version, series);
  if (anchor === undefined) return false;
  const start = boundDay(version.recurrenceStartDate) ?? anchor;
  if (day < start || (end && day > end)) return false;
  const days = Array.isArray(version.recurringDays) ? version.recurringDays : [];
  switch (version.recurrenceFrequency ?? (days.length > 0 ? "weekly" : undefined)) {
    case "daily":
      return true;
    case "weekly":
      return (days.length > 0 ? days : [weekdayOf(anchor)]).includes(weekdayOf(day));
    case "monthly":
      return dayOfMonth(day) === (version.monthlyDay ?? dayOfMonth(anchor));
    case "yearly":
      return (
        monthOf(day) === (version.yearlyMonth ?? monthOf(anchor)) &&
        dayOfMonth(day) === (version.yearlyDay ?? dayOfMonth(anchor))
      );
    default:
      return day === anchor;
  }
}

/** Every date member moved by whole days: dates stay dates, other times become ISO UTC. */
function movedDates(version: Task, days: number): Task {
  const moved: Task = { ...version };
  for (const member of DATE_MEMBERS) {
    const text = version[member];
    if (typeof text !== "string") continue;
    if (text.length === 10) {
      moved[member] = shiftDay(text, days);
      continue;
    }
    const date = parseDateTime(text);
    if (!date) continue;
    date.setDate(date.getDate() + days);
    moved[member] = date.toISOString();
  }
  return moved;
}

/** The occurrence of a series on a day for the merge, or undefined when the day has none. */
export function projectOccurrenceForMerge(series: Task, day: string): Task | undefined {
  if (!isRecurring(series) || !isDayKey(day)) return undefined;
  const version = effectiveVersion(series, day);
  if (!version) return undefined;
  if (!exceptionSnapshot(series, day) && !occursForMerge(version, series, day)) return undefined;
  const anchor = anchorDay(version, series);
  const shift = anchor === undefined ? 0 : daysBetween(anchor, day);
  const occurrence = movedDates(version, shift);

  const completed =
    series.completedDates.includes(day) ||
    (series.sharedDayCompletion === "any" &&
      Array.isArray(series.sharedCompletedDates) &&
      series.sharedCompletedDates.includes(day));
  const carried: Record<string, unknown> = { ...occurrence.structure };
  for (const member of SERIES_MEMBERS) {
    if (series.structure?.[member] !== undefined) carried[member] = series.structure[member];
    else delete carried[member];
  }
  let structure = carried as TaskStructure;
  if (hasSharedProgress(series)) {
    const progress = seriesProgress(series);
    const goal = progress && applySeriesProgress({ ...occurrence, structure }, progress);
    if (goal) structure = { ...structure, goal };
  }
  const withRegisters = occurrenceStructure(structure, day, series.structure?.goalStepOccurrences);
  const result: Task = {
    ...occurrence,
    id: occurrenceId(series.id, day),
    isCompleted: completed,
    completedDates: completed ? [day] : [],
  };
  delete result.recurrenceState;
  if (withRegisters) result.structure = withRegisters;
  else delete result.structure;
  return result;
}
