// Saving tasks as a JSON document or a CSV table: the exported form of a task and the two texts.
import { normalizeRecurrenceRule } from "../../calendar/recurrenceRule";
import { normalizeCategoryParents } from "../categories/olderMembers";
import { isObject } from "../structure/text";
import type { Task } from "../taskTypes";
import { csvCell } from "./csvText";

/** The task members that travel as they are, in file order. */
export const TASK_EXPORT_FIELDS = [
  "id",
  "title",
  "note",
  "deadline",
  "estimatedMinutes",
  "priority",
  "category",
  "template",
  "taskCategory",
  "recurrenceFrequency",
  "recurrenceStartDate",
  "recurrenceEndDate",
  "monthlyDay",
  "yearlyMonth",
  "yearlyDay",
  "habitMetric",
  "isCompleted",
  "taskType",
  "completedDates",
  "recurringDays",
  "habitDurationDays",
  "startTime",
  "endTime",
  "reminderAt",
  "location",
  "shoppingItems",
  "progress",
  "scheduledStart",
  "scheduledEnd",
  "notificationLeadMinutes",
  "notificationNotifyAtEnd",
  "createdAt",
  "updatedAt",
  "calendarAllDay",
  "archivedAt",
] as const;

export const TASK_FILE_FORMAT = "vellacor.tasks";
export const CSV_HEADER = [
  "schema_version",
  "exported_at",
  ...TASK_EXPORT_FIELDS,
  "attachment_count",
  "structure_json",
  "recurrence_json",
  "attachment_files_included",
];

type Json = Record<string, unknown>;

/** A copy of `source` with only the named members that are present, in the given order. */
function pick(source: unknown, members: readonly string[]): Json {
  const result: Json = {};
  if (!isObject(source)) return result;
  for (const member of members) {
    if (source[member] !== undefined) result[member] = source[member];
  }
  return result;
}

const GOAL_MEMBERS = [
  "target",
  "targetValue",
  "unit",
  "startValue",
  "currentValue",
  "progress",
  "targetDate",
  "progressHistory",
];
const ITEM_MEMBERS = ["id", "title", "quantity", "unit", "isCompleted", "source"];
const ATTACHMENT_MEMBERS = [
  "id",
  "kind",
  "fileName",
  "mimeType",
  "byteSize",
  "createdAt",
  "durationMs",
  "snippet",
];

/** The structure members that files carry; others (payments, focus history, ...) stay home. */
export function exportTaskStructure(structure: unknown): Json {
  const source = isObject(structure) ? structure : {};
  const result: Json = {};
  const copy = (member: string, shape: (value: unknown) => unknown = (value) => value) => {
    if (source[member] !== undefined) result[member] = shape(source[member]);
  };
  copy("alarm", (alarm) => pick(alarm, ["enabled"]));
  copy("kind");
  copy("items", (items) =>
    Array.isArray(items) ? items.map((item) => pick(item, ITEM_MEMBERS)) : items,
  );
  copy("goal", (goal) => pick(goal, GOAL_MEMBERS));
  for (const member of ["waitingFor", "waitingWhat", "timeframe", "parcel", "memo", "checkIns"]) {
    copy(member);
  }
  copy("focus");
  copy("completionTimes");
  copy("periodTarget", (target) => {
    const shaped = pick(target, ["period", "count"]);
    if (isObject(target) && Array.isArray(target.completions)) {
      shaped.completions = target.completions.map((entry) => pick(entry, ["id", "completedAt"]));
    }
    return shaped;
  });
  return result;
}

function exportState(state: unknown): Json {
  const source = isObject(state) ? state : {};
  const exceptions: Json = Object.create(null);
  if (isObject(source.exceptions)) {
    for (const [day, exception] of Object.entries(source.exceptions)) {
      const entry = pick(exception, ["cancelled"]);
      if (isObject(exception) && exception.task !== undefined) {
        entry.task = exportTaskRecord(exception.task, false);
      }
      exceptions[day] = entry;
    }
  }
  const revisions = Array.isArray(source.revisions)
    ? source.revisions.map((revision) => {
        const entry = pick(revision, ["from", "stopped"]);
        if (isObject(revision)) entry.task = exportTaskRecord(revision.task, false);
        return entry;
      })
    : [];
  return { exceptions: { ...exceptions }, revisions };
}

/** The exported form of a task, or of a snapshot inside one (`top` false: no recurrence state). */
export function exportTaskRecord(task: unknown, top = true): Json {
  const source = isObject(task) ? task : {};
  const record = pick(source, TASK_EXPORT_FIELDS);
  const rule =
    source.recurrenceRule === undefined ? null : normalizeRecurrenceRule(source.recurrenceRule);
  if (rule) record.recurrenceRule = rule;
  if (source.structure !== undefined) record.structure = exportTaskStructure(source.structure);
  record.attachments = Array.isArray(source.attachments)
    ? source.attachments.map((attachment) => pick(attachment, ATTACHMENT_MEMBERS))
    : [];
  if (top && source.recurrenceState !== undefined) {
    record.recurrenceState = exportState(source.recurrenceState);
  }
  return record;
}

function cellText(value: unknown): string {
  if (value === undefined || value === null) return "";
  if (typeof value === "object") return JSON.stringify(value);
  return String(value);
}

/** The categories that a task's exception and revision snapshots use. */
function snapshotCategories(record: Json): Set<string> {
  const names = new Set<string>();
  const state = record.recurrenceState as { exceptions: Json; revisions: Json[] } | undefined;
  if (!state) return names;
  const snapshots = [
    ...Object.values(state.exceptions).map((entry) => (entry as Json).task),
    ...state.revisions.map((entry) => entry.task),
  ];
  for (const snapshot of snapshots) {
    if (isObject(snapshot) && typeof snapshot.category === "string") names.add(snapshot.category);
  }
  return names;
}

function recurrenceCell(record: Json, parents: Record<string, string>): string {
  const state = record.recurrenceState as Json | undefined;
  const cell: Json = {
    exceptions: state ? state.exceptions : {},
    revisions: state ? state.revisions : [],
  };
  if (record.recurrenceRule) cell.rule = record.recurrenceRule;
  const own = typeof record.category === "string" ? record.category : undefined;
  if (own !== undefined && Object.hasOwn(parents, own)) cell.categoryParent = parents[own];
  const others: Record<string, string> = {};
  for (const name of snapshotCategories(record)) {
    if (name !== own && Object.hasOwn(parents, name)) others[name] = parents[name];
  }
  if (Object.keys(others).length > 0) cell.categoryParents = others;
  const empty =
    !state && !record.recurrenceRule && cell.categoryParent === undefined && !cell.categoryParents;
  return empty ? "" : JSON.stringify(cell);
}

function csvLine(cells: string[]): string {
  return `${cells.map(csvCell).join(",")}\r\n`;
}

/** The JSON document or CSV table of the tasks. */
export function exportTasks(
  tasks: readonly Task[],
  format: "json" | "csv" = "json",
  now: Date = new Date(),
  categoryParents: unknown = {},
): string {
  const exportedAt = now.toISOString();
  const parents = normalizeCategoryParents(categoryParents);
  const records = tasks.map((task) => exportTaskRecord(task));
  if (format === "json") {
    const document: Json = {
      format: TASK_FILE_FORMAT,
      version: 1,
      exportedAt,
      scope: "current-account-local-tasks",
      attachmentFilesIncluded: false,
      taskCount: records.length,
      tasks: records,
    };
    if (Object.keys(parents).length > 0) document.categoryParents = parents;
    return JSON.stringify(document, null, 2);
  }
  let text = `\ufeff${csvLine(CSV_HEADER)}`;
  for (const record of records) {
    text += csvLine([
      "1",
      exportedAt,
      ...TASK_EXPORT_FIELDS.map((member) => cellText(record[member])),
      String((record.attachments as unknown[]).length),
      record.structure === undefined ? "" : JSON.stringify(record.structure),
      recurrenceCell(record, parents),
      "false",
    ]);
  }
  return text;
}
