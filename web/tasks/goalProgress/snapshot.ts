// A goal's progress as it stands: its start value, its snapshot now and whether the latest
// receipt of its history still matches it.
import { dayKey, instantMs, isStrictInstant } from "../dates";
import { formatAmount } from "../structure/goal";
import type { Goal, ProgressSnapshot, TaskStructure } from "../structure/structureTypes";
import { amount, isObject, round2 } from "../structure/text";
import { normalizeProgressHistory } from "./history";

export function isNumber(value: unknown): value is number {
  return typeof value === "number" && Number.isFinite(value);
}

/** A goal measured by a number: it has a number target and current value. */
export function isNumberGoal(goal: Goal): boolean {
  return isNumber(goal.targetValue) && isNumber(goal.currentValue);
}

export function clampPercent(value: number): number {
  return Math.min(100, Math.max(0, Math.round(value)));
}

/** The share of the way from `start` to `target`, in whole percent from 0 to 100. */
export function wayPercent(start: number, target: number, current: number): number {
  if (target === start) return current === target ? 100 : 0;
  return clampPercent(((current - start) / (target - start)) * 100);
}

/** The value a number goal started from. */
export function goalStartValue(goal: Goal): number {
  if (isNumber(goal.startValue)) return goal.startValue;
  if (!isNumber(goal.targetValue)) return 0;
  for (const receipt of normalizeProgressHistory(goal.progressHistory) ?? []) {
    const value = receipt.before.value ?? receipt.after.value;
    if (value !== undefined) return value;
  }
  return isNumber(goal.currentValue) && goal.currentValue > goal.targetValue
    ? goal.currentValue
    : 0;
}

/** The progress snapshot of a structure now; `start` overrides the goal's start value. */
export function progressSnapshot(structure: TaskStructure, start?: number): ProgressSnapshot {
  const goal = isObject(structure.goal) ? structure.goal : undefined;
  const snapshot: ProgressSnapshot = {};
  if (goal && isNumber(goal.targetValue) && isNumber(goal.currentValue)) {
    snapshot.value = amount(goal.currentValue);
    snapshot.targetValue = amount(goal.targetValue);
    const from = start ?? goalStartValue(goal);
    snapshot.percent = wayPercent(from, goal.targetValue, goal.currentValue);
  } else if (goal && isNumber(goal.progress)) {
    snapshot.percent = Math.min(100, Math.max(0, round2(goal.progress)));
  }
  const items = Array.isArray(structure.items) ? structure.items : [];
  if (items.length > 0) {
    const total = Math.min(1000, items.length);
    const done = Math.min(total, items.filter((item) => item?.isCompleted === true).length);
    snapshot.percent ??= Math.round((done / total) * 100);
    snapshot.completedItems = done;
    snapshot.totalItems = total;
  }
  const unit = goal && typeof goal.unit === "string" ? goal.unit.trim().slice(0, 20) : "";
  if (snapshot.value !== undefined && unit !== "") snapshot.unit = unit;
  for (const key of Object.keys(snapshot) as (keyof ProgressSnapshot)[]) {
    if (snapshot[key] === undefined) delete snapshot[key];
  }
  return snapshot;
}

/** Whether the latest receipt matches the goal's current value or percentage. */
export function isConsistent(goal: Goal): boolean {
  const latest = normalizeProgressHistory(goal.progressHistory)?.at(-1);
  if (isNumberGoal(goal)) return latest?.after.value === round2(goal.currentValue as number);
  if (isNumber(goal.progress)) {
    return (
      latest !== undefined &&
      latest.after.value === undefined &&
      latest.after.percent === Math.round(goal.progress)
    );
  }
  return true;
}

function localDay(text: string): string {
  return dayKey(new Date(instantMs(text)));
}

/** The latest local day that a receipt may be dated before, or undefined when there is none. */
export function latestMovableDay(goal: Goal, now: Date): string | undefined {
  const latest = normalizeProgressHistory(goal.progressHistory)?.at(-1);
  const latestDay = latest ? localDay(latest.recordedAt) : undefined;
  if (latest && isConsistent(goal)) return latestDay;
  if (isNumberGoal(goal) || isNumber(goal.progress)) {
    const today = dayKey(now);
    return latestDay !== undefined && latestDay > today ? latestDay : today;
  }
  return latestDay;
}

/** Whether a receipt at `recordedAt` would lie before the latest day the history may move. */
export function canBackdate(goal: Goal, recordedAt: string, now: Date): boolean {
  if (!isStrictInstant(recordedAt)) return false;
  const limit = latestMovableDay(goal, now);
  return limit !== undefined && localDay(recordedAt) < limit;
}

/** A snapshot as text: the value with its unit, else the percentage. */
export function formatProgress(snapshot: ProgressSnapshot): string | undefined {
  if (snapshot.value !== undefined) return formatAmount(snapshot.value, snapshot.unit);
  if (snapshot.percent !== undefined) return `${snapshot.percent}%`;
  return undefined;
}
