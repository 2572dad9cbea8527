// Task and calendar files offered for download, named "Vellacor-" with today's day key.
import { downloadBlob } from "../../attachments/localAttachmentStore";
import { accountCategories } from "../categories/accountCategories";
import { dayKey } from "../dates";
import type { Account } from "../workspaceTypes";
import { exportCalendar } from "./icsExport";
import { exportTasks } from "./taskExport";

export type TaskFileFormat = "json" | "csv" | "ics";

const TYPES: Record<TaskFileFormat, string> = {
  json: "application/json",
  csv: "text/csv;charset=utf-8",
  ics: "text/calendar;charset=utf-8",
};

export function taskFileName(format: TaskFileFormat, now: Date): string {
  return `Vellacor-${dayKey(now)}.${format}`;
}

/** The account's tasks as the file's text. */
export function taskFileText(account: Account, format: TaskFileFormat, now: Date): string {
  if (format === "ics") return exportCalendar(account.tasks, now);
  return exportTasks(account.tasks, format, now, accountCategories(account).categoryParents);
}

export function downloadTaskFile(
  account: Account,
  format: TaskFileFormat,
  now: Date = new Date(),
): void {
  const blob = new Blob([taskFileText(account, format, now)], { type: TYPES[format] });
  downloadBlob(blob, taskFileName(format, now));
}
