// The receipts of a goal's progress history: their format, checks and normalisation.
import { instantMs, isStrictInstant } from "../dates";
import type { ProgressEntry, ProgressSnapshot } from "../structure/structureTypes";
import { amount, isObject, isWholeNumber } from "../structure/text";

export const MAX_RECEIPTS = 300;

/** The canonical progress snapshot, or undefined when a member breaks its rule. */
export function normalizeProgressSnapshot(value: unknown): ProgressSnapshot | undefined {
  if (!isObject(value)) return undefined;
  const snapshot: ProgressSnapshot = {};
  for (const key of ["value", "targetValue", "percent"] as const) {
    if (value[key] === undefined) continue;
    const number = amount(value[key]);
    if (number === undefined || (key === "percent" && (number < 0 || number > 100))) {
      return undefined;
    }
    snapshot[key] = number;
  }
  for (const key of ["completedItems", "totalItems"] as const) {
    if (value[key] === undefined) continue;
    if (!isWholeNumber(value[key], 0, 1000)) return undefined;
    snapshot[key] = value[key];
  }
  if (
    snapshot.completedItems !== undefined &&
    snapshot.totalItems !== undefined &&
    snapshot.completedItems > snapshot.totalItems
  ) {
    return undefined;
  }
  if (value.unit !== undefined) {
    const unit = typeof value.unit === "string" ? value.unit.trim() : "";
    if (unit === "" || unit.length > 20) return undefined;
    snapshot.unit = unit;
  }
  return snapshot;
}

export function normalizeProgressEntry(value: unknown): ProgressEntry | undefined {
  if (!isObject(value) || typeof value.id !== "string") return undefined;
  const id = value.id.trim();
  if (id === "" || id.length > 100 || !isStrictInstant(value.recordedAt)) return undefined;
  const before = normalizeProgressSnapshot(value.before);
  const after = normalizeProgressSnapshot(value.after);
  if (!before || !after) return undefined;
  return { id, recordedAt: value.recordedAt, before, after };
}

/** Receipts sorted by their time, stable for equal times. */
export function sortReceipts(entries: ProgressEntry[]): ProgressEntry[] {
  return [...entries].sort((a, b) => instantMs(a.recordedAt) - instantMs(b.recordedAt));
}

/** The valid receipts, the first of each id, sorted by time, the latest 300; undefined when none. */
export function normalizeProgressHistory(value: unknown): ProgressEntry[] | undefined {
  if (!Array.isArray(value)) return undefined;
  const seen = new Set<string>();
  const entries: ProgressEntry[] = [];
  for (const raw of value) {
    const entry = normalizeProgressEntry(raw);
    if (!entry || seen.has(entry.id)) continue;
    seen.add(entry.id);
    entries.push(entry);
  }
  const sorted = sortReceipts(entries).slice(-MAX_RECEIPTS);
  return sorted.length > 0 ? sorted : undefined;
}

/** Whether a list holds at most 300 valid receipts with distinct ids. */
export function validateProgressHistory(value: unknown): boolean {
  if (!Array.isArray(value) || value.length > MAX_RECEIPTS) return false;
  const ids = new Set<string>();
  for (const raw of value) {
    const entry = normalizeProgressEntry(raw);
    if (!entry || ids.has(entry.id)) return false;
    ids.add(entry.id);
  }
  return true;
}
