// The task a share carries: a copy of the sharer's task without what belongs to the sharer
// alone (identity, times, completion, attachments, calendar and notification fields, links).
import { normalizeRecurrenceRule } from "../../calendar/recurrenceRule";
import { asObject, type JsonRecord } from "../cloudHelpers";

export const SHARED_SNAPSHOT_EXCLUDED_FIELDS: readonly string[] = [
  "id",
  "createdAt",
  "updatedAt",
  "isCompleted",
  "completedDates",
  "attachments",
  "calendarSync",
  "calendarAllDay",
  "archivedAt",
  "personalizedReminder",
  "personalizedDeadlineNotification",
  "personalizedReminderTitle",
  "personalizedDeadlineTitle",
  "notificationPrompt",
  "notificationGenerationPending",
  "assignmentId",
  "sharedTaskRole",
  "sharedWithName",
  "sharedWithAvatarUrl",
  "sharedWithAvatarColor",
];

export const INVALID_SHARED_SNAPSHOT = "invalid-shared-snapshot";

/** Snapshots nest tasks in their recurrence state; deeper than this is refused. */
const MAX_DEPTH = 8;

export type CollaborationMode = "together" | "help";

/** The mode of a snapshot: "help" only when it says so. */
export function collaborationModeOf(snapshot: unknown): CollaborationMode {
  return asObject(snapshot).collaborationMode === "help" ? "help" : "together";
}

function isRecord(value: unknown): value is JsonRecord {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function depthOf(value: unknown, limit: number): number {
  if (typeof value !== "object" || value === null) return 0;
  if (limit < 0) return Infinity;
  let deepest = 0;
  for (const child of Object.values(value)) {
    deepest = Math.max(deepest, depthOf(child, limit - 1));
    if (deepest > limit) break;
  }
  return deepest + 1;
}

/** `structure` without its alarm; absent when nothing else is left. */
function withoutAlarm(structure: unknown): JsonRecord | undefined {
  if (!isRecord(structure)) return undefined;
  const { alarm: _alarm, ...rest } = structure;
  return Object.keys(rest).length > 0 ? rest : undefined;
}

type TaskChange = (task: JsonRecord) => JsonRecord;

function withTask(entry: unknown, change: TaskChange): unknown {
  return isRecord(entry) && isRecord(entry.task) ? { ...entry, task: change(entry.task) } : entry;
}

/** A recurrence state whose exception and revision tasks went through `change`. */
export function mapStateTasks(state: JsonRecord, change: TaskChange): JsonRecord {
  const next: JsonRecord = { ...state };
  if (isRecord(state.exceptions)) {
    next.exceptions = Object.fromEntries(
      Object.entries(state.exceptions).map(([day, entry]) => [day, withTask(entry, change)]),
    );
  }
  if (Array.isArray(state.revisions)) {
    next.revisions = state.revisions.map((entry) => withTask(entry, change));
  }
  return next;
}

function cleanTask(value: JsonRecord): JsonRecord {
  const task: JsonRecord = { ...value };
  for (const field of SHARED_SNAPSHOT_EXCLUDED_FIELDS) delete task[field];
  if ("recurrenceRule" in task) {
    const rule = normalizeRecurrenceRule(task.recurrenceRule);
    if (rule) task.recurrenceRule = rule;
    else delete task.recurrenceRule;
  }
  if (task.collaborationMode !== "help" && task.collaborationMode !== "together") {
    delete task.collaborationMode;
  }
  if ("structure" in task) {
    const structure = withoutAlarm(task.structure);
    if (structure) task.structure = structure;
    else delete task.structure;
  }
  if (isRecord(task.recurrenceState)) {
    task.recurrenceState = mapStateTasks(task.recurrenceState, cleanTask);
  }
  return task;
}

/** The snapshot as it travels; throws "invalid-shared-snapshot" when nested too deeply. */
export function sanitizeSharedSnapshot(snapshot: unknown): JsonRecord {
  if (!isRecord(snapshot)) return {};
  if (depthOf(snapshot, MAX_DEPTH) > MAX_DEPTH) throw new Error(INVALID_SHARED_SNAPSHOT);
  return cleanTask(snapshot);
}
