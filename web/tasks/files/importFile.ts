// Reading a chosen task or calendar file into an import preview, and the texts around it.
import { chineseTextTag, fillPlaceholders } from "../../shell/localisation";
import type { Task } from "../taskTypes";
import { CalendarImportError } from "./icsContext";
import { importCalendar, type CalendarImportOptions } from "./icsImport";
import { importTasks, MAX_IMPORT_CHARACTERS } from "./taskImport";

/** The largest file the import reads, in bytes. */
export const MAX_IMPORT_FILE_BYTES = MAX_IMPORT_CHARACTERS;

export interface ImportPreview {
  tasks: Task[];
  categoryParents?: Record<string, string>;
  /** Calendar events left out, and events imported without some of their reminders. */
  skipped: number;
  adjusted: number;
}

/** The file's tasks; throws "import-file-too-large", a file format code or a calendar error. */
export async function readImportFile(
  file: Blob & { name: string },
  options: CalendarImportOptions = {},
): Promise<ImportPreview> {
  if (file.size > MAX_IMPORT_FILE_BYTES) throw new Error("import-file-too-large");
  const text = await file.text();
  const name = file.name.toLowerCase();
  if (name.endsWith(".ics")) {
    const result = importCalendar(text, options);
    return {
      tasks: result.tasks,
      skipped: result.skipped.length,
      adjusted: result.adjusted.length,
    };
  }
  const result = importTasks(text, name.endsWith(".csv") ? "csv" : "json");
  return { ...result, skipped: 0, adjusted: 0 };
}

/** The message for a failed import: the calendar text for a calendar error, else the general one. */
export function importFailureText(locale: string, error: unknown): string {
  const zh = chineseTextTag(locale);
  const isZh = locale.startsWith("zh");
  if (error instanceof CalendarImportError) {
    return isZh
      ? zh`這份日曆包含無法匯入的時區、夏令時間不存在的時刻或重複規則，尚未新增任務。請調整事件時間，或將重複事件匯出為個別事件後重試。`
      : "This calendar contains unsupported time zones, nonexistent daylight-saving times or recurrence rules. No tasks were added. Adjust the event times or export recurring events as individual events, then retry.";
  }
  return isZh
    ? zh`無法匯入，請選擇有效的 Vellacor JSON／CSV 或日曆 ICS。`
    : "Choose a valid Vellacor JSON/CSV or calendar ICS file.";
}

/** The note on left-out calendar events, or empty when every event could be read whole. */
export function importSummaryText(locale: string, preview: ImportPreview): string {
  if (preview.skipped === 0 && preview.adjusted === 0) return "";
  const zh = chineseTextTag(locale);
  const isZh = locale.startsWith("zh");
  const values = {
    count: preview.tasks.length,
    skipped: preview.skipped,
    adjusted: preview.adjusted,
  };
  const head = isZh
    ? zh`可匯入 {count} 項，略過 {skipped} 項（不支援的時區、重複規則或日期）。`
    : "{count} events can be imported; {skipped} skipped (unsupported time zone, recurrence or date).";
  const tail =
    preview.adjusted === 0
      ? ""
      : isZh
        ? zh`另有 {adjusted} 項的部分提醒無法匯入。`
        : " Some reminders of {adjusted} events could not be imported.";
  return fillPlaceholders(head + tail, values);
}
