import ICAL from "ical.js";
import { describe, expect, it } from "vitest";
import { dayKey } from "../dates";
import { createTask } from "../taskRecord";
import type { Task } from "../taskTypes";
import { escapeIcsText, exportCalendar, foldIcsLine, formatIcsUtc } from "./icsExport";

const NOW = new Date(2025, 2, 1, 10, 0, 0);
const HEADER =
  "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Vellacor//Desktop//EN\r\nCALSCALE:GREGORIAN\r\n";

function task(members: Partial<Task>): Task {
  return createTask({
    id: "t1",
    title: "Task",
    createdAt: "2025-01-01T08:00:00.000Z",
    updatedAt: "2025-01-02T08:00:00.000Z",
    ...members,
  });
}

/** The unfolded content lines of one task's event. */
function eventLines(members: Partial<Task>): string[] {
  const text = exportCalendar([task(members)], NOW);
  return text.replace(/\r\n /g, "").split("\r\n").slice(4, -2);
}

function utc(local: string): string {
  return formatIcsUtc(new Date(local));
}

/** A small workspace: one-off timed and all-day tasks, a daily series, an archived task. */
const WORKSPACE: Task[] = [
  task({
    id: "meeting",
    title: "Team meeting, weekly; room 3",
    note: "Line one\nLine two",
    location: "Room 3",
    scheduledStart: "2025-03-05T09:30:00",
    scheduledEnd: "2025-03-05T10:15:00",
    reminderAt: "2025-03-05T09:15:00",
  }),
  task({
    id: "holiday",
    title: "假期",
    startTime: "2025-03-07",
    endTime: "2025-03-09",
    calendarAllDay: true,
  }),
  task({
    id: "walk",
    title: "Walk",
    startTime: "2025-03-01T07:00:00",
    recurrenceFrequency: "daily",
    recurrenceStartDate: "2025-03-01",
    estimatedMinutes: 30,
  }),
  task({
    id: "old",
    title: "Archived",
    startTime: "2025-03-05T09:00:00",
    archivedAt: "2025-02-01T00:00:00.000Z",
  }),
  task({ id: "none", title: "Undated" }),
];

describe("calendar export", () => {
  it("writes the header and the end line alone for no tasks", () => {
    expect(exportCalendar([], NOW)).toBe(`${HEADER}END:VCALENDAR\r\n`);
  });

  it("folds lines at 73 octets, ends every line with CR LF and never splits a character", () => {
    const text = exportCalendar(
      [...WORKSPACE, task({ id: "long", title: "長".repeat(200), startTime: "2025-03-02" })],
      NOW,
    );
    expect(text.startsWith(HEADER)).toBe(true);
    expect(text.endsWith("END:VCALENDAR\r\n")).toBe(true);
    expect(text.replace(/\r\n/g, "")).not.toMatch(/[\r\n]/);
    const lines = text.split("\r\n").slice(0, -1);
    for (const line of lines) expect(Buffer.byteLength(line, "utf8")).toBeLessThanOrEqual(73);
    expect(text).not.toContain("\ufffd");
    expect(text.replace(/\r\n /g, "")).toContain(`SUMMARY:${"長".repeat(200)}`);
  });

  it("folds by octets, restarting the count at the space", () => {
    expect(foldIcsLine("a".repeat(73))).toBe("a".repeat(73));
    expect(foldIcsLine("a".repeat(74))).toBe(`${"a".repeat(73)}\r\n a`);
    expect(foldIcsLine("é".repeat(40)).split("\r\n")[0]).toBe("é".repeat(36));
  });

  it("gives one event with its own UID per day of a daily series over 366 days", () => {
    const text = exportCalendar([WORKSPACE[2]], NOW);
    const uids = text.match(/^UID:.*$/gm) ?? [];
    expect(uids).toHaveLength(366);
    expect(new Set(uids).size).toBe(366);
    expect(uids[0]).toBe(`UID:walk::${dayKey(NOW)}@vellacor.app`);
  });

  it("leaves out archived tasks and tasks without a date", () => {
    const text = exportCalendar([WORKSPACE[3], WORKSPACE[4]], NOW);
    expect(text).toBe(`${HEADER}END:VCALENDAR\r\n`);
  });

  it.each([
    [
      "one all-day day",
      { startTime: "2025-03-07" },
      ["DTSTART;VALUE=DATE:20250307", "DTEND;VALUE=DATE:20250308"],
    ],
    [
      "an all-day end at midnight",
      { startTime: "2025-03-07T00:00:00", endTime: "2025-03-08T00:00:00", calendarAllDay: true },
      ["DTSTART;VALUE=DATE:20250307", "DTEND;VALUE=DATE:20250308"],
    ],
    [
      "an all-day end date",
      { startTime: "2025-03-07", endTime: "2025-03-09" },
      ["DTSTART;VALUE=DATE:20250307", "DTEND;VALUE=DATE:20250310"],
    ],
    [
      "a timed task without end and no estimate",
      { startTime: "2025-03-07T09:00:00", estimatedMinutes: 0 },
      [`DTSTART:${utc("2025-03-07T09:00:00")}`, `DTEND:${utc("2025-03-07T09:01:00")}`],
    ],
    [
      "a timed end given as a date alone",
      { startTime: "2025-03-07T09:00:00", endTime: "2025-03-08" },
      [`DTSTART:${utc("2025-03-07T09:00:00")}`, `DTEND:${utc("2025-03-08T00:00:00")}`],
    ],
    [
      "an end before the start",
      { startTime: "2025-03-07T09:00:00", endTime: "2025-03-07T08:00:00" },
      [`DTSTART:${utc("2025-03-07T09:00:00")}`],
    ],
    [
      "a deadline as the start",
      { deadline: "2025-03-09" },
      ["DTSTART;VALUE=DATE:20250309", "DTEND;VALUE=DATE:20250310"],
    ],
  ] as const)("writes start and end for %s", (_, members, expected) => {
    const lines = eventLines(members as Partial<Task>).filter(
      (line) => line.startsWith("DT") && !line.startsWith("DTSTAMP"),
    );
    expect(lines).toEqual(expected);
  });

  it.each([
    [
      "a timed reminder",
      { startTime: "2025-03-07T09:00:00", reminderAt: "2025-03-07T08:45:00" },
      true,
    ],
    ["a reminder equal to the start", { reminderAt: "2025-03-07T08:45:00" }, false],
    [
      "a reminder on a date alone",
      { startTime: "2025-03-07T09:00:00", reminderAt: "2025-03-06" },
      false,
    ],
  ] as const)("writes an alarm for %s only when it has its own time", (_, members, alarm) => {
    const lines = eventLines(members as Partial<Task>);
    expect(lines.includes("BEGIN:VALARM")).toBe(alarm);
    if (alarm) expect(lines).toContain(`TRIGGER;VALUE=DATE-TIME:${utc("2025-03-07T08:45:00")}`);
  });

  it("escapes text values", () => {
    expect(escapeIcsText("a\\b;c,d\r\ne\rf\ng")).toBe("a\\\\b\\;c\\,d\\ne\\nf\\ng");
    expect(eventLines({ title: "x, y; z", deadline: "2025-03-09" })).toContain(
      "SUMMARY:x\\, y\\; z",
    );
  });

  it("is read by an independent parser with the same titles, starts and alarms", () => {
    const text = exportCalendar(WORKSPACE, NOW);
    const calendar = new ICAL.Component(ICAL.parse(text));
    const events = calendar.getAllSubcomponents("vevent").map((vevent) => new ICAL.Event(vevent));
    expect(events).toHaveLength(2 + 366);
    const [meeting, holiday, firstWalk] = events;
    expect(meeting.summary).toBe("Team meeting, weekly; room 3");
    expect(meeting.description).toBe("Line one\nLine two");
    expect(meeting.location).toBe("Room 3");
    expect(meeting.startDate.toJSDate().getTime()).toBe(new Date("2025-03-05T09:30:00").getTime());
    expect(meeting.endDate.toJSDate().getTime()).toBe(new Date("2025-03-05T10:15:00").getTime());
    const trigger = meeting.component
      .getFirstSubcomponent("valarm")!
      .getFirstPropertyValue("trigger");
    expect((trigger as ICAL.Time).toJSDate().getTime()).toBe(
      new Date("2025-03-05T09:15:00").getTime(),
    );
    expect(holiday.summary).toBe("假期");
    expect(holiday.startDate.isDate).toBe(true);
    expect(holiday.startDate.toString()).toBe("2025-03-07");
    expect(holiday.endDate.toString()).toBe("2025-03-10");
    expect(firstWalk.summary).toBe("Walk");
    expect(firstWalk.startDate.toJSDate().getTime()).toBe(
      new Date(`${dayKey(NOW)}T07:00:00`).getTime(),
    );
    expect(firstWalk.component.getFirstSubcomponent("valarm")).toBeNull();
  });
});
