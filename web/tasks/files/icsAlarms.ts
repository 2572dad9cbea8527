// The alarms of a calendar event that a task can carry: one reminder before the start and one
// alert at the end. Alarms that cannot be carried are dropped and noted, the event is kept.
import type { Task } from "../taskTypes";
import {
  calendarError,
  CalendarImportError,
  EVENT_WORK_DETAIL,
  type IcsContext,
} from "./icsContext";
import { shiftIcsDay } from "./icsDays";
import { parseIcsDuration } from "./icsDuration";
import { singleProperty, type IcsComponent } from "./icsParse";
import {
  clockDay,
  hasFixedOffset,
  parseIcsDateValue,
  valueZone,
  zoneInstant,
  type TimeValue,
} from "./icsZones";

export const ICS_MAX_LEAD_MINUTES = 10_080;
const WEEK_SECONDS = 604_800;
const DAY_SECONDS = 86_400;

interface AlarmState {
  startTaken: boolean;
  endTaken: boolean;
}

function refuse(detail: string): never {
  calendarError("invalid-event", detail);
}

/** `YYYY-MM-DDTHH:MM:SS` of a day's midnight moved by whole minutes. */
function dayClock(day: string, offsetSeconds: number): string {
  const days = Math.floor(offsetSeconds / DAY_SECONDS);
  const rest = offsetSeconds - days * DAY_SECONDS;
  const time = new Date(rest * 1000).toISOString().slice(11, 19);
  return `${shiftIcsDay(day, days)}T${time}`;
}

/** Minutes of a lead of whole days before a timed start, in the start's zone. */
function dayLeadMinutes(context: IcsContext, start: TimeValue, days: number, series: boolean) {
  if (days === 0) return 0;
  const zone = valueZone(context, start);
  if (series) {
    const year = start.source.year;
    if (!hasFixedOffset(context, zone, year, year + 10)) {
      refuse("A day-based reminder on a series across daylight saving is not imported.");
    }
    return days * 1440;
  }
  const earlierDay = shiftIcsDay(clockDay(start.source), -days);
  const [year, month, day] = earlierDay.split("-").map(Number);
  const earlier = zoneInstant({ ...start.source, year, month, day }, zone);
  return Math.round((start.epoch - earlier) / 60_000);
}

function takeAlarm(
  context: IcsContext,
  alarm: IcsComponent,
  task: Task,
  series: boolean,
  start: TimeValue,
  state: AlarmState,
): void {
  const action = singleProperty(alarm, "ACTION")?.value.toUpperCase();
  if (action !== "DISPLAY" && action !== "AUDIO") {
    refuse("Email and other non-display alarms are not imported.");
  }
  const trigger = singleProperty(alarm, "TRIGGER");
  const kind = trigger?.params.get("VALUE")?.toUpperCase();
  if (
    alarm.children.length > 0 ||
    !trigger ||
    (kind !== undefined && kind !== "DURATION" && kind !== "DATE-TIME")
  ) {
    refuse("Unsupported calendar alarm.");
  }
  const relatedParam = trigger.params.get("RELATED")?.toUpperCase();
  const related = relatedParam ?? "START";
  if (kind === "DATE-TIME") {
    if (
      series ||
      state.startTaken ||
      relatedParam !== undefined ||
      !/^\d{8}T\d{6}Z$/.test(trigger.value)
    ) {
      refuse("Only one absolute UTC alarm on a single event is imported.");
    }
    task.reminderAt = parseIcsDateValue(context, trigger).value;
    if (!start.dateOnly) task.notificationLeadMinutes = 0;
    state.startTaken = true;
  } else {
    const offset = parseIcsDuration(trigger.value, true);
    const seconds = offset.sign * (offset.days * DAY_SECONDS + offset.seconds);
    if (start.dateOnly) {
      if (
        seconds % 60 !== 0 ||
        related !== "START" ||
        state.startTaken ||
        seconds < -WEEK_SECONDS ||
        seconds >= DAY_SECONDS
      ) {
        refuse("Only the first all-day reminder within seven days before the day is imported.");
      }
      task.reminderAt = dayClock(start.day, seconds);
      state.startTaken = true;
    } else if (related === "END" && seconds === 0) {
      if (state.endTaken || task.scheduledEnd === task.scheduledStart)
        refuse("Unsupported end alarm.");
      task.notificationNotifyAtEnd = true;
      state.endTaken = true;
    } else {
      if (related !== "START" || state.startTaken) {
        refuse("Only the first reminder before the start is imported.");
      }
      if (offset.seconds % 60 !== 0 || seconds > 0)
        refuse("Alarm requires a whole-minute lead time.");
      const lead = offset.seconds / 60 + dayLeadMinutes(context, start, offset.days, series);
      if (lead > ICS_MAX_LEAD_MINUTES)
        refuse("Reminders more than seven days ahead are not imported.");
      task.notificationLeadMinutes = lead;
      state.startTaken = true;
    }
  }
  if (
    alarm.properties.some((property) => property.name === "REPEAT" || property.name === "DURATION")
  ) {
    context.event.notes.push("Alarm repetitions are not imported.");
  }
}

/** Takes the event's alarms into the task; dropped alarms are noted on the event. */
export function importAlarms(
  context: IcsContext,
  event: IcsComponent,
  task: Task,
  series: boolean,
  start: TimeValue,
): void {
  if (event.children.some((child) => child.name !== "VALARM")) {
    refuse("Unsupported event component.");
  }
  const state: AlarmState = { startTaken: false, endTaken: false };
  for (const alarm of event.children) {
    try {
      takeAlarm(context, alarm, task, series, start, state);
    } catch (error) {
      const alarmOnly =
        error instanceof CalendarImportError && !error.fatal && error.detail !== EVENT_WORK_DETAIL;
      if (!alarmOnly) throw error;
      context.event.notes.push(error.detail || error.code);
    }
  }
}
