// The progress records a goal card lists, its last record, and the change lines of a record.
import { instantMs } from "../dates";
import type { Goal, ProgressEntry, ProgressSnapshot } from "../structure/structureTypes";
import { isObject } from "../structure/text";
import type { TextLookup } from "../copy/keyedTexts";

function numberFormat(locale: string): Intl.NumberFormat {
  try {
    return new Intl.NumberFormat(locale, { maximumFractionDigits: 2 });
  } catch {
    return new Intl.NumberFormat("en-US", { maximumFractionDigits: 2 });
  }
}

function isNumber(value: unknown): value is number {
  return typeof value === "number" && Number.isFinite(value);
}

/** A number with at most two decimals, grouped as in the locale. */
export function formatNumber(value: number, locale = "en-US"): string {
  return numberFormat(locale).format(value);
}

/** The records that can be shown: an id, a readable time and both snapshots; newest first. */
export function progressRecords(goal: Goal | undefined): ProgressEntry[] {
  const history: unknown[] = Array.isArray(goal?.progressHistory) ? goal.progressHistory : [];
  const records = history.filter(
    (entry): entry is ProgressEntry =>
      isObject(entry) &&
      typeof entry.id === "string" &&
      typeof entry.recordedAt === "string" &&
      !Number.isNaN(instantMs(entry.recordedAt)) &&
      isObject(entry.before) &&
      isObject(entry.after),
  );
  return records
    .map((entry, index) => ({ entry, index }))
    .sort(
      (a, b) => instantMs(b.entry.recordedAt) - instantMs(a.entry.recordedAt) || b.index - a.index,
    )
    .map(({ entry }) => entry);
}

/** The record with the latest time; a later one in the list wins a tie. */
export function lastProgressRecord(goal: Goal | undefined): ProgressEntry | undefined {
  return progressRecords(goal)[0];
}

/** A snapshot's value as the last-record line writes it, or undefined when it has none. */
export function snapshotValueText(snapshot: ProgressSnapshot): string | undefined {
  if (isNumber(snapshot.value)) {
    const unit =
      typeof snapshot.unit === "string" && snapshot.unit !== "" ? ` ${snapshot.unit}` : "";
    return `${formatNumber(snapshot.value)}${unit}`;
  }
  if (isNumber(snapshot.percent)) return `${formatNumber(snapshot.percent)}%`;
  return undefined;
}

function valueForm(snapshot: ProgressSnapshot, locale: string, unrecorded: string): string {
  if (!isNumber(snapshot.value) && !isNumber(snapshot.targetValue)) return unrecorded;
  let text = isNumber(snapshot.value) ? formatNumber(snapshot.value, locale) : unrecorded;
  if (isNumber(snapshot.targetValue)) text += ` / ${formatNumber(snapshot.targetValue, locale)}`;
  if (typeof snapshot.unit === "string" && snapshot.unit !== "") text += ` ${snapshot.unit}`;
  return text;
}

function percentForm(snapshot: ProgressSnapshot, locale: string, unrecorded: string): string {
  return isNumber(snapshot.percent) ? `${formatNumber(snapshot.percent, locale)}%` : unrecorded;
}

function stepsForm(snapshot: ProgressSnapshot, lookup: TextLookup, unrecorded: string): string {
  if (!isNumber(snapshot.completedItems) || !isNumber(snapshot.totalItems)) return unrecorded;
  return lookup("smartCapture.completedItems")
    .replaceAll("{done}", String(snapshot.completedItems))
    .replaceAll("{total}", String(snapshot.totalItems));
}

/** The "From … to …" lines of what a record changed. */
export function progressChangeLines(
  entry: ProgressEntry,
  locale: string,
  lookup: TextLookup,
): string[] {
  const { before, after } = entry;
  const unrecorded = lookup("goalHistory.unrecorded");
  const line = (form: (snapshot: ProgressSnapshot) => string) =>
    lookup("goalHistory.fromTo")
      .replaceAll("{before}", form(before))
      .replaceAll("{after}", form(after));
  const value = (snapshot: ProgressSnapshot) => valueForm(snapshot, locale, unrecorded);
  const percent = (snapshot: ProgressSnapshot) => percentForm(snapshot, locale, unrecorded);
  const steps = (snapshot: ProgressSnapshot) => stepsForm(snapshot, lookup, unrecorded);
  const lines: string[] = [];
  if (
    before.value !== after.value ||
    before.targetValue !== after.targetValue ||
    before.unit !== after.unit
  ) {
    lines.push(line(value));
  }
  if (before.percent !== after.percent) lines.push(line(percent));
  if (before.completedItems !== after.completedItems || before.totalItems !== after.totalItems) {
    lines.push(line(steps));
  }
  if (lines.length > 0) return lines;
  const measured = [before, after].some(
    (snapshot) => isNumber(snapshot.value) || isNumber(snapshot.targetValue),
  );
  return [line(measured ? value : percent)];
}
