// The recurrence of a calendar event in the task's older recurrence fields, accepted only when
// those fields repeat the event exactly, in the computer's time zone.
import type { Task } from "../taskTypes";
import { calendarError, step, type IcsContext } from "./icsContext";
import { icsDaysBetween, icsWeekday, legacyOccursOn, shiftIcsDay } from "./icsDays";
import { allProperties, singleProperty, type IcsComponent } from "./icsParse";
import {
  checkSeriesGaps,
  localZone,
  parseIcsDateValue,
  valueZone,
  zoneCheckYears,
  zonesShareClock,
  type TimeValue,
} from "./icsZones";

export const ICS_WEEKDAYS: ReadonlyMap<string, number> = new Map([
  ["SU", 0],
  ["MO", 1],
  ["TU", 2],
  ["WE", 3],
  ["TH", 4],
  ["FR", 5],
  ["SA", 6],
]);
export const ICS_MAX_COUNT = 10_000;
export const ICS_MAX_EXDATES = 4_000;

const RULE_NAMES = new Set([
  "FREQ",
  "INTERVAL",
  "UNTIL",
  "COUNT",
  "BYDAY",
  "BYMONTHDAY",
  "BYMONTH",
  "WKST",
]);
const FREQUENCIES = new Set(["DAILY", "WEEKLY", "MONTHLY", "YEARLY"]);

function fail(detail: string): never {
  calendarError("unsupported-recurrence", detail);
}

function ruleParts(text: string): Map<string, string> {
  const parts = new Map<string, string>();
  for (const piece of text.toUpperCase().split(";")) {
    const equals = piece.indexOf("=");
    const name = piece.slice(0, equals);
    const value = piece.slice(equals + 1);
    if (equals < 1 || value === "" || parts.has(name)) fail("Invalid recurrence rule.");
    parts.set(name, value);
  }
  return parts;
}

function ruleNumber(text: string | undefined, fallback: number, bound: number): number {
  if (text === undefined) return fallback;
  if (!/^[1-9]\d*$/.test(text) || Number(text) > bound) fail("Unsupported recurrence day.");
  return Number(text);
}

function timeOfDay(value: TimeValue): string {
  return value.value.slice(11);
}

function applyFrequency(task: Task, parts: Map<string, string>, start: TimeValue): void {
  const [, month, day] = start.day.split("-").map(Number);
  const has = (name: string) => parts.has(name);
  switch (parts.get("FREQ")) {
    case "WEEKLY": {
      if (has("BYMONTH") || has("BYMONTHDAY")) fail("Weekly month filters are unsupported.");
      const startCode = [...ICS_WEEKDAYS.keys()][icsWeekday(start.day)];
      const codes = (parts.get("BYDAY") ?? startCode).split(",");
      const days = codes.map(
        (code) => ICS_WEEKDAYS.get(code) ?? fail("Ordinal or repeated weekdays are unsupported."),
      );
      if (new Set(days).size !== days.length) fail("Ordinal or repeated weekdays are unsupported.");
      task.recurringDays = days;
      break;
    }
    case "MONTHLY":
      if (has("BYDAY") || has("BYMONTH")) fail("Monthly weekday/month filters are unsupported.");
      task.monthlyDay = ruleNumber(parts.get("BYMONTHDAY"), day, 31);
      break;
    case "YEARLY":
      if (has("BYDAY")) fail("Yearly weekday filters are unsupported.");
      task.yearlyMonth = ruleNumber(parts.get("BYMONTH"), month, 12);
      task.yearlyDay = ruleNumber(parts.get("BYMONTHDAY"), day, 31);
      break;
    default:
      if (has("BYDAY") || has("BYMONTH") || has("BYMONTHDAY"))
        fail("Daily filtered rules are unsupported.");
  }
}

function untilDay(context: IcsContext, text: string, start: TimeValue): string {
  const until = parseIcsDateValue(context, { name: "UNTIL", params: new Map(), value: text });
  const zoned = start.zone !== undefined && !start.dateOnly;
  if (until.dateOnly !== start.dateOnly || (zoned && until.zone !== "UTC")) {
    fail("UNTIL uses an incompatible date type.");
  }
  let last = until.day;
  if (!start.dateOnly && timeOfDay(until) < timeOfDay(start)) last = shiftIcsDay(last, -1);
  if (last < start.day) fail("UNTIL precedes DTSTART.");
  return last;
}

function countEnd(context: IcsContext, task: Task, count: number, first: string): string {
  let day = first;
  for (let counted = 0; ; day = shiftIcsDay(day, 1)) {
    step(context);
    if (legacyOccursOn(task, day)) counted += 1;
    if (counted === count) return day;
  }
}

function checkClock(context: IcsContext, task: Task, start: TimeValue, end: TimeValue | undefined) {
  const nowYear = Number(context.now.toISOString().slice(0, 4));
  const years = zoneCheckYears(Number(start.day.slice(0, 4)), task.recurrenceEndDate, nowYear);
  if (!start.dateOnly) {
    if (
      start.zone !== undefined &&
      !zonesShareClock(context, valueZone(context, start), localZone(context), years)
    ) {
      calendarError(
        "unsupported-timezone",
        "Recurring events in another time zone cannot preserve their clock time in Vellacor.",
      );
    }
    const last = end ?? start;
    checkSeriesGaps(
      context,
      {
        startTime: timeOfDay(start),
        endTime: timeOfDay(last),
        lengthDays: icsDaysBetween(start.day, last.day),
        occursOn: (day) => legacyOccursOn(task, day),
      },
      years,
      shiftIcsDay,
    );
  }
  return years;
}

function exceptionDays(
  context: IcsContext,
  event: IcsComponent,
  task: Task,
  start: TimeValue,
): string[] {
  const properties = allProperties(event, "EXDATE");
  const values = properties.flatMap((property) =>
    property.value.split(",").map((value) => ({ ...property, value })),
  );
  if (values.length > ICS_MAX_EXDATES) {
    calendarError("too-large", "Too many recurrence exceptions in one event.");
  }
  return values.map((property) => {
    const value = parseIcsDateValue(context, property);
    const matches =
      value.dateOnly === start.dateOnly &&
      legacyOccursOn(task, value.day) &&
      (start.dateOnly || timeOfDay(value) === timeOfDay(start));
    if (!matches) fail("EXDATE does not identify an original occurrence.");
    return value.day;
  });
}

/**
 * Sets the task's recurrence from the event's RRULE and EXDATEs, or leaves a single event alone.
 * Answers the cancelled days of the series (empty for a single event).
 */
export function importRecurrence(
  context: IcsContext,
  event: IcsComponent,
  task: Task,
  start: TimeValue,
  end: TimeValue | undefined,
): Map<string, { cancelled?: boolean; task?: object }> | undefined {
  if (allProperties(event, "RDATE").length > 0 || allProperties(event, "EXRULE").length > 0) {
    fail("RDATE/EXRULE cannot be represented by Vellacor.");
  }
  const rule = singleProperty(event, "RRULE");
  if (!rule) {
    if (allProperties(event, "EXDATE").length > 0) fail("EXDATE needs a recurring master.");
    return undefined;
  }
  const parts = ruleParts(rule.value);
  const wkst = parts.get("WKST");
  const exact =
    [...parts.keys()].every((name) => RULE_NAMES.has(name)) &&
    (!parts.has("INTERVAL") || parts.get("INTERVAL") === "1") &&
    !(parts.has("COUNT") && parts.has("UNTIL")) &&
    (wkst === undefined || ICS_WEEKDAYS.has(wkst));
  if (!exact) fail("This recurrence cannot be represented exactly.");
  const frequency = parts.get("FREQ");
  if (frequency === undefined || !FREQUENCIES.has(frequency))
    fail("Unsupported recurrence frequency.");
  task.recurrenceFrequency = frequency.toLowerCase() as Task["recurrenceFrequency"];
  task.recurrenceStartDate = start.day;
  task.taskCategory = "recurring";
  applyFrequency(task, parts, start);
  if (!legacyOccursOn(task, start.day)) fail("DTSTART does not match its recurrence rule.");
  const until = parts.get("UNTIL");
  if (until !== undefined) task.recurrenceEndDate = untilDay(context, until, start);
  const count = parts.get("COUNT");
  if (count !== undefined) {
    task.recurrenceEndDate = countEnd(
      context,
      task,
      ruleNumber(count, 1, ICS_MAX_COUNT),
      start.day,
    );
  }
  const years = checkClock(context, task, start, end);
  const exceptions = new Map<string, { cancelled?: boolean; task?: object }>();
  for (const day of exceptionDays(context, event, task, start))
    exceptions.set(day, { cancelled: true });
  context.event.years = new Set(
    Array.from({ length: years.last - years.first + 1 }, (_, index) => years.first + index),
  );
  return exceptions;
}
