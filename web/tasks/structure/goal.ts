// The goal of a task structure.
import { isDateTimeText } from "../dates";
import { normalizeProgressHistory } from "../goalProgress/history";
import type { Goal } from "./structureTypes";
import { amount, cutText, isObject } from "./text";

/** As long a target as the task validator accepts is kept. */
const MAX_TARGET = 2000;

const usNumber = new Intl.NumberFormat("en-US", { maximumFractionDigits: 2 });

/** A number in US English with at most two decimals, and its unit after a space. */
export function formatAmount(value: number, unit?: string): string {
  const text = usNumber.format(value);
  return unit === undefined ? text : `${text} ${unit}`;
}

export function sanitizeGoal(value: unknown): Goal | undefined {
  if (!isObject(value)) return undefined;
  const targetValue = amount(value.targetValue);
  const unit = targetValue === undefined ? undefined : cutText(value.unit, 20);
  const target =
    cutText(value.target, MAX_TARGET) ??
    (targetValue === undefined ? undefined : formatAmount(targetValue, unit));
  if (target === undefined) return undefined;
  const goal: Goal = { target };
  if (targetValue !== undefined) {
    goal.targetValue = targetValue;
    if (unit !== undefined) goal.unit = unit;
    const startValue = amount(value.startValue);
    if (startValue !== undefined) goal.startValue = startValue;
    const currentValue = amount(value.currentValue);
    if (currentValue !== undefined) goal.currentValue = currentValue;
  }
  const progress = value.progress;
  if (typeof progress === "number" && progress >= 0 && progress <= 100) {
    goal.progress = Math.round(progress);
  }
  const targetDate = value.targetDate;
  if (typeof targetDate === "string" && targetDate.length === 10 && isDateTimeText(targetDate)) {
    goal.targetDate = targetDate;
  }
  const history = normalizeProgressHistory(value.progressHistory);
  if (history) goal.progressHistory = history;
  const updatedBy = cutText(value.updatedBy, 100);
  if (updatedBy !== undefined) goal.updatedBy = updatedBy;
  if (value.recurrenceProgress === "each") goal.recurrenceProgress = "each";
  return goal;
}
