// Turning one calendar event (or a changed occurrence of a series) into a task.
import { createTask } from "../taskRecord";
import type { Task } from "../taskTypes";
import { validateTask } from "../validateTask";
import { importAlarms } from "./icsAlarms";
import { calendarError, type IcsContext } from "./icsContext";
import { icsDaysBetween, shiftIcsDay } from "./icsDays";
import { parseIcsDuration } from "./icsDuration";
import { singleProperty, singleText, type IcsComponent } from "./icsParse";
import {
  clockDay,
  clockText,
  localZone,
  parseIcsDateValue,
  valueZone,
  zoneInstant,
  zoneWallClock,
  type TimeValue,
} from "./icsZones";

export const ICS_MAX_EVENT_MINUTES = 10_080;

export interface EventTask {
  task: Task;
  start: TimeValue;
  end?: TimeValue;
}

function fail(detail: string): never {
  calendarError("invalid-event", detail);
}

function endFromDuration(context: IcsContext, start: TimeValue, text: string): TimeValue {
  const duration = parseIcsDuration(text);
  if (start.dateOnly) {
    if (duration.hasTime) fail("All-day duration must use days or weeks.");
    const day = shiftIcsDay(start.day, duration.days);
    return { ...start, value: day, day, epoch: start.epoch + duration.days * 86_400_000 };
  }
  const source = start.source;
  const [year, month, day] = shiftIcsDay(clockDay(source), duration.days).split("-").map(Number);
  const moved = zoneInstant({ ...source, year, month, day }, valueZone(context, start));
  const epoch = moved + duration.seconds * 1000;
  const value = clockText(zoneWallClock(epoch, localZone(context)));
  return { ...start, value, day: value.slice(0, 10), epoch };
}

function readEnd(
  context: IcsContext,
  event: IcsComponent,
  start: TimeValue,
): TimeValue | undefined {
  const dtend = singleProperty(event, "DTEND");
  const duration = singleProperty(event, "DURATION");
  if (dtend && duration) fail("DTEND and DURATION cannot both be present.");
  if (dtend) {
    const end = parseIcsDateValue(context, dtend);
    if (end.dateOnly !== start.dateOnly || end.epoch <= start.epoch) {
      fail("Event end must follow its start and have the same value type.");
    }
    return end;
  }
  if (!duration) return undefined;
  const end = endFromDuration(context, start, duration.value);
  if (end.epoch <= start.epoch) fail("Event duration must be positive.");
  return end;
}

function isCancelled(event: IcsComponent): boolean {
  return singleText(event, "STATUS")?.trim().toUpperCase() === "CANCELLED";
}

/** The task of an event; `series` is given for a changed occurrence and serves as its base. */
export function eventToTask(
  context: IcsContext,
  event: IcsComponent,
  series?: Task,
  seriesStart?: TimeValue,
): EventTask {
  const dtstart = singleProperty(event, "DTSTART");
  if (!dtstart) fail("Event has no DTSTART.");
  const start = parseIcsDateValue(context, dtstart);
  const end = readEnd(context, event, start);
  const summary = singleText(event, "SUMMARY");
  const title = (summary ?? (series ? series.title : "")).trim();
  if (title === "") fail("Event has no title.");
  const minutes = end && !start.dateOnly ? Math.round((end.epoch - start.epoch) / 60_000) : 0;
  if (minutes > ICS_MAX_EVENT_MINUTES)
    calendarError("too-large", "Timed event exceeds seven days.");
  const endValue = start.dateOnly
    ? end
      ? shiftIcsDay(end.day, -1)
      : start.day
    : (end?.value ?? start.value);
  const description = singleText(event, "DESCRIPTION");
  const location = singleText(event, "LOCATION");
  const now = context.now.toISOString();
  const fields: Partial<Task> = {
    title,
    note: description ?? series?.note ?? "",
    createdAt: now,
    updatedAt: now,
    taskType: "schedule",
    taskCategory: series?.taskCategory ?? "schedule",
    scheduledStart: start.value,
    startTime: start.value,
    scheduledEnd: endValue,
    endTime: endValue,
    calendarAllDay: start.dateOnly,
    estimatedMinutes: minutes,
    isCompleted: false,
    completedDates: [],
    notificationNotifyAtEnd: series?.notificationNotifyAtEnd ?? false,
  };
  const place = location ?? series?.location;
  if (place !== undefined) fields.location = place;
  let task: Task;
  if (series) {
    const { recurrenceState: _state, ...base } = series;
    task = { ...base, ...fields } as Task;
    if (series.calendarAllDay && series.reminderAt !== undefined && seriesStart) {
      if (start.dateOnly) {
        const shift = icsDaysBetween(seriesStart.day, start.day);
        const day = shiftIcsDay(series.reminderAt.slice(0, 10), shift);
        task.reminderAt = `${day}${series.reminderAt.slice(10)}`;
      } else {
        delete task.reminderAt;
      }
    }
  } else {
    task = createTask({ ...fields, id: context.newId() });
    if (isCancelled(event)) fail("Cancelled standalone event is not a new task.");
  }
  const isSeries = series !== undefined || singleProperty(event, "RRULE") !== undefined;
  importAlarms(context, event, task, isSeries, start);
  try {
    validateTask(task);
  } catch {
    fail("Event cannot be represented by a Vellacor task.");
  }
  return { task, start, end };
}
