// The mergeable, time-stamped category list of an account (`categoryMetadata`).
import { parseDateTime } from "../dates";
import { isObject } from "../structure/text";
import { isBuiltIn, isStorableName, type BuiltInCategory } from "./categoryNames";

export interface CategoryEntry {
  updatedAt: string;
  deleted?: true;
  parent?: string;
  icon?: string;
  color?: string;
  builtIn?: BuiltInCategory;
}

export interface CategoryMetadata {
  version: 1;
  entries: Record<string, CategoryEntry>;
}

export const MAX_CATEGORIES = 2000;
const COLOR = /^#[0-9A-Fa-f]{6}$/;

export function emptyCategoryMetadata(): CategoryMetadata {
  return { version: 1, entries: {} };
}

/** The entry in canonical form, or undefined when a member breaks its rule. */
function normalizeEntry(name: string, value: unknown): CategoryEntry | undefined {
  if (!isStorableName(name) || !isObject(value) || typeof value.updatedAt !== "string") {
    return undefined;
  }
  const time = parseDateTime(value.updatedAt);
  if (!time) return undefined;
  const { deleted, parent, icon, color, builtIn } = value;
  const parentIsValid = parent === undefined || (isStorableName(parent) && parent !== name);
  if (
    (deleted !== undefined && deleted !== true) ||
    !parentIsValid ||
    (icon !== undefined && !(typeof icon === "string" && icon.length <= 100)) ||
    (color !== undefined && !(typeof color === "string" && COLOR.test(color))) ||
    (builtIn !== undefined && !isBuiltIn(builtIn))
  ) {
    return undefined;
  }
  const entry: CategoryEntry = { updatedAt: time.toISOString() };
  if (deleted === true) entry.deleted = true;
  if (parent !== undefined) entry.parent = parent as string;
  if (icon !== undefined) entry.icon = icon as string;
  if (color !== undefined) entry.color = color as string;
  if (builtIn !== undefined) entry.builtIn = builtIn as BuiltInCategory;
  return entry;
}

/**
 * The canonical metadata (entries sorted by name). `null` gives empty metadata; anything else
 * that is not version 1 with at most 2,000 valid entries throws.
 */
export function normalizeCategoryMetadata(value: unknown): CategoryMetadata {
  if (value === null || value === undefined) return emptyCategoryMetadata();
  if (!isObject(value) || value.version !== 1 || !isObject(value.entries)) {
    throw new Error("Invalid category metadata");
  }
  const names = Object.keys(value.entries).sort();
  if (names.length > MAX_CATEGORIES) throw new Error("Invalid category metadata");
  const entries: Record<string, CategoryEntry> = {};
  for (const name of names) {
    const entry = normalizeEntry(name, value.entries[name]);
    if (!entry) throw new Error("Invalid category metadata entry");
    entries[name] = entry;
  }
  return { version: 1, entries };
}

/** The order of two versions of one entry: time, then deletion, then content. */
export function entryKey(entry: CategoryEntry): string {
  return `${entry.updatedAt}|${entry.deleted ? 1 : 0}|${JSON.stringify(entry)}`;
}

/** Per name the entry with the greater key; the first side wins ties. */
export function mergeCategoryMetadata(
  first: CategoryMetadata,
  second: CategoryMetadata,
): CategoryMetadata {
  const names = [
    ...new Set([...Object.keys(first.entries), ...Object.keys(second.entries)]),
  ].sort();
  if (names.length > MAX_CATEGORIES) throw new Error("Too many categories");
  const entries: Record<string, CategoryEntry> = {};
  for (const name of names) {
    const a = Object.hasOwn(first.entries, name) ? first.entries[name] : undefined;
    const b = Object.hasOwn(second.entries, name) ? second.entries[name] : undefined;
    entries[name] = !b || (a && entryKey(a) >= entryKey(b)) ? a! : b;
  }
  return { version: 1, entries };
}

/** A stamp later than every entry: now, or one millisecond after the latest entry. */
export function nextCategoryStamp(metadata: CategoryMetadata, now: Date): string {
  let latest = now.getTime();
  for (const entry of Object.values(metadata.entries)) {
    latest = Math.max(latest, Date.parse(entry.updatedAt) + 1);
  }
  return new Date(latest).toISOString();
}

export function isLive(metadata: CategoryMetadata, name: string): boolean {
  return Object.hasOwn(metadata.entries, name) && metadata.entries[name].deleted !== true;
}
