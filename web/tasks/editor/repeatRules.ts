// Repeat rules as the task editor sees them: which rules its form can edit, the small
// changes the form makes to a rule, rules built from a task's older repeat fields, storing a
// rule on a task, the all-day switch of a rule, and a rule written out in words.
import {
  type Frequency,
  type RecurrenceRule,
  type RuleItem,
  type WeekdayEntry,
} from "../../calendar/recurrenceRule";
import { untilMomentWall } from "../../calendar/recurrenceRule";
import { formatWallText } from "../../calendar/wallTime";
import type { TaskCopy } from "../copy/buildTaskCopy";
import { dayKey, isDayKey, parseDateTime } from "../dates";
import { weekdayOf } from "../occurrences/dayShift";
import { isReminderTask } from "../occurrences/taskDays";
import type { Task } from "../taskTypes";

export { isReminderTask };

/** Whether a stored date text is a bare day (no time of day). */
export function isDateOnly(text: string): boolean {
  return isDayKey(text);
}

export const REPEAT_FREQUENCIES: readonly Frequency[] = ["daily", "weekly", "monthly", "yearly"];
export const REPEAT_ORDINALS: readonly number[] = [1, 2, 3, 4, 5, -1];
export const WEEKDAY_GROUPS = {
  day: [0, 1, 2, 3, 4, 5, 6],
  weekday: [1, 2, 3, 4, 5],
  weekendDay: [0, 6],
} as const;
export type WeekdayGroup = keyof typeof WEEKDAY_GROUPS;
export const MAX_INTERVAL = 999;
export const REPEAT_COUNT_LIMIT = 100_000;
export const NEW_COUNT = 10;

const GROUP_KEYS = Object.keys(WEEKDAY_GROUPS) as WeekdayGroup[];

/** The group whose days are exactly the item's weekdays, none of them with an ordinal. */
export function weekdayGroupOf(item: RuleItem): WeekdayGroup | undefined {
  const days = item.byWeekday;
  if (!days || days.length === 0 || days.some((entry) => entry.ordinal !== undefined)) {
    return undefined;
  }
  return GROUP_KEYS.find((key) => {
    const group: readonly number[] = WEEKDAY_GROUPS[key];
    return group.length === days.length && group.every((day) => days.some((e) => e.day === day));
  });
}

function hasList(list: readonly unknown[] | undefined): boolean {
  return Array.isArray(list) && list.length > 0;
}

/** Whether the form can show and edit the rule set. */
export function isSimpleRule(rule: RecurrenceRule): boolean {
  if (rule.rules.length !== 1) return false;
  const item = rule.rules[0];
  if (item.chinaDays !== undefined || hasList(item.byYearDay) || hasList(item.byWeekNo)) {
    return false;
  }
  const weekdays = item.byWeekday ?? [];
  const monthDays = item.byMonthDay ?? [];
  const months = item.byMonth ?? [];
  const group = weekdayGroupOf(item);
  if (hasList(item.bySetPosition)) {
    const positions = item.bySetPosition ?? [];
    if (positions.length !== 1 || !REPEAT_ORDINALS.includes(positions[0])) return false;
    if (item.frequency !== "monthly" && item.frequency !== "yearly") return false;
    if (group === undefined) return false;
  }
  switch (item.frequency) {
    case "daily":
      return weekdays.length === 0 && monthDays.length === 0 && months.length === 0;
    case "weekly":
      return (
        monthDays.length === 0 &&
        months.length === 0 &&
        weekdays.every((entry) => entry.ordinal === undefined)
      );
    default: {
      if (item.frequency === "monthly" && months.length > 0) return false;
      if (item.frequency === "yearly" && weekdays.length > 0 && months.length === 0) return false;
      if (monthDays.some((day) => day < 0 && day !== -1)) return false;
      if (monthDays.length > 0 && weekdays.length > 0) return false;
      if (weekdays.length === 0) return true;
      if (group !== undefined && hasList(item.bySetPosition)) return true;
      return (
        weekdays.length === 1 &&
        weekdays[0].ordinal !== undefined &&
        REPEAT_ORDINALS.includes(weekdays[0].ordinal) &&
        !hasList(item.bySetPosition)
      );
    }
  }
}

export interface StartParts {
  weekday: number;
  day: number;
  month: number;
}

/** The weekday, day of month and month of the rule's start date (1 for each unreadable part). */
export function ruleStartParts(rule: RecurrenceRule): StartParts {
  const match = /^(\d{4})-(\d{2})-(\d{2})/.exec(rule.dtstart);
  if (!match) return { weekday: 1, day: 1, month: 1 };
  const noon = new Date(2000, 0, 1, 12);
  noon.setFullYear(Number(match[1]), Number(match[2]) - 1, Number(match[3]));
  if (Number.isNaN(noon.getTime())) return { weekday: 1, day: 1, month: 1 };
  return { weekday: noon.getDay(), day: noon.getDate(), month: noon.getMonth() + 1 };
}

/** Copies the item without the named members. */
function without(item: RuleItem, ...keys: (keyof RuleItem)[]): RuleItem {
  const next = { ...item };
  for (const key of keys) delete next[key];
  return next;
}

/** The item under another frequency, its lists reset to the start's parts. */
export function changeRuleFrequency(
  item: RuleItem,
  frequency: Frequency,
  start: StartParts,
): RuleItem {
  if (item.frequency === frequency) return item;
  const next = without(item, "byWeekday", "byMonthDay", "byMonth", "bySetPosition");
  next.frequency = frequency;
  if (frequency === "weekly") next.byWeekday = [{ day: start.weekday }];
  if (frequency === "monthly" || frequency === "yearly") next.byMonthDay = [start.day];
  if (frequency === "yearly") next.byMonth = [start.month];
  return next;
}

/** Adds an absent number (sorted) or removes a present one, unless it is the only one. */
export function toggleSortedNumber(list: readonly number[], value: number): number[] {
  if (list.includes(value)) {
    return list.length === 1 ? [...list] : list.filter((entry) => entry !== value);
  }
  return [...list, value].sort((a, b) => a - b);
}

/** The rule set with its first item replaced by the item the change makes of it. */
export function patchFirstRule(
  rule: RecurrenceRule,
  change: (item: RuleItem) => RuleItem,
): RecurrenceRule {
  return { ...rule, rules: [change(rule.rules[0]), ...rule.rules.slice(1)] };
}

/** The rule set starting on another day at the same time of day. */
export function setRuleStartDate(rule: RecurrenceRule, day: string): RecurrenceRule {
  if (!day) return rule;
  return { ...rule, dtstart: day + rule.dtstart.slice(10) };
}

/** The day the end-date field shows for the first item's `until`. */
export function untilInputValue(rule: RecurrenceRule): string {
  const until = rule.rules[0]?.until;
  if (until === undefined) return "";
  if (isDateOnly(until)) return until;
  const wall = untilMomentWall(rule, until);
  return Number.isFinite(wall) ? formatWallText(wall, true) : "";
}

function shortMonthName(locale: string, month: number): string {
  try {
    return new Intl.DateTimeFormat(locale, { month: "short", timeZone: "UTC" }).format(
      new Date(Date.UTC(2000, month - 1, 1)),
    );
  } catch {
    return String(month);
  }
}

export function shortMonthNames(locale: string): string[] {
  return Array.from({ length: 12 }, (_, index) => shortMonthName(locale, index + 1));
}

function ordinalText(value: number, copy: TaskCopy): string {
  if (value === -1) return copy.customLast;
  if (value < 0) return `${copy.customLast} ${Math.abs(value)}`;
  return String(value);
}

function unitName(frequency: Frequency, copy: TaskCopy): string {
  const units: Record<Frequency, string> = {
    daily: copy.customDays,
    weekly: copy.customWeeks,
    monthly: copy.customMonths,
    yearly: copy.customYears,
  };
  return units[frequency];
}

export function groupName(group: WeekdayGroup, copy: TaskCopy): string {
  const names: Record<WeekdayGroup, string> = {
    day: copy.customDay,
    weekday: copy.customWeekday,
    weekendDay: copy.customWeekendDay,
  };
  return names[group];
}

function untilText(rule: RecurrenceRule, until: string, locale: string): string {
  const day = untilInputValue({ ...rule, rules: [{ ...rule.rules[0], until }] });
  if (!isDateOnly(day)) return until;
  try {
    const noon = new Date(2000, 0, 1, 12);
    noon.setFullYear(Number(day.slice(0, 4)), Number(day.slice(5, 7)) - 1, Number(day.slice(8)));
    return new Intl.DateTimeFormat(locale, {
      year: "numeric",
      month: "short",
      day: "numeric",
    }).format(noon);
  } catch {
    return until;
  }
}

function weekdayText(entry: WeekdayEntry, copy: TaskCopy): string {
  const name = copy.weekdayNames[entry.day] ?? String(entry.day);
  return entry.ordinal === undefined ? name : `${ordinalText(entry.ordinal, copy)} ${name}`;
}

function summaryLine(rule: RecurrenceRule, item: RuleItem, copy: TaskCopy, locale: string): string {
  const parts = [
    copy.customEvery
      .replace("{count}", String(item.interval))
      .replace("{unit}", unitName(item.frequency, copy)),
  ];
  if (hasList(item.byMonth)) {
    parts.push((item.byMonth ?? []).map((month) => shortMonthName(locale, month)).join(", "));
  }
  if (hasList(item.byMonthDay)) {
    const days = (item.byMonthDay ?? []).map((day) =>
      day === -1 ? copy.customLastDay : day < 0 ? `${copy.customLast} ${-day}` : String(day),
    );
    parts.push(`${copy.customDates}: ${days.join(", ")}`);
  }
  const group = weekdayGroupOf(item);
  const positions = item.bySetPosition ?? [];
  const groupPattern = group !== undefined && positions.length === 1;
  if (groupPattern) {
    parts.push(
      `${copy.customWeekPattern}: ${ordinalText(positions[0], copy)} ${groupName(group, copy)}`,
    );
  } else if (hasList(item.byWeekday)) {
    const weekdays = item.byWeekday ?? [];
    const text = weekdays.map((entry) => weekdayText(entry, copy)).join(", ");
    const patterned = weekdays.some((entry) => entry.ordinal !== undefined);
    parts.push(patterned ? `${copy.customWeekPattern}: ${text}` : text);
  }
  if (hasList(item.byYearDay)) {
    parts.push(`${copy.customYearDays}: ${(item.byYearDay ?? []).join(", ")}`);
  }
  if (hasList(item.byWeekNo)) {
    parts.push(`${copy.customYearWeeks}: ${(item.byWeekNo ?? []).join(", ")}`);
  }
  if (hasList(item.bySetPosition) && !groupPattern) {
    parts.push(`${copy.customPositions}: ${positions.join(", ")}`);
  }
  if (item.count !== undefined) {
    parts.push(copy.customCount.replace("{count}", String(item.count)));
  } else if (item.until !== undefined) {
    parts.push(`${copy.repeatEnd}: ${untilText(rule, item.until, locale)}`);
  }
  return parts.join(" · ");
}

/** One line in words per item of the rule set. */
export function ruleSummaryLines(rule: RecurrenceRule, copy: TaskCopy, locale: string): string[] {
  return rule.rules.map((item) => summaryLine(rule, item, copy, locale));
}

function localDateTimeText(date: Date): string {
  const time = [date.getHours(), date.getMinutes(), date.getSeconds()]
    .map((part) => String(part).padStart(2, "0"))
    .join(":");
  return `${dayKey(date)}T${time}`;
}

/** A start text as a day key or a local `YYYY-MM-DDTHH:MM:SS`. */
function normalizeStartText(text: string): string {
  if (isDateOnly(text)) return text;
  if (/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}$/.test(text)) return `${text}:00`;
  if (/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}$/.test(text)) return text;
  const date = parseDateTime(text);
  return date ? localDateTimeText(date) : text.slice(0, 10);
}

function dateOf(text: string): string {
  const date = isDateOnly(text.slice(0, 10)) ? undefined : parseDateTime(text);
  return date ? dayKey(date) : text.slice(0, 10);
}

/** A rule set built from the task's older repeat fields. */
export function ruleFromLegacyFields(
  task: Task,
  frequency: Frequency = task.recurrenceFrequency ?? "daily",
  now: Date = new Date(),
): RecurrenceRule {
  const anchor = isReminderTask(task) ? task.reminderAt : (task.scheduledStart ?? task.startTime);
  const raw =
    anchor !== undefined && task.calendarAllDay === true
      ? dateOf(anchor)
      : (anchor ?? task.recurrenceStartDate ?? localDateTimeText(now));
  const startText = normalizeStartText(raw);
  const timed = !isDateOnly(startText);
  const startDay = task.recurrenceStartDate ? dateOf(task.recurrenceStartDate) : dateOf(startText);
  const dtstart = timed ? `${startDay}T${startText.slice(11, 19) || "00:00:00"}` : startDay;

  const item: RuleItem = { frequency, interval: 1 };
  const days = task.recurringDays ?? [];
  if (frequency === "weekly") {
    item.byWeekday = (days.length > 0 ? days : [weekdayOf(startDay)]).map((day) => ({ day }));
  } else if (frequency === "monthly") {
    item.byMonthDay = [task.monthlyDay ?? Number(startDay.slice(8, 10))];
  } else if (frequency === "yearly") {
    item.byMonth = [task.yearlyMonth ?? Number(startDay.slice(5, 7))];
    item.byMonthDay = [task.yearlyDay ?? Number(startDay.slice(8, 10))];
  }
  if (task.recurrenceEndDate) {
    const end = dateOf(task.recurrenceEndDate);
    if (end >= startDay) item.until = end;
  }
  const rule: RecurrenceRule = { version: 1, dtstart, rules: [item] };
  if (!timed) rule.allDay = true;
  return rule;
}

/** The task repeating by the rule set, its older repeat fields removed. */
export function applyRuleToTask(task: Task, rule: RecurrenceRule): Task {
  const next: Task = {
    ...task,
    recurrenceRule: rule,
    recurrenceFrequency: rule.rules[0].frequency,
    recurrenceStartDate: rule.dtstart.slice(0, 10),
  };
  delete next.recurrenceEndDate;
  delete next.recurringDays;
  delete next.monthlyDay;
  delete next.yearlyMonth;
  delete next.yearlyDay;
  return next;
}

/** The rule set switched to all-day (dates only) or timed (a bare date starts at midnight). */
export function setRuleAllDay(rule: RecurrenceRule, allDay: boolean): RecurrenceRule {
  const convert = (text: string) =>
    allDay ? text.slice(0, 10) : isDateOnly(text) ? `${text}T00:00:00` : text;
  const next: RecurrenceRule = { ...rule, dtstart: convert(rule.dtstart) };
  if (allDay) next.allDay = true;
  else delete next.allDay;
  if (rule.clockAnchor !== undefined) next.clockAnchor = convert(rule.clockAnchor);
  delete next.clockHints;
  return next;
}
