// Correcting, deleting and restoring receipts of a goal's progress history.
import { instantMs, isStrictInstant } from "../dates";
import type {
  Goal,
  ProgressEntry,
  ProgressSnapshot,
  TaskStructure,
} from "../structure/structureTypes";
import { amount, isObject } from "../structure/text";
import { normalizeProgressEntry, normalizeProgressHistory } from "./history";
import { insertionIndex, withHistory } from "./record";
import {
  clampPercent,
  goalStartValue,
  isConsistent,
  isNumber,
  isNumberGoal,
  wayPercent,
} from "./snapshot";

/** How far in the future a corrected receipt may be dated. */
const FUTURE_TOLERANCE_MS = 60_000;

export type ProgressEdit =
  | {
      kind: "update";
      entryId: string;
      recordedAt: string;
      currentValue?: number;
      progress?: number;
    }
  | { kind: "delete"; entryId: string }
  | { kind: "restore"; entry: unknown };

/** Inserts a receipt by its time, taking its `before` from the receipt before it. */
function place(
  receipts: ProgressEntry[],
  entry: ProgressEntry,
  firstBefore: ProgressSnapshot,
): ProgressEntry[] {
  const index = insertionIndex(receipts, entry.recordedAt);
  const placed = { ...entry, before: index > 0 ? receipts[index - 1].after : firstBefore };
  const result = [...receipts];
  result.splice(index, 0, placed);
  if (result[index + 1]) result[index + 1] = { ...result[index + 1], before: placed.after };
  return result;
}

/** The goal's current value (or percentage) set from a snapshot. */
function follow(goal: Goal, snapshot: ProgressSnapshot, dropUpdatedBy: boolean): Goal {
  const result = { ...goal };
  if (isNumberGoal(goal)) {
    if (snapshot.value !== undefined) result.currentValue = snapshot.value;
  } else if (isNumber(goal.progress)) {
    if (snapshot.percent !== undefined) result.progress = snapshot.percent;
  }
  const changed = result.currentValue !== goal.currentValue || result.progress !== goal.progress;
  if (changed && dropUpdatedBy) delete result.updatedBy;
  return result;
}

function isEmptySnapshot(snapshot: ProgressSnapshot): boolean {
  return Object.keys(snapshot).length === 0;
}

/** The corrected receipt and the goal's new start value, or undefined for an invalid update. */
function updatedReceipt(
  goal: Goal,
  receipt: ProgressEntry,
  first: boolean,
  edit: Extract<ProgressEdit, { kind: "update" }>,
): { after: ProgressSnapshot; startValue?: number } | undefined {
  if (isNumber(receipt.after.value) || isNumber(goal.targetValue)) {
    const value = amount(edit.currentValue);
    if (value === undefined) return undefined;
    const after: ProgressSnapshot = { ...receipt.after, value };
    const target = receipt.after.targetValue ?? goal.targetValue;
    const movesStart =
      first && isEmptySnapshot(receipt.before) && goal.startValue === receipt.after.value;
    if (isNumber(target)) {
      after.targetValue = target;
      after.percent = wayPercent(movesStart ? value : goalStartValue(goal), target, value);
    } else {
      delete after.percent;
    }
    return { after: normalizeSnapshotOrder(after), startValue: movesStart ? value : undefined };
  }
  if (!isNumber(edit.progress)) return undefined;
  return { after: { ...receipt.after, percent: clampPercent(edit.progress) } };
}

function normalizeSnapshotOrder(snapshot: ProgressSnapshot): ProgressSnapshot {
  const { value, targetValue, percent, completedItems, totalItems, unit } = snapshot;
  const ordered: ProgressSnapshot = {
    value,
    targetValue,
    percent,
    completedItems,
    totalItems,
    unit,
  };
  for (const key of Object.keys(ordered) as (keyof ProgressSnapshot)[]) {
    if (ordered[key] === undefined) delete ordered[key];
  }
  return ordered;
}

/** The structure with one receipt corrected, deleted or restored; unchanged when invalid. */
export function editProgressHistory(
  structure: TaskStructure,
  edit: ProgressEdit,
  now: Date,
): TaskStructure {
  const goal = structure.goal;
  if (!isObject(goal)) return structure;
  const history = normalizeProgressHistory(goal.progressHistory) ?? [];
  const wasConsistent = isConsistent(goal);

  if (edit.kind === "restore") {
    const entry = normalizeProgressEntry(edit.entry);
    if (!entry || history.some((receipt) => receipt.id === entry.id)) return structure;
    const receipts = place(history, entry, entry.before);
    let restored = withHistory(goal, receipts);
    if (wasConsistent) restored = follow(restored, receipts[receipts.length - 1].after, false);
    return { ...structure, goal: restored };
  }

  const index = history.findIndex((receipt) => receipt.id === edit.entryId);
  if (index < 0) return structure;
  const removed = history[index];
  let receipts = history.filter((_, position) => position !== index);
  if (receipts[index]) receipts[index] = { ...receipts[index], before: removed.before };
  let edited: Goal = goal;

  if (edit.kind === "update") {
    const recordedAt = edit.recordedAt;
    if (
      !isStrictInstant(recordedAt) ||
      instantMs(recordedAt) > now.getTime() + FUTURE_TOLERANCE_MS
    ) {
      return structure;
    }
    const update = updatedReceipt(goal, removed, index === 0, edit);
    if (!update) return structure;
    if (update.startValue !== undefined) edited = { ...edited, startValue: update.startValue };
    const entry = { id: removed.id, recordedAt, before: {}, after: update.after };
    receipts = place(receipts, entry, index === 0 ? removed.before : {});
  }

  edited = withHistory(edited, receipts);
  if (wasConsistent) edited = follow(edited, receipts.at(-1)?.after ?? removed.before, true);
  return { ...structure, goal: edited };
}
