// The copy object of the task views for one locale: keyed entries from the locale tables
// (with the chosen table's text as their fallback), inline entries from the English,
// Traditional or Simplified Chinese table, and the locale's weekday names. Texts that name
// macOS or Windows take the same table's macOS form on macOS and its Linux form in the
// Linux shell.
import { isLinuxShell, isMacOS } from "../../shell/bridge";
import { translate } from "../../shell/localisation";
import { ENGLISH_COPY, ENGLISH_LINUX, ENGLISH_MACOS } from "./taskCopyEnglish";
import {
  TASK_COPY_KEYS,
  type LinuxTexts,
  type MacOSTexts,
  type TaskCopyTable,
} from "./taskCopyEntries";
import { SIMPLIFIED_COPY, SIMPLIFIED_LINUX, SIMPLIFIED_MACOS } from "./taskCopySimplified";
import { TRADITIONAL_COPY, TRADITIONAL_LINUX, TRADITIONAL_MACOS } from "./taskCopyTraditional";

export type TaskCopy = TaskCopyTable & {
  /** The long weekday names of the locale, Sunday first. */
  weekdayNames: string[];
};

function chooseTable(locale: string): [TaskCopyTable, MacOSTexts, LinuxTexts] {
  const lower = locale.toLowerCase();
  if (lower.startsWith("zh-cn") || lower.startsWith("zh-sg")) {
    return [SIMPLIFIED_COPY, SIMPLIFIED_MACOS, SIMPLIFIED_LINUX];
  }
  if (lower.startsWith("zh")) return [TRADITIONAL_COPY, TRADITIONAL_MACOS, TRADITIONAL_LINUX];
  return [ENGLISH_COPY, ENGLISH_MACOS, ENGLISH_LINUX];
}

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
  const [table, macOS, linux] = chooseTable(locale);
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
