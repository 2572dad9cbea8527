// Merging a check-in journal edited on two devices, and moving the completions that an edited
// check-in implies.
import { instantMs } from "../dates";
import { shiftDay, weekdayOf } from "../occurrences/dayShift";
import { dayOfText } from "../occurrences/taskDays";
import { isRecurring } from "../recurring";
import { sanitizeCheckIns } from "../structure/checkIns";
import { completionInstant } from "../structure/completionTimes";
import type {
  CheckInArchive,
  CheckInEntry,
  CheckInJournal,
  PeriodCompletion,
  TaskStructure,
} from "../structure/structureTypes";
import { isObject } from "../structure/text";
import type { Task } from "../taskTypes";
import { projectOccurrenceForMerge } from "./mergeProjection";
import { sameInstant } from "./rowInstants";

const COMPLETION_CHECK_IN = "completion-check-in:";

function later(a: string, b: string): string {
  return instantMs(b) > instantMs(a) ? b : a;
}

function mergeArchives(
  a: CheckInArchive | undefined,
  b: CheckInArchive | undefined,
): CheckInArchive | undefined {
  if (!a || !b) return a ?? b;
  const days: Record<string, number> = { ...a.days };
  for (const [day, count] of Object.entries(b.days)) days[day] = Math.max(days[day] ?? 0, count);
  const lastAt =
    a.lastAt === undefined
      ? b.lastAt
      : b.lastAt === undefined
        ? a.lastAt
        : later(a.lastAt, b.lastAt);
  return {
    before: later(a.before, b.before),
    ...(lastAt !== undefined && { lastAt }),
    count: Math.max(a.count, b.count),
    days,
  };
}

/**
 * The union of two journals (entries, removals, photos, archives); the first one alone,
 * sanitised, when either is missing or not enabled.
 */
export function mergeCheckInJournals(first: unknown, second: unknown): CheckInJournal | undefined {
  const a = sanitizeCheckIns(first);
  const b = sanitizeCheckIns(second);
  if (!a || !b) return a;
  return sanitizeCheckIns({
    enabled: true,
    removed: [...(a.removed ?? []), ...(b.removed ?? [])],
    archived: mergeArchives(a.archived, b.archived),
    entries: [...a.entries, ...b.entries],
    attachments: [...(a.attachments ?? []), ...(b.attachments ?? [])],
  });
}

function journalKey(journal: CheckInJournal | undefined): string {
  if (!journal) return "";
  const sorted = (values: unknown[]) => values.map((value) => JSON.stringify(value)).sort();
  return JSON.stringify([
    sorted(
      journal.entries.map((entry) => [
        entry.id,
        entry.at,
        entry.recordedAt ?? null,
        entry.editedAt ?? null,
        entry.independentCompletion === true,
      ]),
    ),
    sorted(journal.removed ?? []),
    journal.archived ?? null,
    sorted((journal.attachments ?? []).map((photo) => photo.id)),
  ]);
}

/** Whether two journals hold the same entries, removals, archive and photos. */
export function sameCheckInJournal(a: unknown, b: unknown): boolean {
  return journalKey(sanitizeCheckIns(a)) === journalKey(sanitizeCheckIns(b));
}

function journalOf(task: Task): CheckInJournal | undefined {
  return sanitizeCheckIns(task.structure?.checkIns);
}

/** The Monday of the local week of a time. */
function weekOf(text: string): string | undefined {
  const day = dayOfText(text);
  return day === undefined ? undefined : shiftDay(day, -((weekdayOf(day) + 6) % 7));
}

/** A weekly target: the completion follows the moved check-in when its week has room. */
function moveWeeklyCompletion(
  task: Task,
  journal: CheckInJournal,
  previous: CheckInEntry,
  next: CheckInEntry,
): Task {
  const target = task.structure?.periodTarget;
  if (!isObject(target) || typeof target.count !== "number") return task;
  const completions: PeriodCompletion[] = [...(target.completions ?? [])];
  const countIn = (week: string | undefined) =>
    completions.filter((completion) => weekOf(completion.completedAt) === week).length;
  const index = completions.findIndex((completion) => completion.id === previous.id);
  const counted = index >= 0;
  if (counted) completions.splice(index, 1);
  if (countIn(weekOf(next.at)) < target.count) {
    completions.push({ id: next.id, completedAt: next.at });
  }
  const oldWeek = weekOf(previous.at);
  if (counted && weekOf(next.at) !== oldWeek && countIn(oldWeek) < target.count) {
    const countedIds = new Set(completions.map((completion) => completion.id));
    const free = journal.entries
      .filter((entry) => entry.id !== next.id && !countedIds.has(entry.id))
      .filter((entry) => weekOf(entry.at) === oldWeek)
      .sort((a, b) => instantMs(a.at) - instantMs(b.at))[0];
    if (free) completions.push({ id: free.id, completedAt: free.at });
  }
  completions.sort((a, b) => instantMs(a.completedAt) - instantMs(b.completedAt));
  return {
    ...task,
    structure: { ...task.structure, periodTarget: { ...target, completions } },
  };
}

/** The check-ins of one local day: the archived count and the listed entries in time order. */
function dayCheckIns(journal: CheckInJournal | undefined, day: string) {
  const listed = (journal?.entries ?? [])
    .filter((entry) => dayOfText(entry.at) === day)
    .sort((a, b) => instantMs(a.at) - instantMs(b.at));
  return { archived: journal?.archived?.days[day] ?? 0, listed };
}

function withDayCompletion(task: Task, day: string, at: string | undefined): Task {
  const times = { ...task.structure?.completionTimes };
  if (at === undefined) delete times[day];
  else times[day] = new Date(instantMs(at)).toISOString();
  const structure: TaskStructure = { ...task.structure, completionTimes: times };
  if (Object.keys(times).length === 0) delete structure.completionTimes;
  return { ...task, structure };
}

function withoutDay(task: Task, day: string): Task {
  const result: Task = withDayCompletion(
    { ...task, completedDates: task.completedDates.filter((completed) => completed !== day) },
    day,
    undefined,
  );
  if (task.sharedDayCompletion === "any" && Array.isArray(task.sharedCompletedDates)) {
    result.sharedCompletedDates = task.sharedCompletedDates.filter(
      (completed) => completed !== day,
    );
  }
  return result;
}

/** A series: the days of the old and the new check-in gain or lose the completion they imply. */
function moveSeriesCompletion(
  task: Task,
  journal: CheckInJournal,
  previous: CheckInEntry,
  next: CheckInEntry,
): Task {
  const before = journalOf(task);
  const times = task.structure?.dailyTimes?.times;
  const needed = Array.isArray(times) && times.length > 0 ? times.length : 1;
  const oldDay = dayOfText(previous.at);
  const newDay = dayOfText(next.at);
  let result = task;
  for (const day of new Set([oldDay, newDay])) {
    if (day === undefined || !projectOccurrenceForMerge(result, day)) continue;
    const completed = result.completedDates.includes(day);
    const was = dayCheckIns(before, day);
    const now = dayCheckIns(journal, day);
    const completionTime = result.structure?.completionTimes?.[day];
    const byCheckIns =
      completed &&
      !was.listed.some((entry) => entry.independentCompletion) &&
      was.archived + was.listed.length >= needed &&
      (completionTime === undefined ||
        was.listed.some((entry) => sameInstant(entry.at, completionTime)));
    const full = now.archived + now.listed.length >= needed;
    const completing = now.listed[needed - now.archived - 1]?.at;
    if (day === oldDay && day !== newDay && byCheckIns && !full) {
      result = withoutDay(result, day);
    } else if (day === newDay && full && !completed) {
      result = withDayCompletion(
        { ...result, completedDates: [...result.completedDates, day] },
        day,
        completing,
      );
    } else if (byCheckIns && full && completing !== undefined) {
      result = withDayCompletion(result, day, completing);
    }
  }
  return result;
}

/** A one-off task completed by the moved check-in: the completion moves with it. */
function moveOneOffCompletion(task: Task, previous: CheckInEntry, next: CheckInEntry): Task {
  const entries = journalOf(task)?.entries ?? [];
  const last = [...entries].sort((a, b) => instantMs(a.at) - instantMs(b.at)).at(-1);
  const madeIt =
    last !== undefined &&
    last.id === previous.id &&
    !last.independentCompletion &&
    (last.id.startsWith(COMPLETION_CHECK_IN) || last.editedAt !== undefined) &&
    sameInstant(completionInstant(task), previous.at);
  const oldDay = dayOfText(previous.at);
  const newDay = dayOfText(next.at);
  if (!madeIt || oldDay === undefined || newDay === undefined) return task;
  const completedDates = [
    ...new Set(task.completedDates.map((completed) => (completed === oldDay ? newDay : completed))),
  ];
  return withDayCompletion(
    withDayCompletion({ ...task, completedDates }, oldDay, undefined),
    newDay,
    next.at,
  );
}

/** Moves the completions implied by a check-in whose time was edited from `previous` to `next`. */
export function moveCheckInCompletion(
  task: Task,
  journal: CheckInJournal,
  previous: CheckInEntry,
  next: CheckInEntry,
): Task {
  const result = moveWeeklyCompletion(task, journal, previous, next);
  return isRecurring(result)
    ? moveSeriesCompletion(result, journal, previous, next)
    : moveOneOffCompletion(result, previous, next);
}

/** Applies a merged journal: edited check-ins move their completions, then it replaces the task's. */
export function applyMergedJournal(task: Task, journal: CheckInJournal): Task {
  const current = new Map((journalOf(task)?.entries ?? []).map((entry) => [entry.id, entry]));
  let result = task;
  for (const entry of journal.entries) {
    const previous = current.get(entry.id);
    if (entry.editedAt === undefined || !previous || sameInstant(previous.at, entry.at)) continue;
    result = moveCheckInCompletion(result, journal, previous, entry);
  }
  return { ...result, structure: { ...result.structure, checkIns: journal } };
}
