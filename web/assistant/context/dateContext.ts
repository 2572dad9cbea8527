// What a prompt is told about now: the local date and time, the weeks ahead, and the dates of
// holidays the user named, computed here because models resolve relative dates badly.
import { localTimeZone } from "../../shell/time/localTimeZone";
import { addDays, dateOfKey, dayKeyOf, pad, WEEKDAY_NAMES, weekdayOf } from "./calendarDays";

export interface ClockContext {
  /** Local "YYYY-MM-DDTHH:mm:ss". */
  localDateTime: string;
  /** The platform's IANA zone name, or the empty text. */
  timeZone: string;
  /** The instant in ISO form, UTC. */
  isoTime: string;
}

export interface HolidayDate {
  name: string;
  date: string;
  weekday: string;
}

export function clockContext(date: Date): ClockContext {
  const localDateTime =
    `${pad(date.getFullYear(), 4)}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}` +
    `T${pad(date.getHours())}:${pad(date.getMinutes())}:${pad(date.getSeconds())}`;
  return { localDateTime, timeZone: localTimeZone(), isoTime: date.toISOString() };
}

function dayList(start: ReturnType<typeof dateOfKey>, count: number): string {
  return Array.from({ length: count }, (_, offset) => {
    const day = addDays(start, offset);
    return `${WEEKDAY_NAMES[weekdayOf(day)]} ${dayKeyOf(day)}`;
  }).join(", ");
}

/** This week (today to Sunday), next week and the week after next, Monday first. */
export function weekRowsLine(todayKey: string): string {
  const today = dateOfKey(todayKey);
  const daysToSunday = (7 - weekdayOf(today)) % 7;
  const nextMonday = addDays(today, daysToSunday + 1);
  return (
    `Relative to today, not to a dated document: this week ${dayList(today, daysToSunday + 1)}` +
    `; next week (下週/next week) ${dayList(nextMonday, 7)}` +
    `; the week after next (下下週/下下周) ${dayList(addDays(nextMonday, 7), 7)}.`
  );
}

export function todayCalendarBlock(clock: ClockContext): string {
  const todayKey = clock.localDateTime.slice(0, 10);
  const weekday = weekdayOf(dateOfKey(todayKey));
  return [
    "TODAY'S CALENDAR",
    `Local timezone: ${clock.timeZone}`,
    `Today's local date: ${WEEKDAY_NAMES[weekday]} ${todayKey} (weekday ${weekday}, Sunday=0). ` +
      "Resolve relative dates from this exact local date and weekday. Never use an example date as today.",
    weekRowsLine(todayKey),
  ].join("\n");
}

export function currentTimeBlock(clock: ClockContext): string {
  return [
    "CURRENT TIME",
    `Local display time: ${clock.localDateTime}`,
    `System ISO time: ${clock.isoTime}`,
  ].join("\n");
}

export function holidayDatesLine(dates: readonly HolidayDate[]): string {
  if (!dates.length) return "";
  const items = dates.map((holiday) => `${holiday.name} = ${holiday.weekday} ${holiday.date}`);
  return `Computed next dates of holidays named in the input (use these, do not recalculate): ${items.join("; ")}.`;
}
