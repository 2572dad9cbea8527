// Recording a change of a goal's progress as a receipt of its history.
import { dayKey, instantMs, isDayKey, isStrictInstant, parseDateTime } from "../dates";
import type { Goal, ProgressEntry, TaskStructure } from "../structure/structureTypes";
import { isObject, round2, sameJson } from "../structure/text";
import { MAX_RECEIPTS, normalizeProgressHistory } from "./history";
import { canBackdate, goalStartValue, isNumber, progressSnapshot } from "./snapshot";

/** The goal with the given receipts as its history (the member dropped when there are none). */
export function withHistory(goal: Goal, receipts: ProgressEntry[]): Goal {
  const result: Goal = { ...goal };
  if (receipts.length > 0) result.progressHistory = receipts.slice(-MAX_RECEIPTS);
  else delete result.progressHistory;
  return result;
}

/** The position at which a receipt recorded at `recordedAt` goes: after all not later. */
export function insertionIndex(receipts: ProgressEntry[], recordedAt: string): number {
  const at = instantMs(recordedAt);
  const index = receipts.findIndex((receipt) => instantMs(receipt.recordedAt) > at);
  return index < 0 ? receipts.length : index;
}

/** For a day before today, that day at local noon with its local offset; otherwise now. */
export function backdatedRecordedAt(day: string, now: Date): string {
  const date = isDayKey(day) ? parseDateTime(day) : undefined;
  if (!date || day >= dayKey(now)) return now.toISOString();
  date.setHours(12, 0, 0, 0);
  const offset = -date.getTimezoneOffset();
  const hours = String(Math.floor(Math.abs(offset) / 60)).padStart(2, "0");
  const minutes = String(Math.abs(offset) % 60).padStart(2, "0");
  return `${day}T12:00:00.000${offset < 0 ? "-" : "+"}${hours}:${minutes}`;
}

/** Whether a checklist item present in both structures changed its completion. */
export function checklistChanged(
  previous: TaskStructure | undefined,
  next: TaskStructure | undefined,
): boolean {
  const before = new Map<unknown, unknown>();
  for (const item of Array.isArray(previous?.items) ? previous.items : []) {
    if (isObject(item) && !before.has(item.id)) before.set(item.id, item.isCompleted === true);
  }
  return (Array.isArray(next?.items) ? next.items : []).some(
    (item) =>
      isObject(item) && before.has(item.id) && before.get(item.id) !== (item.isCompleted === true),
  );
}

function roundedOrNone(value: unknown): number | undefined {
  return isNumber(value) ? round2(value) : undefined;
}

/**
 * Seeds a new number goal: sets its start value when missing and, unless `history` is false or
 * the goal already has receipts, adds the first receipt.
 */
export function seedProgressHistory(
  structure: TaskStructure,
  entryId: string,
  recordedAt: string,
  options: { history?: boolean } = {},
): TaskStructure {
  const goal = structure.goal;
  if (!isObject(goal) || !isNumber(goal.targetValue) || !isNumber(goal.currentValue)) {
    return structure;
  }
  const seeded: Goal = { ...goal };
  if (!isNumber(seeded.startValue)) seeded.startValue = goal.currentValue;
  if (options.history !== false && !normalizeProgressHistory(goal.progressHistory)) {
    const after = progressSnapshot({ ...structure, goal: seeded });
    seeded.progressHistory = [{ id: entryId, recordedAt, before: {}, after }];
  }
  return { ...structure, goal: seeded };
}

/** The next structure with the previous history carried over and the change recorded. */
export function recordProgressChange(
  previous: TaskStructure | undefined,
  next: TaskStructure | undefined,
  entryId: string,
  recordedAt: string,
  now: Date,
): TaskStructure | undefined {
  const previousGoal = previous?.goal;
  const nextGoal = next?.goal;
  if (!previous || !next || !isObject(previousGoal) || !isObject(nextGoal)) return next;
  const history = normalizeProgressHistory(previousGoal.progressHistory) ?? [];
  const carried: TaskStructure = { ...next, goal: withHistory(nextGoal, history) };
  if (!isStrictInstant(recordedAt)) return carried;
  const start = goalStartValue({
    ...nextGoal,
    progressHistory: history,
    currentValue: previousGoal.currentValue,
  });
  const after = progressSnapshot(next, start);

  if (canBackdate({ ...previousGoal, progressHistory: history }, recordedAt, now)) {
    const index = insertionIndex(history, recordedAt);
    const before = index > 0 ? history[index - 1].after : {};
    if (sameJson(before, after)) return carried;
    const receipts = [...history];
    receipts.splice(index, 0, { id: entryId, recordedAt, before, after });
    if (receipts[index + 1]) receipts[index + 1] = { ...receipts[index + 1], before: after };
    const goal: Goal = withHistory(nextGoal, receipts);
    for (const key of ["currentValue", "progress"] as const) {
      if (previousGoal[key] === undefined) delete goal[key];
      else goal[key] = previousGoal[key];
    }
    return { ...next, goal };
  }

  const valueChanged =
    isNumber(nextGoal.targetValue) &&
    roundedOrNone(previousGoal.currentValue) !== roundedOrNone(nextGoal.currentValue);
  const percentChanged = roundedOrNone(previousGoal.progress) !== roundedOrNone(nextGoal.progress);
  if (!valueChanged && !percentChanged && !checklistChanged(previous, next)) return carried;
  const goal = carried.goal as Goal;
  if (valueChanged || percentChanged) delete goal.updatedBy;
  const before = progressSnapshot({
    ...previous,
    goal: { ...previousGoal, progressHistory: history },
  });
  if (sameJson(before, after)) return carried;
  const receipts = [...history];
  receipts.splice(insertionIndex(history, recordedAt), 0, {
    id: entryId,
    recordedAt,
    before,
    after,
  });
  return { ...carried, goal: withHistory(goal, receipts) };
}
