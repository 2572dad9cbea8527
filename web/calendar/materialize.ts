// A recurring task stores its time fields once, for one occurrence (the clock anchor). These
// functions project them onto another occurrence day at the same wall-clock time, and move a
// rule set when its series gets a new start or a new time of day.
import {
  CLOCK_FIELDS,
  type ClockField,
  type ClockHints,
  type RecurrenceRule,
} from "./recurrenceRule";
import { formatWallText, instantMsOfWall, parseWallMs, wallMsInZone } from "./wallTime";

const DAY_MS = 86_400_000;

/** The members of a task that the projection reads and writes. */
export type OccurrenceTask = {
  taskCategory?: string;
  recurrenceRule?: RecurrenceRule;
} & Partial<Record<ClockField, string>>;

/** A rule set with its members in canonical order. */
function canonicalRule(rule: RecurrenceRule): RecurrenceRule {
  const { version, dtstart, timeZone, allDay, clockAnchor, clockHints, rules } = rule;
  return {
    version,
    dtstart,
    ...(timeZone !== undefined && { timeZone }),
    ...(allDay && { allDay }),
    ...(clockAnchor !== undefined && { clockAnchor }),
    ...(clockHints !== undefined && Object.keys(clockHints).length > 0 && { clockHints }),
    rules,
  };
}

function referenceText(task: OccurrenceTask): string | undefined {
  const fields: ClockField[] =
    task.taskCategory === "reminder"
      ? ["reminderAt", "deadline"]
      : ["startTime", "scheduledStart", "deadline", "reminderAt"];
  return fields.map((field) => task[field]).find((value) => typeof value === "string");
}

function dayOf(wall: number): number {
  return Math.floor(wall / DAY_MS) * DAY_MS;
}

export function materializeOccurrence<T extends OccurrenceTask>(task: T, dayKey: string): T {
  const rule = task.recurrenceRule;
  if (!rule) return task;
  const day = parseWallMs(dayKey);
  const anchor = parseWallMs(rule.clockAnchor ?? rule.dtstart);
  if (day === null || anchor === null) return task;

  const reference = referenceText(task);
  const referenceMoment = reference === undefined ? NaN : Date.parse(reference);
  const referenceValid = !Number.isNaN(referenceMoment);
  const shift = Math.round((day - dayOf(anchor)) / DAY_MS) * DAY_MS;
  const fallbackOffset = referenceValid ? anchor - referenceMoment : 0;
  const zone = rule.allDay ? undefined : rule.timeZone;

  const wallOf = (field: ClockField, moment: number): number => {
    const hint = rule.clockHints?.[field];
    const hinted = hint && Date.parse(hint.value) === moment ? parseWallMs(hint.wall) : null;
    if (hinted !== null) return hinted;
    if (rule.timeZone !== undefined) return wallMsInZone(moment, rule.timeZone);
    if (rule.clockHints) return wallMsInZone(moment);
    return moment + fallbackOffset;
  };

  let occurrenceReference: number | null = null;
  if (referenceValid && reference!.length !== 10) {
    const field = CLOCK_FIELDS.find((name) => task[name] === reference)!;
    occurrenceReference = instantMsOfWall(wallOf(field, referenceMoment) + shift, zone, true);
  }

  const projected: T = { ...task };
  const hints: ClockHints = {};
  for (const field of CLOCK_FIELDS) {
    const text = task[field];
    if (typeof text !== "string" || text.length === 0) continue;
    if (text.length === 10) {
      const date = parseWallMs(text);
      if (date !== null) projected[field] = formatWallText(date + shift, true) as T[ClockField];
      continue;
    }
    const moment = Date.parse(text);
    if (Number.isNaN(moment)) continue;
    const wall = wallOf(field, moment) + shift;
    const endsSpan =
      field === "endTime" ||
      field === "scheduledEnd" ||
      (field === "deadline" && (text === task.endTime || text === task.scheduledEnd));
    const earliest =
      endsSpan && referenceValid && moment >= referenceMoment && occurrenceReference !== null
        ? occurrenceReference
        : undefined;
    let result = instantMsOfWall(wall, zone, true, earliest);
    if (result === null && earliest !== undefined) result = earliest + (moment - referenceMoment);
    if (result === null) continue;
    const value = new Date(result).toISOString();
    projected[field] = value as T[ClockField];
    hints[field] = { value, wall: formatWallText(wall, false) };
  }

  projected.recurrenceRule = canonicalRule({
    ...rule,
    clockAnchor: formatWallText(anchor + shift, rule.allDay === true),
    clockHints: Object.keys(hints).length > 0 ? hints : rule.clockHints,
  });
  return projected;
}

export function reanchorRule(rule: RecurrenceRule, start: string | Date | number): RecurrenceRule {
  let wall: number | null;
  if (typeof start === "string") {
    wall = parseWallMs(start);
  } else {
    const moment = typeof start === "number" ? start : start.getTime();
    const zone = rule.allDay ? undefined : rule.timeZone;
    wall = Number.isFinite(moment) ? wallMsInZone(moment, zone) : null;
  }
  if (wall === null) return rule;
  const text = formatWallText(wall, rule.allDay === true);
  return canonicalRule({ ...rule, dtstart: text, clockAnchor: text });
}

const RETIMED_FIELDS: readonly ClockField[] = ["startTime", "scheduledStart", "reminderAt"];

export function retimeRule(rule: RecurrenceRule, moment: Date | number): RecurrenceRule {
  const time = typeof moment === "number" ? moment : moment.getTime();
  if (rule.allDay || !Number.isFinite(time)) return rule;
  const timeOfDay = formatWallText(wallMsInZone(time, rule.timeZone), false).slice(10);
  const retimed: RecurrenceRule = { ...rule, dtstart: rule.dtstart.slice(0, 10) + timeOfDay };
  if (rule.clockAnchor !== undefined) {
    retimed.clockAnchor = rule.clockAnchor.slice(0, 10) + timeOfDay;
  }
  if (rule.clockHints) {
    retimed.clockHints = Object.fromEntries(
      Object.entries(rule.clockHints).filter(
        ([field]) => !RETIMED_FIELDS.includes(field as ClockField),
      ),
    );
  }
  return canonicalRule(retimed);
}
