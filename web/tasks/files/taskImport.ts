// Reading a JSON document or CSV table of tasks back as new copies with new ids.
import { normalizeRecurrenceRule } from "../../calendar/recurrenceRule";
import { normalizeCategoryParents } from "../categories/olderMembers";
import { isObject } from "../structure/text";
import { createTask } from "../taskRecord";
import type { Task } from "../taskTypes";
import { validateTask } from "../validateTask";
import { parseCsv, unguardCell } from "./csvText";
import { TASK_EXPORT_FIELDS, TASK_FILE_FORMAT } from "./taskExport";

export const MAX_IMPORT_CHARACTERS = 31_457_280;
export const MAX_IMPORT_TASKS = 10_000;

export interface TaskImportResult {
  tasks: Task[];
  categoryParents?: Record<string, string>;
}

type Json = Record<string, unknown>;

const NUMBER_CELLS = new Set([
  "estimatedMinutes",
  "priority",
  "monthlyDay",
  "yearlyMonth",
  "yearlyDay",
  "habitDurationDays",
  "progress",
  "notificationLeadMinutes",
]);
const BOOLEAN_CELLS = new Set(["isCompleted", "calendarAllDay", "notificationNotifyAtEnd"]);
const LIST_CELLS = new Set(["completedDates", "recurringDays", "shoppingItems"]);

function fail(code: string): never {
  throw new Error(code);
}

/** Category parents gathered from a file; keys come from the file, so the map has no prototype. */
class CategoryParents {
  readonly entries = new Map<string, string>();

  /** Adds a map that must already be sanitised and agree with what was gathered so far. */
  merge(map: unknown): void {
    const sanitised = checkedParents(map);
    for (const [name, parent] of Object.entries(sanitised)) {
      const known = this.entries.get(name);
      if (known !== undefined && known !== parent) fail("invalid-categories");
      this.entries.set(name, parent);
    }
  }

  /** The gathered map, checked as a whole so that parents stay one level deep. */
  result(): Record<string, string> {
    const map: Record<string, string> = {};
    for (const [name, parent] of this.entries) {
      Object.defineProperty(map, name, {
        value: parent,
        enumerable: true,
        writable: true,
        configurable: true,
      });
    }
    return checkedParents(map);
  }
}

function checkedParents(map: unknown): Record<string, string> {
  if (!isObject(map)) fail("invalid-categories");
  const sanitised = normalizeCategoryParents(map);
  const entries = Object.entries(map);
  const same =
    entries.length === Object.keys(sanitised).length &&
    entries.every(([name, parent]) => Object.hasOwn(sanitised, name) && sanitised[name] === parent);
  if (!same) fail("invalid-categories");
  return sanitised;
}

function importSnapshotOf(value: unknown): Json | undefined {
  return value === undefined ? undefined : importTaskRecord(value, false);
}

function importState(value: unknown): Json {
  if (!isObject(value) || !isObject(value.exceptions) || !Array.isArray(value.revisions)) {
    fail("invalid-recurrence-state");
  }
  const exceptions: Json = {};
  for (const [day, exception] of Object.entries(value.exceptions)) {
    if (!isObject(exception)) fail("invalid-recurrence-state");
    const entry: Json = { cancelled: exception.cancelled, task: importSnapshotOf(exception.task) };
    Object.defineProperty(exceptions, day, {
      value: dropAbsent(entry),
      enumerable: true,
      writable: true,
      configurable: true,
    });
  }
  const revisions = value.revisions.map((revision) => {
    if (!isObject(revision)) fail("invalid-recurrence-state");
    return dropAbsent({
      from: revision.from,
      stopped: revision.stopped,
      task: importTaskRecord(revision.task, false),
    });
  });
  return { exceptions, revisions };
}

function dropAbsent(record: Json): Json {
  for (const member of Object.keys(record)) {
    if (record[member] === undefined) delete record[member];
  }
  return record;
}

/** The members of a file's task record that an import keeps. */
export function importTaskRecord(value: unknown, top = true): Json {
  if (!isObject(value)) fail("invalid-task");
  const record: Json = {};
  for (const member of [...TASK_EXPORT_FIELDS, "structure"]) {
    if (value[member] !== undefined) record[member] = value[member];
  }
  if (value.recurrenceRule !== undefined) {
    record.recurrenceRule =
      normalizeRecurrenceRule(value.recurrenceRule) ?? fail("invalid-recurrence");
  }
  if (value.recurrenceState !== undefined) {
    if (!top) fail("nested-recurrence");
    record.recurrenceState = importState(value.recurrenceState);
  }
  return record;
}

function parseJson(text: string): unknown {
  return JSON.parse(text);
}

function jsonTaskList(text: string, parents: CategoryParents): unknown {
  const document = parseJson(text);
  if (!isObject(document)) fail("invalid-import");
  if (
    document.format !== TASK_FILE_FORMAT ||
    document.version !== 1 ||
    document.attachmentFilesIncluded !== false
  ) {
    fail("unsupported-import");
  }
  if (document.categoryParents !== undefined) parents.merge(document.categoryParents);
  return document.tasks;
}

function csvMember(member: string, cell: string): unknown {
  const text = unguardCell(cell);
  if (NUMBER_CELLS.has(member)) return Number(text);
  if (BOOLEAN_CELLS.has(member)) {
    if (text !== "true" && text !== "false") fail("invalid-csv");
    return text === "true";
  }
  if (LIST_CELLS.has(member)) return parseJson(text);
  return text;
}

function csvRecord(header: string[], row: string[], parents: CategoryParents): Json {
  const cells = new Map<string, string>();
  header.forEach((name, index) => {
    if (!cells.has(name)) cells.set(name, row[index]);
  });
  if (cells.get("schema_version") !== "1") fail("unsupported-import");
  const record: Json = {};
  for (const member of TASK_EXPORT_FIELDS) {
    const cell = cells.get(member) ?? "";
    if (cell !== "") record[member] = csvMember(member, cell);
  }
  const structure = cells.get("structure_json") ?? "";
  if (structure !== "") record.structure = parseJson(structure);
  const recurrence = cells.get("recurrence_json") ?? "";
  if (recurrence !== "") {
    const cell = parseJson(recurrence);
    if (!isObject(cell)) fail("invalid-recurrence-state");
    if (cell.rule !== undefined) record.recurrenceRule = cell.rule;
    if (cell.categoryParent !== undefined) {
      const own = String(record.category ?? "");
      parents.merge(Object.fromEntries([[own, cell.categoryParent]]));
    }
    if (cell.categoryParents !== undefined) parents.merge(cell.categoryParents);
    const carriesParents = cell.categoryParent !== undefined || cell.categoryParents !== undefined;
    const hasContent =
      (isObject(cell.exceptions) && Object.keys(cell.exceptions).length > 0) ||
      (Array.isArray(cell.revisions) && cell.revisions.length > 0) ||
      cell.rule !== undefined;
    if (!carriesParents || hasContent) record.recurrenceState = cell;
  }
  return record;
}

function csvTaskList(text: string, parents: CategoryParents): Json[] {
  const rows = parseCsv(text.startsWith("\ufeff") ? text.slice(1) : text);
  const header = rows[0];
  if (!header || !header.includes("title") || !header.includes("schema_version")) {
    fail("invalid-csv");
  }
  return rows.slice(1).map((row) => {
    if (row.length !== header.length) fail("invalid-csv");
    return csvRecord(header, row, parents);
  });
}

/** New copies of the tasks in a file, or throws one error code; nothing of a failing file is kept. */
export function importTasks(text: string, format: "json" | "csv"): TaskImportResult {
  if (text.length > MAX_IMPORT_CHARACTERS) fail("import-too-large");
  const parents = new CategoryParents();
  const list = format === "csv" ? csvTaskList(text, parents) : jsonTaskList(text, parents);
  if (!Array.isArray(list) || list.length > MAX_IMPORT_TASKS) fail("invalid-import");
  const categoryParents = parents.result();
  const now = new Date().toISOString();
  const tasks = list.map((entry) => {
    if (!isObject(entry)) fail("invalid-task");
    const { id: _id, ...members } = importTaskRecord(entry);
    return validateTask(createTask({ ...members, id: crypto.randomUUID(), updatedAt: now }));
  });
  return Object.keys(categoryParents).length > 0 ? { tasks, categoryParents } : { tasks };
}
