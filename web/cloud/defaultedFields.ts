// The fields of a proposed task that the AI task import filled with defaults because the
// service did not supply them. The import records them; the task editor reads them back so
// that a default never overwrites what the user already typed.
import type { Task } from "../tasks/taskTypes";

export const DEFAULTABLE_FIELDS = [
  "taskType",
  "note",
  "estimatedMinutes",
  "priority",
  "category",
] as const;

export type DefaultableField = (typeof DEFAULTABLE_FIELDS)[number];

const defaulted = new WeakMap<Task, ReadonlySet<DefaultableField>>();

export function markDefaultedFields(task: Task, fields: Iterable<DefaultableField>): Task {
  defaulted.set(task, new Set(fields));
  return task;
}

export function defaultedFields(task: Task): ReadonlySet<DefaultableField> {
  return defaulted.get(task) ?? new Set();
}
