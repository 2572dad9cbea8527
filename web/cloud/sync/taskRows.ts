// The hosted `tasks` rows as the sync reads and writes them: row versions, the upload form, the
// task of a row, the download (full by offset, or a version listing and the changed rows) and
// the merge of rows and deletions into the local tasks.
import { mergeRemoteTasks } from "../../tasks/cloudRows/mergeRemoteTasks";
import { instantOrZero } from "../../tasks/cloudRows/rowInstants";
import { rowToTask } from "../../tasks/cloudRows/rowToTask";
import { taskToRow, type TasksRow } from "../../tasks/cloudRows/taskToRow";
import { toMillisecondPrecision } from "../../tasks/dates";
import type { Task, TaskAttachment } from "../../tasks/taskTypes";
import { asObject, dayKeyOf, type JsonRecord } from "../cloudHelpers";

export const TASK_VERSION_COLUMNS = "id,user_id,updated_at,created_at,deleted_at";
export const TASK_PAGE_SIZE = 500;
export const TASK_FETCH_BATCH = 50;

export const PAGINATION_STALLED = "Task version pagination did not advance";
export const CONTENT_CHANGED = "Task content changed during download; retry synchronization";

const TIMESTAMP =
  /^(\d{4}-\d{2}-\d{2})[T ](\d{2}:\d{2}:\d{2})(?:\.(\d+))?\s*(Z|[+-]\d{2}(?::?\d{2})?)?$/i;

/** One instant as whole seconds, a dot and the fraction digits, whatever zone it was written in. */
export function canonicalTimestamp(value: unknown): string | null {
  if (value === null || value === undefined) return null;
  if (typeof value !== "string") return String(value);
  const match = TIMESTAMP.exec(value.trim());
  if (!match) return value;
  const [, date, time, fraction = "", zone = "Z"] = match;
  let offsetMinutes = 0;
  if (zone.toUpperCase() !== "Z") {
    const digits = zone.slice(1).replace(":", "");
    offsetMinutes = Number(digits.slice(0, 2)) * 60 + Number(digits.slice(2) || "0");
    if (zone.startsWith("-")) offsetMinutes = -offsetMinutes;
  }
  const ms = Date.parse(`${date}T${time}Z`);
  if (!Number.isFinite(ms)) return value;
  const seconds = ms / 1000 - offsetMinutes * 60;
  return `${seconds}.${fraction.replace(/0+$/, "")}`;
}

/** The version of a row: its three times, canonical. */
export function rowVersionKey(row: JsonRecord): string {
  return JSON.stringify([
    canonicalTimestamp(row.updated_at),
    canonicalTimestamp(row.created_at),
    canonicalTimestamp(row.deleted_at ?? null),
  ]);
}

export function isDeletedRow(row: JsonRecord): boolean {
  return row.deleted_at !== null && row.deleted_at !== undefined;
}

const roundedOr = (value: unknown, fallback: unknown) =>
  typeof value === "number" && Number.isFinite(value) ? Math.round(value) : fallback;

/** The row a task is uploaded as. */
export function taskRowForUpload(task: Task, userId: string): TasksRow {
  const row = taskToRow(task, userId, task.updatedAt ?? task.createdAt);
  row.priority = roundedOr(row.priority, row.priority);
  row.estimated_minutes = roundedOr(row.estimated_minutes, row.estimated_minutes);
  row.progress = roundedOr(row.progress, row.progress);
  row.notification_lead_minutes = roundedOr(
    row.notification_lead_minutes,
    row.notification_lead_minutes,
  );
  row.habit_metric = typeof task.habitMetric === "string" ? task.habitMetric : null;
  row.habit_duration_days =
    typeof task.habitDurationDays === "number" ? task.habitDurationDays : null;
  // The column holds an object; a task without structure sends an empty one.
  row.structure ??= {};
  return row;
}

/** The task of a row, with the defaults of every member the row leaves empty. */
export function taskFromRow(row: JsonRecord): Task {
  const task: Record<string, unknown> = { ...rowToTask(row) };
  if (typeof row.habit_metric === "string") task.habitMetric = row.habit_metric;
  if (typeof row.habit_duration_days === "number") task.habitDurationDays = row.habit_duration_days;
  for (const bound of ["start", "end"] as const) {
    const day = row[`recurrence_${bound}_day`];
    const instant = row[`recurrence_${bound}_date`];
    const key =
      (typeof day === "string" && dayKeyOf(day)) ||
      (typeof instant === "string" && dayKeyOf(instant)) ||
      undefined;
    const member = bound === "start" ? "recurrenceStartDate" : "recurrenceEndDate";
    if (key) task[member] = key;
    else delete task[member];
  }
  task.completedDates ??= [];
  task.estimatedMinutes ??= 30;
  task.priority ??= 50;
  task.title ??= "";
  task.note ??= "";
  task.category ??= "";
  task.isCompleted = Boolean(row.is_completed);
  task.taskType ??= "schedule";
  return task as Task;
}

export type GetRows = (path: string) => Promise<unknown>;

export interface DownloadedRows {
  rows: JsonRecord[];
  versions: JsonRecord[];
}

function rowList(reply: unknown): JsonRecord[] {
  if (!Array.isArray(reply)) throw new Error("Task rows are not a list");
  return reply.map(asObject);
}

/** `in.(…)` of ids, each quoted with its backslashes and quotes escaped, URL-encoded. */
export function idListFilter(ids: readonly string[]): string {
  const quoted = ids.map((id) => `"${id.replace(/[\\"]/g, (c) => `\\${c}`)}"`);
  return `in.${encodeURIComponent(`(${quoted.join(",")})`)}`;
}

/** The rows of the user's tasks: every row, or only those whose version changed. */
export async function downloadTaskRows(
  userId: string,
  known: ReadonlyMap<string, string> | null,
  localIds: ReadonlySet<string>,
  tombstoneIds: ReadonlySet<string>,
  get: GetRows,
): Promise<DownloadedRows> {
  const base = `/rest/v1/tasks?user_id=eq.${userId}`;
  if (!known) {
    const rows: JsonRecord[] = [];
    for (let offset = 0; ; offset += TASK_PAGE_SIZE) {
      const page = rowList(
        await get(`${base}&select=*&order=id.asc&offset=${offset}&limit=${TASK_PAGE_SIZE}`),
      );
      rows.push(...page);
      if (page.length < TASK_PAGE_SIZE) break;
    }
    return { rows, versions: rows };
  }

  const listing: JsonRecord[] = [];
  let cursor: string | undefined;
  for (;;) {
    const after = cursor === undefined ? "" : `&id=gt.${encodeURIComponent(cursor)}`;
    const page = rowList(
      await get(
        `${base}&select=${TASK_VERSION_COLUMNS}&order=id.asc&limit=${TASK_PAGE_SIZE}${after}`,
      ),
    );
    listing.push(...page);
    if (page.length < TASK_PAGE_SIZE) break;
    const last = String(page[page.length - 1].id);
    if (last === cursor) throw new Error(PAGINATION_STALLED);
    cursor = last;
  }

  const changed = listing
    .filter((row) => typeof row.id === "string")
    .filter((row) => {
      const id = row.id as string;
      if (known.get(id) !== rowVersionKey(row)) return true;
      return !isDeletedRow(row) && !localIds.has(id) && !tombstoneIds.has(id);
    })
    .map((row) => row.id as string);

  const fetched = new Map<string, JsonRecord>();
  for (let start = 0; start < changed.length; start += TASK_FETCH_BATCH) {
    const batch = changed.slice(start, start + TASK_FETCH_BATCH);
    const page = rowList(await get(`${base}&select=*&id=${idListFilter(batch)}`));
    for (const row of page) if (typeof row.id === "string") fetched.set(row.id, row);
    if (batch.some((id) => !fetched.has(id))) throw new Error(CONTENT_CHANGED);
  }
  const rows = [...fetched.values()];
  for (const row of listing) {
    if (isDeletedRow(row) && !fetched.has(row.id as string)) rows.push({ ...row });
  }
  const versions = listing.map((row) => fetched.get(row.id as string) ?? row);
  return { rows, versions };
}

/** The task members that have a column of their own; every other member lives only here. */
const COLUMN_MEMBERS = new Set([
  "id",
  "title",
  "note",
  "deadline",
  "estimatedMinutes",
  "priority",
  "category",
  "isCompleted",
  "taskType",
  "completedDates",
  "recurringDays",
  "template",
  "taskCategory",
  "recurrenceFrequency",
  "recurrenceState",
  "recurrenceRule",
  "recurrenceStartDate",
  "recurrenceEndDate",
  "notificationLeadMinutes",
  "notificationNotifyAtEnd",
  "monthlyDay",
  "yearlyMonth",
  "yearlyDay",
  "startTime",
  "endTime",
  "reminderAt",
  "location",
  "shoppingItems",
  "progress",
  "scheduledStart",
  "scheduledEnd",
  "archivedAt",
  "createdAt",
  "updatedAt",
  "attachments",
  "calendarAllDay",
  "structure",
  "habitMetric",
  "habitDurationDays",
  "weChatCloudReminderAt",
]);

// The local task overlaid by the row's version; a member the row cleared stays cleared.
function withLocalOnlyMembers(remote: Task, local: Task): Task {
  const result: Record<string, unknown> = { ...remote };
  for (const [member, value] of Object.entries(local)) {
    if (!COLUMN_MEMBERS.has(member) && !Object.hasOwn(result, member)) result[member] = value;
  }
  return result as Task;
}

/** Whether a local attachment the row lacks is kept (added here and not uploaded yet). */
export type KeepAttachment = (taskId: string, attachment: TaskAttachment) => boolean;

/** The local tasks and tombstones with the downloaded rows folded in. */
export function mergeTaskRows(
  local: readonly Task[],
  tombstones: Readonly<Record<string, string>>,
  rows: readonly JsonRecord[],
  baseline: readonly Task[],
  keepAttachment?: KeepAttachment,
  now: () => number = Date.now,
): { tasks: Task[]; deleted: Record<string, string> } {
  const deleted = { ...tombstones };
  for (const row of rows) {
    if (typeof row.id !== "string" || !isDeletedRow(row)) continue;
    const time = toMillisecondPrecision(String(row.deleted_at));
    const known = deleted[row.id];
    if (known === undefined || instantOrZero(time) > instantOrZero(known)) deleted[row.id] = time;
  }
  const tasks = mergeRemoteTasks(rows, local, baseline, Object.keys(deleted), {
    fromRow: taskFromRow,
    adoptRemote: (remote, localTask, row) => {
      let result = remote;
      if (
        localTask &&
        keepAttachment &&
        Object.hasOwn(row, "attachments") &&
        (localTask.attachments?.length ?? 0) > 0
      ) {
        const present = new Set((remote.attachments ?? []).map((item) => item.id));
        const kept = localTask.attachments!.filter(
          (item) => !present.has(item.id) && keepAttachment(localTask.id, item),
        );
        if (kept.length > 0) {
          const stamp = Math.max(
            now(),
            instantOrZero(row.updated_at) + 1,
            instantOrZero(remote.updatedAt),
          );
          result = {
            ...remote,
            attachments: [...(remote.attachments ?? []), ...kept],
            updatedAt: new Date(stamp).toISOString(),
          };
        }
      }
      return localTask ? withLocalOnlyMembers(result, localTask) : result;
    },
  });
  return { tasks, deleted };
}
