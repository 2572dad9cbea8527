// The compact picture of the user's tasks that goes with a chat turn: counts over all personal
// tasks, what each day the question names holds, and the most relevant tasks as rows, within
// a character budget.
import { dayKey, isRealDate } from "../../tasks/dates";
import { shiftDay } from "../../tasks/occurrences/dayShift";
import { occurrencesInRange } from "../../tasks/occurrences/range";
import {
  isCompletedOn,
  isMemoTask,
  taskAnchorDay,
  taskEnd,
  taskStart,
} from "../../tasks/occurrences/taskDays";
import { isRecurring } from "../../tasks/recurring";
import type { Task } from "../../tasks/taskTypes";
import { isGoalTask, isOneOffDoneToday, isOverdue, isPersonalTask } from "../../tasks/todayQueries";

const MAX_ROWS = 80;
const MAX_DAYS = 3;
const MAX_CATEGORY = 150;

export interface AgendaDay {
  day: string;
  open: number;
  completed: number;
}

export interface AgendaEntry {
  day: string;
  occurrenceDay?: string;
  completed: boolean;
  title?: string;
  start?: string;
  end?: string;
  deadline?: string;
  reminderAt?: string;
  overdue?: boolean;
}

export interface ContextRow {
  id: string;
  title: string;
  category?: string;
  priority?: number;
  allDay?: true;
  agenda?: AgendaEntry[];
  recurring?: true;
  seriesTemplate?: Record<string, unknown>;
  isCompleted?: boolean;
  start?: string;
  end?: string;
  deadline?: string;
  reminderAt?: string;
}

const HAN = /\p{Script=Han}/u;
const HAN_OR_KANA = /[\p{Script=Han}\p{Script=Hiragana}\p{Script=Katakana}]/u;

export function foldText(text: string): string {
  return text.normalize("NFKC").toLowerCase().trim();
}

/** The words of a text longer than two characters. */
export function wordTokens(text: string): Set<string> {
  return new Set((text.match(/[\p{L}\p{N}]+/gu) ?? []).filter((word) => word.length > 2));
}

/** Every pair of neighbouring Han characters. */
export function hanBigrams(text: string): Set<string> {
  const pairs = new Set<string>();
  for (const run of text.match(/\p{Script=Han}+/gu) ?? []) {
    const characters = [...run];
    for (let at = 1; at < characters.length; at += 1)
      pairs.add(characters[at - 1] + characters[at]);
  }
  return pairs;
}

const FIXED_DAY_WORDS: [string, number][] = [
  ["day before yesterday", -2],
  ["yesterday", -1],
  ["today", 0],
  ["tomorrow", 1],
  ["day after tomorrow", 2],
  ["前天", -2],
  ["昨天", -1],
  ["今天", 0],
  ["明天", 1],
  ["後天", 2],
  ["后天", 2],
  ["今日", 0],
  ["明日", 1],
  ["昨日", -1],
];

function relativeTimeFormat(locale: string): Intl.RelativeTimeFormat {
  try {
    return new Intl.RelativeTimeFormat(locale, { numeric: "auto" });
  } catch {
    return new Intl.RelativeTimeFormat("en", { numeric: "auto" });
  }
}

/** Words for the days from two before to two after the reference, longest first. */
export function relativeDayWords(locale: string): { word: string; offset: number }[] {
  const format = relativeTimeFormat(locale);
  const words = new Map<string, number>();
  for (const [word, offset] of FIXED_DAY_WORDS) words.set(foldText(word), offset);
  for (let offset = -2; offset <= 2; offset += 1) {
    const word = foldText(format.format(offset, "day"));
    if (!words.has(word)) words.set(word, offset);
  }
  return [...words]
    .map(([word, offset]) => ({ word, offset }))
    .sort((a, b) => b.word.length - a.word.length);
}

const escapeRegExp = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

/** The days a folded query names, explicit dates first, at most three. */
export function mentionedDays(query: string, reference: Date, locale: string): string[] {
  const days: string[] = [];
  const add = (day: string) => {
    if (days.length < MAX_DAYS && !days.includes(day)) days.push(day);
  };
  for (const match of query.matchAll(/(?<!\d)(\d{4})[-/年](\d{1,2})[-/月](\d{1,2})(?!\d)/g)) {
    const [year, month, day] = [match[1], match[2], match[3]].map(Number);
    if (isRealDate(year, month, day))
      add(`${match[1]}-${String(month).padStart(2, "0")}-${String(day).padStart(2, "0")}`);
  }
  const today = dayKey(reference);
  let rest = query;
  for (const { word, offset } of relativeDayWords(locale)) {
    if (days.length >= MAX_DAYS) break;
    const pattern = HAN_OR_KANA.test(word)
      ? new RegExp(escapeRegExp(word), "gu")
      : new RegExp(`(?<!\\p{L})${escapeRegExp(word)}(?!\\p{L})`, "gu");
    if (!pattern.test(rest)) continue;
    rest = rest.replace(pattern, (found) => " ".repeat(found.length));
    add(shiftDay(today, offset));
  }
  return days;
}

/** How well a text matches the query: 100 for a named task, else the shared words (at most 99). */
export function relevanceScorer(query: string): (text: string | undefined) => number {
  const tokens = wordTokens(query);
  const bigrams = hanBigrams(query);
  return (value) => {
    const text = foldText(value ?? "");
    if (!text) return 0;
    if (query.includes(text) && (text.length > 2 || tokens.has(text) || HAN.test(text))) return 100;
    let shared = 0;
    for (const token of wordTokens(text)) if (tokens.has(token)) shared += 1;
    for (const pair of hanBigrams(text)) if (bigrams.has(pair)) shared += 1;
    return Math.min(shared, 99);
  };
}

function agendaEntries(task: Task, days: readonly string[], referenceDay: string): AgendaEntry[] {
  if (days.length === 0 || isGoalTask(task) || isMemoTask(task)) return [];
  const entries: AgendaEntry[] = [];
  for (const day of days) {
    const occurrences = occurrencesInRange(task, day, day).filter(
      (entry) => isPersonalTask(entry.task) && !isGoalTask(entry.task) && !isMemoTask(entry.task),
    );
    for (const { task: version, date } of occurrences) {
      const occurrenceDay = date ?? day;
      entries.push({
        day,
        occurrenceDay,
        completed: isCompletedOn(task, occurrenceDay),
        title: version.title !== task.title ? version.title : undefined,
        start: taskStart(version),
        end: taskEnd(version),
        deadline: version.deadline,
        reminderAt: version.reminderAt,
      });
    }
    if (day === referenceDay && occurrences.length === 0) {
      const overdue = isOverdue(task, day);
      if (overdue || isOneOffDoneToday(task, day))
        entries.push({ day, completed: !overdue, overdue: overdue || undefined });
    }
  }
  return entries;
}

function categoryText(category: unknown): string | undefined {
  if (typeof category !== "string" || category === "") return undefined;
  const characters = [...category];
  return characters.length > MAX_CATEGORY ? `${characters.slice(0, 149).join("")}…` : category;
}

function rowOf(task: Task, agenda: AgendaEntry[]): ContextRow {
  const recurring = isRecurring(task);
  return {
    id: task.id,
    title: task.title,
    category: categoryText(task.category),
    priority: typeof task.priority === "number" ? task.priority : undefined,
    allDay: task.calendarAllDay === true ? true : undefined,
    agenda: agenda.length > 0 ? agenda : undefined,
    ...(recurring
      ? {
          recurring: true,
          seriesTemplate: {
            start: taskStart(task),
            end: taskEnd(task),
            deadline: task.deadline,
            reminderAt: task.reminderAt,
            frequency: task.recurrenceFrequency,
            weekdays: task.recurringDays,
            until: task.recurrenceEndDate,
          },
        }
      : {
          isCompleted: task.isCompleted,
          start: taskStart(task),
          end: taskEnd(task),
          deadline: task.deadline,
          reminderAt: task.reminderAt,
        }),
  };
}

function midnight(day: string): number {
  const [year, month, date] = day.split("-").map(Number);
  return new Date(year, month - 1, date).getTime();
}

/**
 * The task context of a chat turn: the personal tasks ranked by relevance to the query (and,
 * less, to the previous turn), packed as rows into at most `budget` characters of JSON.
 */
export function buildTaskContext(
  tasks: readonly Task[],
  query: string,
  prior: string,
  reference: Date,
  locale: string,
  budget: number,
): { rows: ContextRow[]; json: string } {
  const personal = tasks.filter(isPersonalTask);
  const folded = foldText(query);
  const referenceDay = dayKey(reference);
  const days = mentionedDays(folded, reference, locale);

  const statuses = { openOneOff: 0, completedOneOff: 0, recurringSeries: 0 };
  for (const task of personal) {
    if (isRecurring(task)) statuses.recurringSeries += 1;
    else if (task.isCompleted) statuses.completedOneOff += 1;
    else statuses.openOneOff += 1;
  }

  const agenda: AgendaDay[] = days.map((day) => ({ day, open: 0, completed: 0 }));
  const score = relevanceScorer(folded);
  const priorScore = relevanceScorer(foldText(prior));
  const referenceMs = midnight(referenceDay);
  const ranked = personal.map((task) => {
    const entries = agendaEntries(task, days, referenceDay);
    for (const entry of entries) {
      const counts = agenda.find((item) => item.day === entry.day)!;
      if (entry.completed) counts.completed += 1;
      else counts.open += 1;
    }
    const anchor = isRecurring(task) ? undefined : taskAnchorDay(task);
    return {
      task,
      entries,
      score: Math.max(
        4 * score(task.title),
        2 * score(task.category),
        ...entries.map((entry) => (entry.title ? 4 * score(entry.title) : 0)),
      ),
      prior: priorScore(task.title),
      distance:
        anchor === undefined ? Number.MAX_SAFE_INTEGER : Math.abs(midnight(anchor) - referenceMs),
    };
  });
  ranked.sort(
    (a, b) =>
      b.score - a.score ||
      Number(b.entries.length > 0) - Number(a.entries.length > 0) ||
      b.prior - a.prior ||
      Number(a.task.isCompleted === true) - Number(b.task.isCompleted === true) ||
      a.distance - b.distance ||
      (b.task.priority ?? 0) - (a.task.priority ?? 0),
  );

  const header = { totalPersonalRecords: personal.length, statuses, agenda };
  let size = JSON.stringify({ ...header, listedRecords: MAX_ROWS, rows: [] }).length;
  const rows: ContextRow[] = [];
  for (const { task, entries } of ranked) {
    if (rows.length >= MAX_ROWS) break;
    const row = rowOf(task, entries);
    const length = JSON.stringify(row).length + (rows.length > 0 ? 1 : 0);
    if (size + length > budget) continue;
    size += length;
    rows.push(row);
  }
  return { rows, json: JSON.stringify({ ...header, listedRecords: rows.length, rows }) };
}
