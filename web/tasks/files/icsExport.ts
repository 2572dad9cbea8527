// The calendar file of an account's tasks: one UTC event per one-off task and per occurrence of
// a series in the coming days, readable by other calendar programs.
import { dayKey, parseDateTime } from "../dates";
import { shiftDay } from "../occurrences/dayShift";
import { occurrencesInRange } from "../occurrences/range";
import { isRecurring } from "../recurring";
import type { Task } from "../taskTypes";

/** The domain that makes event UIDs unique to this program. */
export const ICS_UID_DOMAIN = "vellacor.app";
export const ICS_FOLD_OCTETS = 73;
export const ICS_HEADER = [
  "BEGIN:VCALENDAR",
  "VERSION:2.0",
  "PRODID:-//Vellacor//Desktop//EN",
  "CALSCALE:GREGORIAN",
];

/** Backslashes, line breaks, semicolons and commas escaped for a text value. */
export function escapeIcsText(text: string): string {
  return text
    .replaceAll("\\", "\\\\")
    .replace(/\r\n|\r|\n/g, "\\n")
    .replaceAll(";", "\\;")
    .replaceAll(",", "\\,");
}

/** An instant as `YYYYMMDDTHHMMSSZ`. */
export function formatIcsUtc(date: Date): string {
  return date
    .toISOString()
    .replace(/\.\d{3}/, "")
    .replace(/[-:]/g, "");
}

function compactDay(day: string): string {
  return day.replaceAll("-", "");
}

/** Folds a line so that no physical line exceeds 73 UTF-8 octets; characters are never split. */
export function foldIcsLine(line: string): string {
  if (line.length <= ICS_FOLD_OCTETS && !/[^\x00-\x7f]/.test(line)) return line;
  const pieces: string[] = [];
  let pieceStart = 0;
  let octets = 0;
  for (let i = 0; i < line.length;) {
    const point = line.codePointAt(i)!;
    const units = point > 0xffff ? 2 : 1;
    const size = point < 0x80 ? 1 : point < 0x800 ? 2 : point < 0x10000 ? 3 : 4;
    if (octets + size > ICS_FOLD_OCTETS) {
      pieces.push(line.slice(pieceStart, i));
      pieceStart = i;
      octets = 1;
    }
    octets += size;
    i += units;
  }
  pieces.push(line.slice(pieceStart));
  return pieces.join("\r\n ");
}

function validDate(text: unknown): Date | undefined {
  if (typeof text !== "string") return undefined;
  const date = parseDateTime(text);
  return date && !Number.isNaN(date.getTime()) ? date : undefined;
}

function startLines(task: Task, start: string, startDate: Date): string[] {
  const endText = task.scheduledEnd ?? task.endTime;
  const end = validDate(endText);
  if (start.length === 10 || task.calendarAllDay === true) {
    let lastDay = dayKey(startDate);
    if (end && end > startDate) {
      lastDay = endText!.length === 10 ? endText! : dayKey(new Date(end.getTime() - 1));
    }
    return [
      `DTSTART;VALUE=DATE:${compactDay(dayKey(startDate))}`,
      `DTEND;VALUE=DATE:${compactDay(shiftDay(lastDay, 1))}`,
    ];
  }
  const timedEnd =
    end ?? new Date(startDate.getTime() + Math.max(1, task.estimatedMinutes || 0) * 60_000);
  const lines = [`DTSTART:${formatIcsUtc(startDate)}`];
  if (timedEnd > startDate) lines.push(`DTEND:${formatIcsUtc(timedEnd)}`);
  return lines;
}

function alarmLines(task: Task, start: string): string[] {
  const reminder = task.reminderAt;
  const at = validDate(reminder);
  if (!reminder || reminder.length <= 10 || !at || reminder === start) return [];
  return [
    "BEGIN:VALARM",
    "ACTION:DISPLAY",
    `DESCRIPTION:${escapeIcsText(task.title)}`,
    `TRIGGER;VALUE=DATE-TIME:${formatIcsUtc(at)}`,
    "END:VALARM",
  ];
}

/** The lines of a task's event (an occurrence gives its day key as the fallback start). */
export function taskToIcsEvent(task: Task, day?: string): string[] {
  const start = [task.scheduledStart, task.startTime, task.reminderAt, task.deadline, day].find(
    (text) => typeof text === "string" && text !== "",
  );
  const startDate = validDate(start);
  if (!start || !startDate) return [];
  const stamp = validDate(task.updatedAt ?? task.createdAt);
  return [
    "BEGIN:VEVENT",
    `UID:${escapeIcsText(task.id)}@${ICS_UID_DOMAIN}`,
    ...(stamp ? [`DTSTAMP:${formatIcsUtc(stamp)}`] : []),
    `SUMMARY:${escapeIcsText(task.title ?? "")}`,
    `DESCRIPTION:${escapeIcsText(task.note ?? "")}`,
    `LOCATION:${escapeIcsText(task.location ?? "")}`,
    ...startLines(task, start, startDate),
    ...alarmLines(task, start),
    "END:VEVENT",
  ];
}

/** The calendar text of the tasks over the coming `days` days from `now`'s local day. */
export function exportCalendar(tasks: readonly Task[], now: Date = new Date(), days = 366): string {
  const first = dayKey(now);
  const last = shiftDay(first, Math.max(0, Math.floor(days) - 1));
  const lines = [...ICS_HEADER];
  for (const task of tasks) {
    if (task.archivedAt) continue;
    if (!isRecurring(task)) {
      lines.push(...taskToIcsEvent(task));
    } else if (Number.isFinite(days) && days > 0) {
      for (const entry of occurrencesInRange(task, first, last)) {
        lines.push(...taskToIcsEvent(entry.task, entry.date));
      }
    }
  }
  lines.push("END:VCALENDAR");
  return lines.map((line) => `${foldIcsLine(line)}\r\n`).join("");
}
