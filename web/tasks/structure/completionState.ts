// The completion register of a goal step: a state-based merge so that several people and
// devices can check a shared step off without losing each other's marks.
import { isDayKey } from "../dates";
import type {
  ActorEntry,
  ChecklistItem,
  CompletionEntry,
  CompletionState,
  GoalStepOccurrences,
} from "./structureTypes";
import { cleanText, isObject, isWholeNumber, ITEM_ID_MAX } from "./text";

const MAX_ACTORS = 256;
const MAX_OCCURRENCE_DAYS = 1024;
const MAX_OCCURRENCE_ITEMS = 100;
const OPERATION_ID =
  /^(initial|legacy|[0-9a-f]{32}|[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12})$/;
const RESERVED_KEYS = new Set(["__proto__", "constructor", "prototype"]);

function normalizeEntry(value: unknown): CompletionEntry | undefined {
  if (!isObject(value)) return undefined;
  const { revision, operationId, isCompleted } = value;
  if (!isWholeNumber(revision, 0, 1_000_000_000)) return undefined;
  if (typeof operationId !== "string" || !OPERATION_ID.test(operationId)) return undefined;
  if (typeof isCompleted !== "boolean") return undefined;
  return { revision, operationId, isCompleted };
}

function byTaskId(a: ActorEntry, b: ActorEntry): number {
  return a.taskId < b.taskId ? -1 : a.taskId > b.taskId ? 1 : 0;
}

/** The canonical register, or undefined when anything in it is invalid. */
export function normalizeCompletionState(value: unknown): CompletionState | undefined {
  if (!isObject(value) || value.version !== 1 || !Array.isArray(value.actors)) return undefined;
  const reset = normalizeEntry(value.reset);
  if (!reset || value.actors.length > MAX_ACTORS) return undefined;
  const actors: ActorEntry[] = [];
  const seen = new Set<string>();
  for (const raw of value.actors) {
    const entry = normalizeEntry(raw);
    const taskId = isObject(raw) ? cleanText(raw.taskId, 240) : undefined;
    if (!entry || taskId === undefined || seen.has(taskId)) return undefined;
    seen.add(taskId);
    actors.push({ taskId, ...entry });
  }
  return { version: 1, reset, actors: actors.sort(byTaskId) };
}

/** Orders completion entries: higher revision, then not completed, then greater operation id. */
export function compareCompletionEntries(a: CompletionEntry, b: CompletionEntry): number {
  if (a.revision !== b.revision) return a.revision > b.revision ? 1 : -1;
  if (a.isCompleted !== b.isCompleted) return a.isCompleted ? -1 : 1;
  if (a.operationId === b.operationId) return 0;
  return a.operationId > b.operationId ? 1 : -1;
}

/** Merges two registers; throws "Goal step contributor limit reached" above 256 actors. */
export function mergeCompletionState(a: CompletionState, b: CompletionState): CompletionState {
  const order = compareCompletionEntries(a.reset, b.reset);
  if (order !== 0) return order > 0 ? a : b;
  const actors = new Map<string, ActorEntry>();
  for (const actor of [...a.actors, ...b.actors]) {
    const known = actors.get(actor.taskId);
    if (!known || compareCompletionEntries(actor, known) > 0) actors.set(actor.taskId, actor);
  }
  if (actors.size > MAX_ACTORS) throw new Error("Goal step contributor limit reached");
  return { version: 1, reset: a.reset, actors: [...actors.values()].sort(byTaskId) };
}

/** The item as the register decides its completion. */
export function applyCompletionState(item: ChecklistItem, state: CompletionState): ChecklistItem {
  const result: ChecklistItem = { ...item };
  delete result.focus;
  delete result.completionTaskId;
  delete result.completionTaskIds;
  delete result.completionState;
  const completedActors = state.actors.filter((actor) => actor.isCompleted);
  const isCompleted = state.reset.isCompleted || completedActors.length > 0;
  result.isCompleted = isCompleted;
  if (!isCompleted && item.focus !== undefined) result.focus = item.focus;
  if (!state.reset.isCompleted && completedActors.length > 0) {
    result.completionTaskId = completedActors[0].taskId;
    result.completionTaskIds = completedActors.map((actor) => actor.taskId);
  }
  result.completionState = state;
  return result;
}

function sortedKeys(map: object): string[] {
  return Object.keys(map).sort();
}

/** The canonical occurrences map, or undefined when any part of it is invalid. */
export function normalizeGoalStepOccurrences(value: unknown): GoalStepOccurrences | undefined {
  if (!isObject(value)) return undefined;
  const days = sortedKeys(value);
  if (days.length > MAX_OCCURRENCE_DAYS) return undefined;
  const result: GoalStepOccurrences = {};
  for (const day of days) {
    const items = value[day];
    if (!isDayKey(day) || !isObject(items)) return undefined;
    const ids = sortedKeys(items);
    if (ids.length > MAX_OCCURRENCE_ITEMS) return undefined;
    const registers: Record<string, CompletionState> = {};
    for (const id of ids) {
      const state = normalizeCompletionState(items[id]);
      if (cleanText(id, ITEM_ID_MAX) === undefined || RESERVED_KEYS.has(id) || !state) {
        return undefined;
      }
      registers[id] = state;
    }
    result[day] = registers;
  }
  return result;
}

/** Merges two occurrence maps day by day and item by item. */
export function mergeGoalStepOccurrences(
  a: GoalStepOccurrences | undefined,
  b: GoalStepOccurrences | undefined,
): GoalStepOccurrences | undefined {
  if (!a) return b;
  if (!b) return a;
  const days = [...new Set([...Object.keys(a), ...Object.keys(b)])].sort();
  if (days.length > MAX_OCCURRENCE_DAYS) throw new Error("Goal step occurrence limit reached");
  const result: GoalStepOccurrences = {};
  for (const day of days) {
    const left = a[day] ?? {};
    const right = b[day] ?? {};
    const ids = [...new Set([...Object.keys(left), ...Object.keys(right)])].sort();
    if (ids.length > MAX_OCCURRENCE_ITEMS) {
      throw new Error("Goal step occurrence item limit reached");
    }
    const registers: Record<string, CompletionState> = {};
    for (const id of ids) {
      const mine = left[id];
      const theirs = right[id];
      registers[id] = mine && theirs ? mergeCompletionState(mine, theirs) : (mine ?? theirs);
    }
    result[day] = registers;
  }
  return result;
}
