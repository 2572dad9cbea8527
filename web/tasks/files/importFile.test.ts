import { describe, expect, it } from "vitest";
import { createTask } from "../taskRecord";
import {
  MAX_IMPORT_FILE_BYTES,
  importFailureText,
  importSummaryText,
  readImportFile,
} from "./importFile";
import { exportTasks } from "./taskExport";

const GENERAL = "Choose a valid Vellacor JSON/CSV or calendar ICS file.";
const CALENDAR_START = "This calendar contains unsupported time zones";

const file = (name: string, text: string) => new File([text], name);

/** A file that claims a size without holding the bytes; reading it fails the test. */
const sized = (name: string, size: number) =>
  ({
    name,
    size,
    text: () => Promise.reject(new Error("the file was read")),
  }) as unknown as Blob & { name: string };

async function failure(read: Promise<unknown>): Promise<string> {
  try {
    await read;
  } catch (error) {
    return importFailureText("en", error);
  }
  throw new Error("the import did not fail");
}

const ICS = [
  "BEGIN:VCALENDAR",
  "VERSION:2.0",
  "PRODID:-//test//EN",
  "BEGIN:VEVENT",
  "UID:one@test",
  "DTSTAMP:20250301T000000Z",
  "DTSTART:20250317T100000Z",
  "DTEND:20250317T110000Z",
  "SUMMARY:Dentist",
  "END:VEVENT",
  "END:VCALENDAR",
  "",
].join("\r\n");

describe("reading an import file", () => {
  it("refuses a file one byte over the limit with the general text", async () => {
    expect(MAX_IMPORT_FILE_BYTES).toBe(31_457_280);
    await expect(readImportFile(sized("big.json", 31_457_281))).rejects.toThrow(
      "import-file-too-large",
    );
    expect(await failure(readImportFile(sized("big.json", 31_457_281)))).toBe(GENERAL);
  });

  it("reads a calendar by its name in any case", async () => {
    const preview = await readImportFile(file("Work.ICS", ICS), { timeZone: "UTC" });
    expect(preview.tasks.map((task) => task.title)).toEqual(["Dentist"]);
    expect(importSummaryText("en", preview)).toBe("");
  });

  it("reads JSON and CSV task files as new copies", async () => {
    const tasks = [createTask({ id: "a", title: "Water plants" })];
    for (const format of ["json", "csv"] as const) {
      const preview = await readImportFile(file(`tasks.${format}`, exportTasks(tasks, format)));
      expect(preview.tasks.map((task) => task.title)).toEqual(["Water plants"]);
      expect(preview.tasks[0].id).not.toBe("a");
    }
  });

  it.each([
    ["a broken JSON file", "tasks.json", "{"],
    ["a CSV file without its header", "tasks.csv", "title\nA\n"],
    ["a file of another kind read as JSON", "notes.txt", "hello"],
  ])("shows the general text for %s", async (_name, name, text) => {
    expect(await failure(readImportFile(file(name, text)))).toBe(GENERAL);
  });

  it("shows the calendar text for a calendar that cannot be imported", async () => {
    const empty = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n";
    expect(await failure(readImportFile(file("empty.ics", empty)))).toMatch(CALENDAR_START);
  });

  it("sums up skipped and adjusted events", () => {
    const preview = { tasks: [createTask()], skipped: 2, adjusted: 1 };
    expect(importSummaryText("en", preview)).toBe(
      "1 events can be imported; 2 skipped (unsupported time zone, recurrence or date). Some reminders of 1 events could not be imported.",
    );
    expect(importSummaryText("zh-TW", { ...preview, adjusted: 0 })).toBe(
      "可匯入 1 項，略過 2 項（不支援的時區、重複規則或日期）。",
    );
  });
});
