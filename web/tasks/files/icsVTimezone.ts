// Checking a calendar's own zone definition against the platform's rules for the same zone.
// Definitions are never used to compute times; one that disagrees makes its events unusable.
import { isRealDate } from "../dates";
import { calendarError, step, type IcsContext } from "./icsContext";
import { allProperties, singleProperty, type IcsComponent } from "./icsParse";
import { zoneFormatter, zoneOffset } from "./icsZones";

const WEEKDAYS = ["SU", "MO", "TU", "WE", "TH", "FR", "SA"];
const OFFSET = /^([+-])([01]\d|2[0-3])([0-5]\d)([0-5]\d)?$/;
const LOCAL_TIME = /^(\d{4})(\d{2})(\d{2})T(\d{2})(\d{2})(\d{2})$/;
const UTC_TIME = /^(\d{4})(\d{2})(\d{2})T(\d{2})(\d{2})(\d{2})Z$/;

interface Transition {
  at: number;
  from: number;
  to: number;
}

function fail(detail: string): never {
  calendarError("unsupported-timezone", detail);
}

function offsetMs(text: string | undefined): number {
  const match = OFFSET.exec(text ?? "");
  if (!match) fail("Invalid VTIMEZONE offset.");
  const seconds = Number(match[2]) * 3600 + Number(match[3]) * 60 + Number(match[4] ?? 0);
  return (match[1] === "-" ? -seconds : seconds) * 1000;
}

function utcFields(match: RegExpExecArray): number {
  const [year, month, day, hour, minute, second] = match.slice(1, 7).map(Number);
  return Date.UTC(year, month - 1, day, hour, minute, second);
}

function monthLength(year: number, month: number): number {
  return new Date(Date.UTC(year, month, 0)).getUTCDate();
}

function ruleParts(text: string): Map<string, string> {
  const parts = new Map<string, string>();
  for (const piece of text.split(";")) {
    const [name, value, extra] = piece.split("=");
    if (!name || !value || extra !== undefined || parts.has(name.toUpperCase())) {
      fail("Invalid observance rule.");
    }
    parts.set(name.toUpperCase(), value.toUpperCase());
  }
  return parts;
}

/** The days of a month that an observance rule picks. */
function ruleDays(
  parts: Map<string, string>,
  year: number,
  month: number,
  startDay: number,
): number[] {
  const length = monthLength(year, month);
  let days = Array.from({ length }, (_, index) => index + 1);
  const byMonthDay = parts.get("BYMONTHDAY");
  const byDay = parts.get("BYDAY");
  if (byMonthDay !== undefined) {
    const wanted = byMonthDay.split(",").map((text) => {
      if (!/^[+-]?\d{1,2}$/.test(text) || Number(text) === 0 || Math.abs(Number(text)) > 31) {
        fail("Unsupported observance day.");
      }
      const value = Number(text);
      return value > 0 ? value : length + 1 + value;
    });
    days = days.filter((day) => wanted.includes(day));
  }
  if (byDay !== undefined) {
    const match = /^([+-]?)([1-5])?(SU|MO|TU|WE|TH|FR|SA)$/.exec(byDay);
    if (!match) fail("Unsupported observance weekday.");
    if (match[2] !== undefined && byMonthDay !== undefined) fail("Unsupported observance day.");
    const weekday = WEEKDAYS.indexOf(match[3]);
    days = days.filter((day) => new Date(Date.UTC(year, month - 1, day)).getUTCDay() === weekday);
    if (match[2] !== undefined) {
      const index = Number(match[2]);
      const picked = match[1] === "-" ? days[days.length - index] : days[index - 1];
      days = picked === undefined ? [] : [picked];
    }
  } else if (byMonthDay === undefined) {
    days = days.filter((day) => day === startDay);
  }
  return days;
}

function observanceTransitions(
  context: IcsContext,
  observance: IcsComponent,
  year: number,
): Transition[] {
  if (observance.name !== "STANDARD" && observance.name !== "DAYLIGHT") {
    fail("Unsupported VTIMEZONE component.");
  }
  const from = offsetMs(singleProperty(observance, "TZOFFSETFROM")?.value);
  const to = offsetMs(singleProperty(observance, "TZOFFSETTO")?.value);
  const start = singleProperty(observance, "DTSTART");
  const startMatch = start && LOCAL_TIME.exec(start.value);
  if (!start || !startMatch || start.params.has("TZID") || start.params.has("VALUE")) {
    fail("Invalid VTIMEZONE observation.");
  }
  const [startYear, startMonth, startDay] = startMatch.slice(1, 4).map(Number);
  if (!isRealDate(startYear, startMonth, startDay)) fail("Invalid VTIMEZONE observation.");
  const custom = ["RDATE", "EXDATE", "EXRULE"].some(
    (name) => allProperties(observance, name).length > 0,
  );
  if (observance.children.length > 0 || custom) fail("Custom timezone recurrence is unsupported.");
  const startAt = utcFields(startMatch) - from;
  const rule = singleProperty(observance, "RRULE");
  if (!rule) return [{ at: startAt, from, to }];
  const parts = ruleParts(rule.value);
  const allowed = ["FREQ", "INTERVAL", "BYMONTH", "BYMONTHDAY", "BYDAY", "UNTIL"];
  if (
    parts.get("FREQ") !== "YEARLY" ||
    (parts.has("INTERVAL") && parts.get("INTERVAL") !== "1") ||
    [...parts.keys()].some((name) => !allowed.includes(name))
  ) {
    fail("Unsupported observance rule.");
  }
  const byMonth = parts.get("BYMONTH");
  if (byMonth !== undefined && (!/^\d{1,2}$/.test(byMonth) || +byMonth < 1 || +byMonth > 12)) {
    fail("Unsupported observance month.");
  }
  const month = byMonth === undefined ? startMonth : Number(byMonth);
  let until = Infinity;
  const untilText = parts.get("UNTIL");
  if (untilText !== undefined) {
    const match = UTC_TIME.exec(untilText);
    if (!match) fail("Observance UNTIL must use UTC.");
    until = utcFields(match);
  }
  const timeOfDay = utcFields(startMatch) - Date.UTC(startYear, startMonth - 1, startDay);
  const transitions: Transition[] = [];
  for (const ruleYear of [year - 1, year]) {
    const days = ruleDays(parts, ruleYear, month, startDay);
    if (ruleYear < startYear || ruleYear < 1000 || ruleYear > 9999) continue;
    for (const day of days) {
      step(context);
      const at = Date.UTC(ruleYear, month - 1, day) + timeOfDay - from;
      if (at >= startAt && at <= until) transitions.push({ at, from, to });
    }
  }
  return transitions;
}

/** Fails when a zone definition disagrees with the platform's rules for its TZID in a year. */
export function verifyVTimezone(context: IcsContext, definition: IcsComponent, year: number): void {
  const tzid = singleProperty(definition, "TZID")?.value;
  if (!tzid) fail("VTIMEZONE has no TZID.");
  const zone = zoneFormatter(context, tzid);
  if (definition.children.length === 0) fail("VTIMEZONE has no observances.");
  const transitions = definition.children
    .flatMap((observance) => observanceTransitions(context, observance, year))
    .sort((a, b) => a.at - b.at);
  for (const transition of transitions) {
    if (new Date(transition.at).getUTCFullYear() !== year) continue;
    const matches =
      zoneOffset(transition.at, zone) === transition.to &&
      (transition.from === transition.to ||
        zoneOffset(transition.at - 1000, zone) === transition.from);
    if (!matches) fail("VTIMEZONE differs from the system IANA time zone.");
  }
  for (let month = 0; month < 12; month += 1) {
    step(context);
    const moment = Date.UTC(year, month, 15, 12);
    const latest = transitions.filter((transition) => transition.at <= moment).at(-1);
    if (!latest || latest.to !== zoneOffset(moment, zone)) {
      fail("VTIMEZONE does not match IANA over the imported date range.");
    }
  }
}
