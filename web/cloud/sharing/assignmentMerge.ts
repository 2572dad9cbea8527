// Folding the shared-task rows into the account: the sharer's own task stays linked to its
// row and takes over the row's completion; the friend's accepted copy is created, kept up to
// date from the snapshot, and removed when the share is withdrawn.
import { toMillisecondPrecision } from "../../tasks/dates";
import { repairTask } from "../../tasks/repairTask";
import { createTask } from "../../tasks/taskRecord";
import type { Task } from "../../tasks/taskTypes";
import type { Account } from "../../tasks/workspaceTypes";
import { asObject, dayKeyOf, timestampMs, type JsonRecord } from "../cloudHelpers";
import { collaborationModeOf, mapStateTasks } from "./sharedSnapshot";

const UNLINKING = new Set(["rejected", "retracted", "abandoned"]);
const LINKED = new Set(["pending", "accepted", "completed"]);

function taskTime(task: Task): number {
  return timestampMs(task.updatedAt ?? task.createdAt);
}

function withoutLinks(task: Task): Task {
  const { assignmentId: _a, sharedTaskRole: _r, collaborationMode: _m, ...rest } = task;
  return rest as Task;
}

function alarmEnabled(structure: unknown): boolean {
  return asObject(asObject(structure).alarm).enabled === true;
}

/** The structure without its alarm, plus the alarm the local copy had switched on. */
function keepAlarm(target: JsonRecord, keepOn: boolean): void {
  const { alarm: _alarm, ...rest } = asObject(target.structure);
  const structure: JsonRecord = keepOn ? { ...rest, alarm: { enabled: true } } : rest;
  if (Object.keys(structure).length > 0) target.structure = structure;
  else delete target.structure;
}

/** The snapshot's recurrence state, each day's task keeping the alarm the local one had on. */
function stateWithLocalAlarms(snapshotState: JsonRecord, found: Task | undefined): JsonRecord {
  const local = asObject(found?.recurrenceState);
  const localExceptions = asObject(local.exceptions);
  const localRevisions = Array.isArray(local.revisions) ? local.revisions : [];
  const state = mapStateTasks(snapshotState, (task) => task);
  const exceptions = asObject(state.exceptions);
  for (const [day, entry] of Object.entries(exceptions)) {
    const task = asObject(asObject(entry).task);
    if (Object.keys(task).length === 0) continue;
    const next = { ...task };
    keepAlarm(next, alarmEnabled(asObject(asObject(localExceptions[day]).task).structure));
    exceptions[day] = { ...asObject(entry), task: next };
  }
  if (Array.isArray(state.revisions)) {
    state.revisions = state.revisions.map((entry) => {
      const revision = asObject(entry);
      const task = asObject(revision.task);
      if (Object.keys(task).length === 0) return entry;
      const match = localRevisions.find((item) => asObject(item).from === revision.from);
      const next = { ...task };
      keepAlarm(next, alarmEnabled(asObject(asObject(match).task).structure));
      return { ...revision, task: next };
    });
  }
  return state;
}

function assignerTask(task: Task, row: JsonRecord, now: string): Task | undefined {
  const status = row.status as string;
  const linked = task.assignmentId === row.id;
  if (UNLINKING.has(status)) return linked ? withoutLinks(task) : task;
  if (!LINKED.has(status)) return task;
  const mode = collaborationModeOf(row.task_snapshot);
  const next: Task = {
    ...task,
    assignmentId: row.id as string,
    sharedTaskRole: "assigned",
    collaborationMode: mode,
  };
  const completed = status === "completed";
  if (
    status !== "pending" &&
    task.isCompleted !== completed &&
    (mode === "help" || timestampMs(row.updated_at) > taskTime(task))
  ) {
    next.isCompleted = completed;
    const when = [row.completed_at, row.updated_at].find((value) => typeof value === "string");
    next.completedDates = completed ? [dayKeyOf((when as string) ?? now) ?? dayKeyOf(now)!] : [];
  }
  return next;
}

function assigneeCopy(
  found: Task | undefined,
  copyId: string,
  row: JsonRecord,
  now: string,
): Task | undefined {
  const mode = collaborationModeOf(row.task_snapshot);
  const links = {
    assignmentId: row.id as string,
    sharedTaskRole: "delegated",
    collaborationMode: mode,
  };
  if (found && timestampMs(row.updated_at) <= taskTime(found)) return { ...found, ...links };
  const snapshot = asObject(row.task_snapshot);
  const copy: JsonRecord = { ...(found ?? {}), ...snapshot };
  if (typeof snapshot.recurrenceState === "object" && snapshot.recurrenceState !== null) {
    copy.recurrenceState = stateWithLocalAlarms(asObject(snapshot.recurrenceState), found);
  } else {
    delete copy.recurrenceState;
  }
  Object.assign(copy, {
    id: copyId,
    isCompleted: row.status === "completed",
    completedDates: found?.completedDates ?? [],
    createdAt:
      found?.createdAt ??
      (typeof row.created_at === "string" ? toMillisecondPrecision(row.created_at) : now),
    updatedAt: toMillisecondPrecision(row.updated_at),
    ...links,
  });
  keepAlarm(copy, alarmEnabled(found?.structure));
  const made = found ? copy : createTask(copy as Partial<Task>);
  return repairTask(made, new Date(now));
}

/**
 * The account with the user's shared-task rows folded in (rows newest first); the same
 * account object when nothing changed.
 */
export function mergeAssignmentRows(
  account: Account,
  rows: readonly unknown[],
  userId: string,
  now: string,
): Account {
  let tasks = account.tasks;
  let deleted = account.deleted;
  let changed = false;

  const put = (index: number, task: Task) => {
    if (index >= 0 && JSON.stringify(tasks[index]) === JSON.stringify(task)) return;
    tasks = index >= 0 ? tasks.map((item, at) => (at === index ? task : item)) : [...tasks, task];
    changed = true;
  };

  for (const item of rows) {
    const row = asObject(item);
    const status = row.status;
    if (row.assigner_id === userId) {
      let index = tasks.findIndex((task) => task.assignmentId === row.id);
      if (index < 0) {
        index = tasks.findIndex(
          (task) =>
            task.id === row.source_task_id &&
            (task.assignmentId === undefined || task.assignmentId === row.id),
        );
      }
      if (index < 0) continue;
      const next = assignerTask(tasks[index], row, now);
      if (next) put(index, next);
    } else if (row.assignee_id === userId) {
      let index = tasks.findIndex((task) => task.assignmentId === row.id);
      if (index < 0) {
        index = tasks.findIndex(
          (task) => task.id === row.accepted_task_id && task.assignmentId === undefined,
        );
      }
      const found = index >= 0 ? tasks[index] : undefined;
      if (status === "retracted" || status === "abandoned") {
        if (found && found.assignmentId === row.id) {
          tasks = tasks.filter((_, at) => at !== index);
          deleted = { ...deleted, [found.id]: now };
          changed = true;
        }
        continue;
      }
      if (status !== "accepted" && status !== "completed") continue;
      const copyId = found?.id ?? row.accepted_task_id;
      if (typeof copyId !== "string" || copyId === "") continue;
      if (!found && deleted?.[copyId] !== undefined) continue;
      const copy = assigneeCopy(found, copyId, row, now);
      if (copy) put(index, copy);
    }
  }
  if (!changed) return account;
  return deleted === account.deleted ? { ...account, tasks } : { ...account, tasks, deleted };
}
