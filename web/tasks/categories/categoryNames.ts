// Category names and the built-in categories.

/** The category of a task whose category is blank. It is never stored in the metadata. */
export const UNCATEGORISED = "未分類";
export const DEFAULT_CATEGORIES = ["生活", "健康", UNCATEGORISED] as const;
/** Built-in categories of earlier versions. */
export const OLD_DEFAULT_CATEGORIES = ["學業", "工作"] as const;
/** The built-ins that a metadata entry can stand for (`builtIn`), also after a rename. */
export const RENAMABLE_BUILT_INS = ["生活", "健康"] as const;
export type BuiltInCategory = (typeof RENAMABLE_BUILT_INS)[number];

/** The time stamp of entries that the older account members imply and nobody touched. */
export const EPOCH_STAMP = "1970-01-01T00:00:00.000Z";

const RESERVED = new Set(["__proto__", "prototype", "constructor"]);

/** A text of 1 to 500 characters equal to its trimmed form, and not a reserved member name. */
export function isCategoryName(value: unknown): value is string {
  return (
    typeof value === "string" &&
    value.length >= 1 &&
    value.length <= 500 &&
    value === value.trim() &&
    !RESERVED.has(value)
  );
}

/** A category name that may be stored: valid and not the uncategorised one. */
export function isStorableName(value: unknown): value is string {
  return isCategoryName(value) && value !== UNCATEGORISED;
}

export function isBuiltIn(value: unknown): value is BuiltInCategory {
  return (RENAMABLE_BUILT_INS as readonly unknown[]).includes(value);
}
