// The inline copy tables of the task views, one set per language: English, Traditional or
// Simplified Chinese. The Traditional set, the source language's, is always there; the
// others are chunks of their own, fetched with the texts of a locale that needs them.
import { languagePiece } from "../../shell/localisation/languagePiece";
import { addLanguagePiece } from "../../shell/localisation/locales";
import type { LinuxTexts, MacOSTexts, TaskCopyTable } from "./taskCopyEntries";
import { TRADITIONAL_COPY, TRADITIONAL_LINUX, TRADITIONAL_MACOS } from "./taskCopyTraditional";

export interface TaskCopyTables {
  copy: TaskCopyTable;
  macOS: MacOSTexts;
  linux: LinuxTexts;
}

type CopyLanguage = "english" | "traditional" | "simplified";

export function copyLanguage(locale: string): CopyLanguage {
  const lower = locale.toLowerCase();
  if (lower.startsWith("zh-cn") || lower.startsWith("zh-sg")) return "simplified";
  if (lower.startsWith("zh")) return "traditional";
  return "english";
}

export const taskCopyTables = languagePiece<TaskCopyTables>(
  (code) => (copyLanguage(code) === "traditional" ? null : copyLanguage(code)),
  {
    english: () =>
      import("./taskCopyEnglish").then((module) => ({
        copy: module.ENGLISH_COPY,
        macOS: module.ENGLISH_MACOS,
        linux: module.ENGLISH_LINUX,
      })),
    simplified: () =>
      import("./taskCopySimplified").then((module) => ({
        copy: module.SIMPLIFIED_COPY,
        macOS: module.SIMPLIFIED_MACOS,
        linux: module.SIMPLIFIED_LINUX,
      })),
  },
  { copy: TRADITIONAL_COPY, macOS: TRADITIONAL_MACOS, linux: TRADITIONAL_LINUX },
);

// A locale loads the task views' copy with its table.
addLanguagePiece(taskCopyTables);
