// A task's goal percentage and the days left until its target.
import { dayKey } from "../dates";
import { clampPercent, goalStartValue, isNumber, wayPercent } from "../goalProgress/snapshot";
import { isRecurring } from "../recurring";
import { isObject } from "../structure/text";
import type { Task } from "../taskTypes";
import { daysBetween } from "./dayShift";
import { dayOfText, taskEnd } from "./taskDays";

/**
 * A goal's percentage: the way to a number target, else `progress`, else its checklist's share;
 * none for a task without a goal.
 */
export function goalPercent(task: Task): number | undefined {
  const structure = task.structure;
  const goal = isObject(structure?.goal) ? structure.goal : undefined;
  if (!goal) return undefined;
  if (isNumber(goal.targetValue) && isNumber(goal.currentValue)) {
    return wayPercent(goalStartValue(goal), goal.targetValue, goal.currentValue);
  }
  if (isNumber(goal.progress)) return clampPercent(goal.progress);
  const items = Array.isArray(structure?.items) ? structure.items : [];
  if (items.length === 0) return undefined;
  const done = items.filter((item) => isObject(item) && item.isCompleted === true).length;
  return Math.round((done / items.length) * 100);
}

/** Whole days from `day` to the goal's target date, else a one-off task's deadline or end. */
export function daysUntilTarget(task: Task, day: string = dayKey()): number | undefined {
  const goal = task.structure?.goal;
  const target =
    dayOfText(isObject(goal) ? goal.targetDate : undefined) ??
    (isRecurring(task) ? undefined : (dayOfText(task.deadline) ?? dayOfText(taskEnd(task))));
  if (target === undefined) return undefined;
  const days = daysBetween(day, target);
  return Number.isNaN(days) ? undefined : days;
}
