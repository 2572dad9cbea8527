// Whether a local task must be uploaded over its row.
import type { Task } from "../taskTypes";
import { instantOrZero } from "./rowInstants";

/** The task's update time and its row's, in milliseconds (0 when missing or unreadable). */
export interface PushMarks {
  local: number;
  remote: number;
}

export function pushMarks(task: Task, row: { updated_at?: unknown }): PushMarks {
  return {
    local: instantOrZero(task.updatedAt ?? task.createdAt),
    remote: instantOrZero(row.updated_at),
  };
}

/**
 * True without a row; false when the pair remembered after the last upload still holds;
 * otherwise true only when the row is older than the task.
 */
export function needsPush(
  row: { updated_at?: unknown } | undefined,
  task: Task,
  remembered?: PushMarks,
): boolean {
  if (!row) return true;
  const current = pushMarks(task, row);
  if (remembered && remembered.local === current.local && remembered.remote === current.remote) {
    return false;
  }
  return current.remote < current.local;
}
