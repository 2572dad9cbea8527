// Imports a calendar file of 2,000 events and exports 2,000 tasks as JSON, CSV and a calendar
// file. Prints medians; asserts nothing about time (aim: at most 500 ms each).
import { expect, test } from "vitest";
import { createTask } from "../web/tasks/taskRecord";
import type { Task } from "../web/tasks/taskTypes";
import { exportCalendar } from "../web/tasks/files/icsExport";
import { importCalendar } from "../web/tasks/files/icsImport";
import { exportTasks } from "../web/tasks/files/taskExport";

const RUNS = 5;
const COUNT = 2000;
const NOW = new Date("2026-03-01T09:00:00Z");

function median(run: () => unknown): number {
  const times: number[] = [];
  for (let i = 0; i < RUNS; i += 1) {
    const start = performance.now();
    run();
    times.push(performance.now() - start);
  }
  return times.sort((a, b) => a - b)[Math.floor(RUNS / 2)];
}

/** A calendar of one-off events, weekly series with exceptions, and events with alarms. */
function calendarText(): string {
  const lines = ["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Bench//EN"];
  for (let i = 0; i < COUNT; i += 1) {
    const day = String((i % 28) + 1).padStart(2, "0");
    lines.push("BEGIN:VEVENT", `UID:event-${i}@bench`, `SUMMARY:Event ${i}, with a longer title`);
    lines.push(`DTSTART;TZID=Europe/Berlin:202603${day}T1${i % 10}0000`, "DURATION:PT45M");
    if (i % 4 === 0) lines.push("RRULE:FREQ=WEEKLY;COUNT=20");
    if (i % 3 === 0) lines.push("BEGIN:VALARM", "ACTION:DISPLAY", "TRIGGER:-PT15M", "END:VALARM");
    lines.push("END:VEVENT");
  }
  lines.push("END:VCALENDAR");
  return `${lines.join("\r\n")}\r\n`;
}

function tasks(): Task[] {
  return Array.from({ length: COUNT }, (_, i) =>
    createTask({
      title: `Task ${i} =with a formula-like part`,
      note: 'A note, with "quotes"\nand a second line',
      scheduledStart: `2026-03-${String((i % 28) + 1).padStart(2, "0")}T09:00:00`,
      scheduledEnd: `2026-03-${String((i % 28) + 1).padStart(2, "0")}T10:00:00`,
      reminderAt: `2026-03-${String((i % 28) + 1).padStart(2, "0")}T08:45:00`,
      structure: {
        kind: "checklist",
        items: [{ id: `i${i}`, title: "Step", isCompleted: false, source: "input" }],
      },
    }),
  );
}

test("task and calendar files", () => {
  const text = calendarText();
  const imported = importCalendar(text, { timeZone: "Europe/Berlin", now: NOW });
  expect(imported.tasks).toHaveLength(COUNT);
  const importMs = median(() => importCalendar(text, { timeZone: "Europe/Berlin", now: NOW }));
  const list = tasks();
  const jsonMs = median(() => exportTasks(list, "json", NOW));
  const csvMs = median(() => exportTasks(list, "csv", NOW));
  const icsMs = median(() => exportCalendar(list, NOW));
  console.log(
    `calendar import of ${COUNT} events: median ${importMs.toFixed(1)} ms (aim <= 500)\n` +
      `export of ${COUNT} tasks: JSON median ${jsonMs.toFixed(1)} ms, CSV ${csvMs.toFixed(1)} ms, ` +
      `calendar ${icsMs.toFixed(1)} ms (aim <= 500 each)`,
  );
});
