// Imports a task file (.json, .csv) or calendar file (.ics) the way the import dialog does and
// prints the resulting tasks with the skipped and adjusted events as JSON.
// Usage: npx tsx scripts/import-file.ts FILE [--time-zone ZONE] [--now ISO-TIME]
import { readFileSync } from "node:fs";
import { parseArgs } from "node:util";
import { CalendarImportError } from "../web/tasks/files/icsContext";
import { importCalendar } from "../web/tasks/files/icsImport";
import { importTasks } from "../web/tasks/files/taskImport";

const { values, positionals } = parseArgs({
  allowPositionals: true,
  options: { "time-zone": { type: "string" }, now: { type: "string" } },
});
const file = positionals[0];
if (!file) {
  console.error("usage: npx tsx scripts/import-file.ts FILE [--time-zone ZONE] [--now ISO-TIME]");
  process.exit(2);
}
const text = readFileSync(file, "utf8");
const lower = file.toLowerCase();
try {
  const result = lower.endsWith(".ics")
    ? importCalendar(text, {
        timeZone: values["time-zone"],
        now: values.now === undefined ? undefined : new Date(values.now),
      })
    : { ...importTasks(text, lower.endsWith(".csv") ? "csv" : "json"), skipped: [], adjusted: [] };
  console.log(JSON.stringify(result, null, 2));
} catch (error) {
  const failure =
    error instanceof CalendarImportError
      ? { error: error.message, code: error.code, detail: error.detail }
      : { error: error instanceof Error ? error.message : String(error) };
  console.log(JSON.stringify(failure, null, 2));
  process.exit(1);
}
