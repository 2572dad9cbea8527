// Adding, renaming and removing a category, with the recategorising of tasks.
import { instantMs } from "../dates";
import { isObject, sameJson } from "../structure/text";
import type { Task, TaskSnapshot } from "../taskTypes";
import type { Account } from "../workspaceTypes";
import {
  EPOCH_STAMP,
  UNCATEGORISED,
  isBuiltIn,
  isStorableName,
  type BuiltInCategory,
} from "./categoryNames";
import {
  nextCategoryStamp,
  normalizeCategoryMetadata,
  type CategoryEntry,
  type CategoryMetadata,
} from "./categoryMetadata";
import { categoryMetadataOf, isValidOrder, withCategoryMetadata } from "./olderMembers";
import { validateTodayOrder } from "./todayOrder";

export interface CategoryChange {
  type: "add" | "rename" | "remove";
  name: string;
  /** The new name of a rename. */
  nextName?: string;
  /** The parent category; an empty text means none. */
  parent?: string;
  icon?: string;
  color?: string;
}

/** Throws when the account's categories or Today orders are not valid. */
export function validateCategoryState(account: Account): void {
  if (account.categoryMetadata !== undefined) normalizeCategoryMetadata(account.categoryMetadata);
  const orders = account.todayTaskOrders;
  if (orders === undefined) return;
  if (!isObject(orders)) throw new Error("invalid-today-order");
  for (const [day, list] of Object.entries(orders)) validateTodayOrder(day, list);
}

function fail(): never {
  throw new Error("invalid-category-change");
}

type Entries = Record<string, CategoryEntry>;

function entryOf(entries: Entries, name: string): CategoryEntry | undefined {
  return Object.hasOwn(entries, name) ? entries[name] : undefined;
}

function isLiveIn(entries: Entries, name: string): boolean {
  const entry = entryOf(entries, name);
  return entry !== undefined && entry.deleted !== true;
}

function liveChildren(entries: Entries, name: string): string[] {
  return Object.keys(entries).filter(
    (child) => isLiveIn(entries, child) && entries[child].parent === name,
  );
}

function deletedEntry(entries: Entries, name: string, stamp: string): CategoryEntry {
  return {
    ...(entryOf(entries, name) ?? { updatedAt: EPOCH_STAMP }),
    updatedAt: stamp,
    deleted: true,
  };
}

function withoutParent(entry: CategoryEntry, stamp: string): CategoryEntry {
  const { parent: _parent, ...rest } = entry;
  return { ...rest, updatedAt: stamp };
}

/** A change as it reaches the metadata: the new entries and the name tasks move from and to. */
interface PlannedChange {
  entries: Entries;
  moveFrom?: string;
  moveTo: string;
}

function planRemove(entries: Entries, name: string, stamp: string): PlannedChange {
  const next = { ...entries, [name]: deletedEntry(entries, name, stamp) };
  for (const child of liveChildren(entries, name))
    next[child] = withoutParent(entries[child], stamp);
  return { entries: next, moveFrom: name, moveTo: UNCATEGORISED };
}

function planAddOrRename(
  entries: Entries,
  change: CategoryChange,
  name: string,
  stamp: string,
): PlannedChange {
  const rename = change.type === "rename";
  const target = rename
    ? typeof change.nextName === "string"
      ? change.nextName.trim()
      : ""
    : name;
  if (!isStorableName(target)) fail();
  if (!rename && isLiveIn(entries, target)) fail();
  if (rename && target !== name && isLiveIn(entries, target)) fail();
  const base = entryOf(entries, rename ? name : target);
  const next = { ...entries };

  let parent: string | undefined;
  if (change.parent !== undefined) parent = String(change.parent).trim() || undefined;
  else if (rename && base?.parent !== undefined && isLiveIn(entries, base.parent))
    parent = base.parent;
  if (parent !== undefined) {
    if (!isStorableName(parent) || parent === target || parent === name) fail();
    if (!rename && !isLiveIn(next, parent)) {
      const revived: CategoryEntry = { ...entryOf(next, parent), updatedAt: stamp };
      delete revived.deleted;
      delete revived.parent;
      next[parent] = revived;
    }
    if (!isLiveIn(next, parent) || next[parent].parent !== undefined) fail();
    if (liveChildren(next, rename ? name : target).length > 0) fail();
  }

  const builtIn: BuiltInCategory | undefined = isBuiltIn(target) ? target : base?.builtIn;
  const entry: CategoryEntry = { updatedAt: stamp };
  if (parent !== undefined) entry.parent = parent;
  const icon = change.icon ?? base?.icon;
  const color = change.color ?? base?.color;
  if (icon !== undefined) entry.icon = icon;
  if (color !== undefined) entry.color = color;
  if (builtIn !== undefined) entry.builtIn = builtIn;

  const renamed = rename && target !== name;
  if (renamed) {
    next[name] = deletedEntry(entries, name, stamp);
    for (const child of liveChildren(entries, name)) {
      next[child] = { ...entries[child], parent: target, updatedAt: stamp };
    }
  }
  next[target] = entry;
  return { entries: next, moveFrom: renamed ? name : undefined, moveTo: target };
}

function planChange(metadata: CategoryMetadata, change: CategoryChange, now: Date) {
  if (!isObject(change) || typeof change.name !== "string") fail();
  const name = change.name.trim();
  if (!isStorableName(name)) fail();
  const stamp = nextCategoryStamp(metadata, now);
  let plan: PlannedChange;
  if (change.type === "remove") plan = planRemove(metadata.entries, name, stamp);
  else if (change.type === "add" || change.type === "rename") {
    plan = planAddOrRename(metadata.entries, change, name, stamp);
  } else fail();
  return { ...plan, metadata: normalizeCategoryMetadata({ version: 1, entries: plan.entries }) };
}

function recategorised<T extends Task | TaskSnapshot>(holder: T, from: string, to: string): T {
  return holder.category === from ? { ...holder, category: to } : holder;
}

/** The task with the category `from` replaced by `to`, also in its exceptions and revisions. */
function moveTask(task: Task, from: string, to: string, now: Date): Task {
  let result = recategorised(task, from, to);
  const state = task.recurrenceState;
  if (isObject(state)) {
    const exceptions = Object.fromEntries(
      Object.entries(state.exceptions).map(([day, exception]) => [
        day,
        exception.task
          ? { ...exception, task: recategorised(exception.task, from, to) }
          : exception,
      ]),
    );
    const revisions = state.revisions.map((revision) => ({
      ...revision,
      task: recategorised(revision.task, from, to),
    }));
    const nextState = { ...state, exceptions, revisions };
    if (!sameJson(nextState, state)) result = { ...result, recurrenceState: nextState };
  }
  if (result === task) return task;
  const previous = instantMs(task.updatedAt ?? task.createdAt);
  const stamp = Math.max(now.getTime(), (Number.isFinite(previous) ? previous : 0) + 1);
  return { ...result, updatedAt: new Date(stamp).toISOString() };
}

/**
 * Applies a category change. Throws "invalid-category-change", or the validation errors of the
 * account's categories and Today orders.
 */
export function applyCategoryChange(account: Account, change: CategoryChange, now: Date): Account {
  validateCategoryState(account);
  let planned: ReturnType<typeof planChange>;
  try {
    planned = planChange(categoryMetadataOf(account), change, now);
  } catch {
    fail();
  }
  const { metadata, moveFrom, moveTo } = planned;
  let result = withCategoryMetadata(account, metadata);
  const order = account.categoryOrder;
  if (moveFrom !== undefined && isValidOrder(order)) {
    const renamed = order.map((n) => (n === moveFrom && change.type === "rename" ? moveTo : n));
    result = { ...result, categoryOrder: [...new Set(renamed.filter((n) => n !== moveFrom))] };
  }
  if (moveFrom !== undefined) {
    result = {
      ...result,
      tasks: account.tasks.map((task) =>
        task.assignmentId !== undefined ? task : moveTask(task, moveFrom, moveTo, now),
      ),
    };
  }
  return result;
}
