// The phone app's draft form and its conversion to and from a draft task, with the attachment
// references both carry: `desktop/<owner>/<task>/<id>` here, `$account/<task>/<id>` on the phone.
import { normalizeRecurrenceRule } from "../../calendar/recurrenceRule";
import { createTask } from "../../tasks/taskRecord";
import type { Task } from "../../tasks/taskTypes";
import { isPlainObject, jsonEqual, safeCopy } from "../documents/documentEquality";
import { isValidDraftStructure } from "./taskDrafts";

export type PhoneDraftForm = Record<string, unknown>;

const MAX_FORM_JSON = 1_000_000;
const PHONE_PREFIX = "$account/";
const FORM_TEXTS = [
  "title",
  "note",
  "location",
  "deadline",
  "startTime",
  "endTime",
  "reminderAt",
  "category",
  "shoppingItems",
] as const;
const FORM_NUMBERS = [
  "reminderLeadMinutes",
  "progress",
  "estimatedMinutes",
  "priority",
  "monthlyDay",
  "yearlyMonth",
  "yearlyDay",
] as const;
const TEMPLATES = new Set(["general", "class", "project", "shopping", "appointment", "routine"]);
const TASK_CATEGORIES = new Set([
  "one_time",
  "schedule",
  "reminder",
  "list",
  "other",
  "recurring",
  "habit",
]);
const FREQUENCIES = new Set(["daily", "weekly", "monthly", "yearly"]);
/** Texts copied between form and task as they are; an empty form text removes the member. */
const OPTIONAL_TEXTS = [
  "location",
  "deadline",
  "startTime",
  "endTime",
  "reminderAt",
  "habitMetric",
  "recurrenceStartDate",
  "recurrenceEndDate",
] as const;
const RECURRENCE_MEMBERS = [
  "recurrenceFrequency",
  "recurrenceRule",
  "recurringDays",
  "monthlyDay",
  "yearlyMonth",
  "yearlyDay",
] as const;

const fail = (message: string): never => {
  throw new Error(message);
};

/** A task or attachment id that can stand as one segment of a local path. */
export function isSafePathSegment(value: unknown): value is string {
  return (
    typeof value === "string" &&
    value !== "" &&
    value !== "." &&
    value !== ".." &&
    !/[/\\\u0000-\u001f\u007f]/.test(value)
  );
}

function isValidRelativePath(path: unknown): path is string {
  if (typeof path !== "string" || path.length > 1200 || /[\\%\u0000-\u001f\u007f]/.test(path))
    return false;
  const segments = path.split("/");
  return (
    segments.length >= 3 && segments.every((part) => part !== "" && part !== "." && part !== "..")
  );
}

export function isValidDraftAttachment(value: unknown): value is Record<string, unknown> {
  return (
    isPlainObject(value) &&
    typeof value.id === "string" &&
    /^[A-Za-z0-9_-]{1,128}$/.test(value.id) &&
    (value.kind === "photo" || value.kind === "voice") &&
    isValidRelativePath(value.relativePath) &&
    typeof value.fileName === "string" &&
    typeof value.mimeType === "string" &&
    Number.isSafeInteger(value.byteSize) &&
    (value.byteSize as number) >= 0 &&
    typeof value.createdAt === "string" &&
    Number.isFinite(Date.parse(value.createdAt))
  );
}

export function isPhoneAttachment(value: unknown): boolean {
  return isValidDraftAttachment(value) && (value.relativePath as string).startsWith(PHONE_PREFIX);
}

export function toDesktopAttachmentPaths(
  attachments: unknown,
  owner: string,
  taskId: string,
): Record<string, unknown>[] {
  const list = Array.isArray(attachments) ? attachments : [];
  if (list.length && !isSafePathSegment(taskId)) fail("Invalid draft attachment");
  return list.filter(isPlainObject).map((attachment) => ({
    ...safeCopy(attachment),
    relativePath: `desktop/${owner}/${taskId}/${String(attachment.id)}`,
  }));
}

export function toPhoneAttachmentPaths(
  attachments: unknown,
  taskId: string,
  previous: unknown,
): Record<string, unknown>[] {
  const earlier = new Map<string, string>();
  for (const item of Array.isArray(previous) ? previous : []) {
    if (isValidDraftAttachment(item)) earlier.set(item.id as string, item.relativePath as string);
  }
  return (Array.isArray(attachments) ? attachments : []).map((attachment) => {
    if (!isValidDraftAttachment(attachment)) return fail("Invalid draft attachment");
    const id = attachment.id as string;
    return {
      ...safeCopy(attachment),
      relativePath: earlier.get(id) ?? `${PHONE_PREFIX}${taskId}/${id}`,
    };
  });
}

/**
 * Converts the attachments of a draft task and of the tasks inside its recurrence state, all
 * kept under the task's own id.
 */
export function mapDraftAttachments(
  task: unknown,
  convert: (attachments: unknown, taskId: string) => Record<string, unknown>[],
): Task {
  if (!isPlainObject(task)) return fail("Invalid draft snapshot");
  if (task.attachments !== undefined && !Array.isArray(task.attachments))
    fail("Invalid draft snapshot");
  const copy = safeCopy(task) as Task;
  const id = String(task.id);
  if (copy.attachments !== undefined) copy.attachments = convert(copy.attachments, id) as never;
  const state = copy.recurrenceState as unknown;
  if (state === undefined) return copy;
  if (!isPlainObject(state) || !isPlainObject(state.exceptions) || !Array.isArray(state.revisions))
    fail("Invalid draft recurrence state");
  const inner = (holder: Record<string, unknown>) => {
    const snapshot = holder.task;
    if (isPlainObject(snapshot) && Array.isArray(snapshot.attachments))
      snapshot.attachments = convert(snapshot.attachments, id);
  };
  const { exceptions, revisions } = state as { exceptions: object; revisions: unknown[] };
  for (const exception of Object.values(exceptions)) {
    if (!isPlainObject(exception)) fail("Invalid draft exception");
    inner(exception as Record<string, unknown>);
  }
  for (const revision of revisions) {
    if (!isPlainObject(revision)) fail("Invalid draft revision");
    inner(revision as Record<string, unknown>);
  }
  return copy;
}

/** The form as a fresh copy when it passes every check of the phone's editor form. */
export function validatePhoneDraftForm(value: unknown): PhoneDraftForm {
  const invalid = () => fail("Invalid phone task draft");
  if (!isPlainObject(value)) return invalid();
  for (const member of FORM_TEXTS) if (typeof value[member] !== "string") invalid();
  for (const member of FORM_NUMBERS) if (!Number.isFinite(value[member])) invalid();
  if (typeof value.recurrenceEnabled !== "boolean") invalid();
  if (!TEMPLATES.has(value.template as string)) invalid();
  if (!TASK_CATEGORIES.has(value.taskCategory as string)) invalid();
  if (!FREQUENCIES.has(value.recurrenceFrequency as string)) invalid();
  const days = value.recurringDays;
  if (
    !Array.isArray(days) ||
    !days.every((day) => Number.isInteger(day) && (day as number) >= 0 && (day as number) <= 6)
  )
    invalid();
  if (!Array.isArray(value.attachments) || !value.attachments.every(isPhoneAttachment)) invalid();
  const rule = value.recurrenceRule;
  if (rule !== undefined && rule !== null && normalizeRecurrenceRule(rule) === null) invalid();
  for (const flag of ["reminderLeadWasSet", "notificationNotifyAtEnd", "categoryWasCaptured"]) {
    if (value[flag] !== undefined && typeof value[flag] !== "boolean") invalid();
  }
  for (const member of ["habitMetric", "recurrenceStartDate", "recurrenceEndDate"]) {
    if (value[member] !== undefined && typeof value[member] !== "string") invalid();
  }
  if (JSON.stringify(value).length > MAX_FORM_JSON) invalid();
  if (value.structure !== undefined && !isValidDraftStructure(value.structure))
    fail("Invalid phone draft structure");
  return safeCopy(value);
}

export function emptyPhoneForm(task: Task): PhoneDraftForm {
  const created = new Date(task.createdAt);
  return {
    template: "general",
    taskCategory: "one_time",
    title: "",
    note: "",
    location: "",
    deadline: "",
    startTime: "",
    endTime: "",
    reminderAt: "",
    category: "",
    shoppingItems: "",
    reminderLeadMinutes: 0,
    reminderLeadWasSet: false,
    notificationNotifyAtEnd: false,
    categoryWasCaptured: false,
    progress: 0,
    estimatedMinutes: 0,
    priority: 50,
    recurrenceEnabled: false,
    recurrenceFrequency: "weekly",
    recurringDays: [1, 2, 3, 4, 5],
    monthlyDay: created.getDate(),
    yearlyMonth: created.getMonth() + 1,
    yearlyDay: created.getDate(),
    attachments: [],
  };
}

function taskTypeOf(taskCategory: unknown): Task["taskType"] {
  return taskCategory === "reminder"
    ? "reminder"
    : taskCategory === "schedule"
      ? "schedule"
      : "once";
}

/** The draft task a form describes, built over the base task (a new task without one). */
export function taskFromPhoneForm(form: PhoneDraftForm, owner: string, base?: Task): Task {
  const task: Task = base ? safeCopy(base) : createTask();
  Object.assign(task, {
    title: form.title,
    note: form.note,
    category: form.category,
    template: form.template,
    taskCategory: form.taskCategory,
    estimatedMinutes: form.estimatedMinutes,
    priority: form.priority,
    progress: form.progress,
    taskType: taskTypeOf(form.taskCategory),
    notificationLeadMinutes: form.reminderLeadMinutes,
    notificationNotifyAtEnd: form.notificationNotifyAtEnd === true,
    shoppingItems: String(form.shoppingItems).split("\n"),
  });
  if (form.structure !== undefined) task.structure = safeCopy(form.structure) as never;
  else delete task.structure;
  for (const member of OPTIONAL_TEXTS) {
    const value = form[member];
    if (typeof value === "string" && value !== "") task[member] = value;
    else delete task[member];
  }
  delete task.scheduledStart;
  delete task.scheduledEnd;
  for (const member of RECURRENCE_MEMBERS) {
    const value = form[member];
    if (form.recurrenceEnabled === true && value !== undefined && value !== null)
      (task as Record<string, unknown>)[member] = safeCopy(value);
    else delete task[member];
  }
  task.attachments = toDesktopAttachmentPaths(form.attachments, owner, task.id) as never;
  return task;
}

/** The phone form of a draft, rewriting only the members the desktop changed. */
export function phoneFormFromDraft(
  draft: { task: Task },
  owner: string,
  previous?: PhoneDraftForm,
): PhoneDraftForm {
  const task = draft.task;
  const form: PhoneDraftForm = previous ? safeCopy(previous) : emptyPhoneForm(task);
  const derived = previous ? taskFromPhoneForm(previous, owner, task) : undefined;
  const changed = (...members: string[]) =>
    !derived || members.some((member) => !jsonEqual(task[member], derived[member]));
  const text = (value: unknown) => (typeof value === "string" ? value : "");

  for (const member of ["title", "note", "category", ...OPTIONAL_TEXTS]) {
    if (changed(member)) form[member] = text(task[member]);
  }
  if (!derived || (task.startTime ?? task.scheduledStart) !== derived.startTime)
    form.startTime = text(task.startTime ?? task.scheduledStart);
  if (!derived || (task.endTime ?? task.scheduledEnd) !== derived.endTime)
    form.endTime = text(task.endTime ?? task.scheduledEnd);
  if (changed("estimatedMinutes")) form.estimatedMinutes = task.estimatedMinutes;
  if (changed("priority")) form.priority = task.priority;
  if (changed("progress")) form.progress = task.progress ?? 0;
  if (changed("template")) form.template = task.template ?? "general";
  if (changed("taskCategory", "taskType"))
    form.taskCategory =
      task.taskCategory ?? (task.taskType === "once" ? "one_time" : task.taskType);
  if (changed("shoppingItems")) form.shoppingItems = (task.shoppingItems ?? []).join("\n");
  if (changed("structure")) {
    if (task.structure !== undefined) form.structure = safeCopy(task.structure);
    else delete form.structure;
  }
  if (changed("notificationNotifyAtEnd"))
    form.notificationNotifyAtEnd = task.notificationNotifyAtEnd === true;
  if (changed("notificationLeadMinutes")) {
    form.reminderLeadMinutes = task.notificationLeadMinutes ?? 0;
    form.reminderLeadWasSet = true;
  }
  if (changed("recurrenceFrequency", "recurrenceRule")) {
    form.recurrenceEnabled = Boolean(task.recurrenceFrequency || task.recurrenceRule);
    if (task.recurrenceFrequency) form.recurrenceFrequency = task.recurrenceFrequency;
    if (task.recurrenceRule) form.recurrenceRule = safeCopy(task.recurrenceRule);
    else delete form.recurrenceRule;
  }
  for (const member of ["recurringDays", "monthlyDay", "yearlyMonth", "yearlyDay"]) {
    if (task[member] !== undefined && changed(member)) form[member] = safeCopy(task[member]);
  }
  form.attachments = toPhoneAttachmentPaths(task.attachments, task.id, previous?.attachments);
  const envelope = {
    version: 1,
    accountId: owner,
    updatedAt: "2000-01-01T00:00:00.000Z",
    form,
  };
  if (JSON.stringify(envelope).length > MAX_FORM_JSON) fail("Task draft is too large");
  return validatePhoneDraftForm(form);
}
