// Merging the goal-step completions of a local and a remote copy of a task, and reading them
// for one occurrence day.
import type { RecurrenceState, Task, TaskSnapshot } from "../taskTypes";
import {
  applyCompletionState,
  mergeCompletionState,
  mergeGoalStepOccurrences,
  normalizeCompletionState,
  normalizeGoalStepOccurrences,
} from "./completionState";
import type { ChecklistItem, TaskStructure } from "./structureTypes";
import { isObject, sameJson } from "./text";

function mergeItems(local: ChecklistItem[], remote: ChecklistItem[]): ChecklistItem[] {
  let changed = false;
  const merged = local.map((item) => {
    const other = isObject(item)
      ? remote.find((candidate) => isObject(candidate) && candidate.id === item.id)
      : undefined;
    const theirs = normalizeCompletionState(other?.completionState);
    if (!theirs) return item;
    const mine = normalizeCompletionState(item.completionState);
    const result = applyCompletionState(item, mine ? mergeCompletionState(mine, theirs) : theirs);
    if (sameJson(result, item)) return item;
    changed = true;
    return result;
  });
  return changed ? merged : local;
}

/** The local structure with the remote one's goal-step completions merged in. */
export function mergeStructureCompletion(
  local: TaskStructure | undefined,
  remote: TaskStructure | undefined,
): TaskStructure | undefined {
  if (!isObject(local) || !isObject(local.goal)) return local;
  let result = local;
  const occurrences = mergeGoalStepOccurrences(
    normalizeGoalStepOccurrences(local.goalStepOccurrences),
    normalizeGoalStepOccurrences(isObject(remote) ? remote.goalStepOccurrences : undefined),
  );
  if (occurrences && !sameJson(occurrences, local.goalStepOccurrences)) {
    result = { ...result, goalStepOccurrences: occurrences };
  }
  if (Array.isArray(local.items) && isObject(remote) && Array.isArray(remote.items)) {
    const items = mergeItems(local.items, remote.items);
    if (items !== local.items) result = { ...result, items };
  }
  return result;
}

function mergeSnapshot(local: TaskSnapshot, remote: unknown): TaskSnapshot {
  if (!isObject(remote)) return local;
  const structure = mergeStructureCompletion(local.structure, remote.structure as TaskStructure);
  return structure === local.structure ? local : { ...local, structure };
}

function mergeRecurrenceState(local: RecurrenceState, remote: unknown): RecurrenceState {
  if (!isObject(remote)) return local;
  let exceptions = local.exceptions;
  const remoteExceptions = isObject(remote.exceptions) ? remote.exceptions : {};
  for (const [day, exception] of Object.entries(local.exceptions)) {
    const other = remoteExceptions[day];
    if (!exception.task || !Object.hasOwn(remoteExceptions, day) || !isObject(other)) continue;
    const task = mergeSnapshot(exception.task, other.task);
    if (task !== exception.task) exceptions = { ...exceptions, [day]: { ...exception, task } };
  }
  const remoteRevisions = Array.isArray(remote.revisions) ? remote.revisions : [];
  let changedRevision = false;
  const revisions = local.revisions.map((revision) => {
    const other = remoteRevisions.find(
      (candidate) => isObject(candidate) && candidate.from === revision.from,
    );
    if (!other) return revision;
    const task = mergeSnapshot(revision.task, other.task);
    if (task === revision.task) return revision;
    changedRevision = true;
    return { ...revision, task };
  });
  if (exceptions === local.exceptions && !changedRevision) return local;
  return { ...local, exceptions, revisions: changedRevision ? revisions : local.revisions };
}

/** The local task with the remote task's goal-step completions merged in, also per day. */
export function mergeTaskCompletion(local: Task, remote: Task): Task {
  const structure = mergeStructureCompletion(local.structure, remote.structure);
  const recurrenceState = local.recurrenceState
    ? mergeRecurrenceState(local.recurrenceState, remote.recurrenceState)
    : undefined;
  if (structure === local.structure && recurrenceState === local.recurrenceState) return local;
  const result: Task = { ...local };
  if (structure !== undefined) result.structure = structure;
  if (recurrenceState !== undefined) result.recurrenceState = recurrenceState;
  return result;
}

/** The structure as it stands on one occurrence day, with that day's registers applied. */
export function occurrenceStructure(
  structure: TaskStructure | undefined,
  day: string,
  occurrences?: unknown,
): TaskStructure | undefined {
  if (!isObject(structure)) return undefined;
  const result: TaskStructure = { ...structure };
  delete result.goalStepOccurrences;
  if (Object.keys(result).length === 0) return undefined;
  const registers = normalizeGoalStepOccurrences(occurrences ?? structure.goalStepOccurrences)?.[
    day
  ];
  if (!isObject(result.goal) || !Array.isArray(result.items) || !registers) return result;
  result.items = result.items.map((item) => {
    const state =
      isObject(item) && Object.hasOwn(registers, item.id) ? registers[item.id] : undefined;
    return state ? applyCompletionState(item, state) : item;
  });
  return result;
}

function structureUsesRegister(structure: unknown): boolean {
  if (!isObject(structure)) return false;
  const occurrences = normalizeGoalStepOccurrences(structure.goalStepOccurrences);
  if (occurrences && Object.keys(occurrences).length > 0) return true;
  return (
    Array.isArray(structure.items) &&
    structure.items.some((item) => isObject(item) && normalizeCompletionState(item.completionState))
  );
}

/** Whether a task (or a cloud `tasks` row) carries completion registers anywhere. */
export function usesCompletionRegister(value: unknown): boolean {
  if (!isObject(value)) return false;
  if (structureUsesRegister(value.structure)) return true;
  const state = value.recurrenceState ?? value.recurrence_state;
  if (!isObject(state)) return false;
  const exceptions = isObject(state.exceptions) ? Object.values(state.exceptions) : [];
  const revisions = Array.isArray(state.revisions) ? state.revisions : [];
  return [...exceptions, ...revisions].some(
    (entry) =>
      isObject(entry) && isObject(entry.task) && structureUsesRegister(entry.task.structure),
  );
}
