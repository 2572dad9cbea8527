// The copy object of the task views for one locale: keyed entries from the locale tables
// (with the chosen table's text as their fallback), inline entries from the English,
// Traditional or Simplified Chinese table, and the locale's weekday names. Texts that name
// macOS or Windows take the same table's macOS form on macOS and its Linux form in the
// Linux shell. The locale's tables are loaded with its texts (loadLocale).
import { isLinuxShell, isMacOS } from "../../shell/bridge";
import { translate } from "../../shell/localisation";
import { TASK_COPY_KEYS, type TaskCopyTable } from "./taskCopyEntries";
import { taskCopyTables } from "./taskCopyTables";

export type TaskCopy = TaskCopyTable & {
  /** The long weekday names of the locale, Sunday first. */
  weekdayNames: string[];
};

function weekdayNames(locale: string): string[] {
  const options: Intl.DateTimeFormatOptions = { weekday: "long", timeZone: "UTC" };
  let format: Intl.DateTimeFormat;
  try {
    format = new Intl.DateTimeFormat(locale, options);
  } catch {
    format = new Intl.DateTimeFormat(undefined, options);
  }
  // 2026-01-04 is a Sunday.
  return Array.from({ length: 7 }, (_, day) => format.format(Date.UTC(2026, 0, 4 + day)));
}

export function buildTaskCopy(locale: string): TaskCopy {
  const { copy: table, macOS, linux } = taskCopyTables.table(locale);
  const copy: TaskCopyTable = isMacOS ? { ...table, ...macOS } : { ...table };
  // Inside the Linux shell the page takes its macOS branches, but the texts that send the
  // user to macOS or Windows settings take their Linux form.
  if (isLinuxShell) Object.assign(copy, linux);
  for (const [entry, key] of Object.entries(TASK_COPY_KEYS)) {
    const name = entry as keyof typeof TASK_COPY_KEYS;
    copy[name] = translate(locale, key, copy[name]);
  }
  return { ...copy, weekdayNames: weekdayNames(locale) };
}
