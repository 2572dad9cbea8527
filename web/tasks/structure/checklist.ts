// Checklist items of a task structure.
import { applyCompletionState, normalizeCompletionState } from "./completionState";
import { sanitizeFocus } from "./focus";
import type { ChecklistItem } from "./structureTypes";
import { amount, cleanText, cutText, isObject, ITEM_ID_MAX, uniqueId } from "./text";

/** As many entries as the task validator accepts are read. */
const MAX_ITEMS = 200;

function sanitizeItem(raw: unknown, position: number, taken: Set<string>) {
  const entry = isObject(raw) ? raw : {};
  const title = cutText(typeof raw === "string" ? raw : entry.title, 500);
  if (title === undefined) return undefined;
  const item = {
    id: uniqueId(cutText(entry.id, ITEM_ID_MAX) ?? `item-${position}`, taken),
    title,
  } as ChecklistItem;
  const quantity = amount(entry.quantity);
  if (quantity !== undefined && quantity > 0) {
    item.quantity = quantity;
    const unit = cutText(entry.unit, 20);
    if (unit !== undefined) item.unit = unit;
  }
  item.isCompleted = entry.isCompleted === true;
  item.source = entry.source === "suggestion" ? "suggestion" : "input";
  const focus = sanitizeFocus(entry.focus);
  if (focus && !item.isCompleted) item.focus = focus;
  const completionTaskId = cleanText(entry.completionTaskId, 240);
  if (completionTaskId !== undefined && item.isCompleted) {
    item.completionTaskId = completionTaskId;
    if (Array.isArray(entry.completionTaskIds)) {
      const ids = entry.completionTaskIds
        .map((id) => cleanText(id, 240))
        .filter((id): id is string => id !== undefined);
      if (ids.length > 0) item.completionTaskIds = [...new Set(ids)];
    }
  }
  const state = normalizeCompletionState(entry.completionState);
  return state ? applyCompletionState(item, state) : item;
}

/** The checklist in canonical form: titled entries with distinct ids. */
export function sanitizeChecklist(value: unknown): ChecklistItem[] | undefined {
  if (!Array.isArray(value)) return undefined;
  const taken = new Set<string>();
  const items: ChecklistItem[] = [];
  value.slice(0, MAX_ITEMS).forEach((raw, index) => {
    const item = sanitizeItem(raw, index + 1, taken);
    if (item) items.push(item);
  });
  return items.length > 0 ? items : undefined;
}
