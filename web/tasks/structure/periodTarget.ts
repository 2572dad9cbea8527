// A weekly target count with the completions that count towards it.
import { instantMs, isDateTimeText } from "../dates";
import type { PeriodCompletion, PeriodTarget } from "./structureTypes";
import { cutText, isObject, isWholeNumber, ITEM_ID_MAX, uniqueId } from "./text";

const MAX_COUNT = 10_000;
const MAX_COMPLETIONS = 1000;

export function sanitizePeriodTarget(value: unknown): PeriodTarget | undefined {
  if (!isObject(value) || value.period !== "week") return undefined;
  if (!isWholeNumber(value.count, 1, MAX_COUNT)) return undefined;
  const target: PeriodTarget = { period: "week", count: value.count };
  if (!Array.isArray(value.completions)) return target;
  const taken = new Set<string>();
  const completions: PeriodCompletion[] = [];
  value.completions.forEach((raw, index) => {
    if (!isObject(raw)) return;
    const completedAt = cutText(raw.completedAt, 40);
    if (!isDateTimeText(completedAt)) return;
    const ownId = cutText(raw.id, ITEM_ID_MAX);
    if (ownId !== undefined && taken.has(ownId)) return;
    const id = uniqueId(ownId ?? `completion-${index + 1}`, taken);
    completions.push({ id, completedAt });
  });
  completions.sort((a, b) => instantMs(a.completedAt) - instantMs(b.completedAt));
  if (completions.length > 0) target.completions = completions.slice(-MAX_COMPLETIONS);
  return target;
}
