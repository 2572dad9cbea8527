// The drafts as account documents: the phone's forms (`drafts`) and this app's drafts
// (`desktop`, `task-draft:<slot>`), derived from the account's slots and applied back to them.
import { createTask } from "../../tasks/taskRecord";
import type { Task } from "../../tasks/taskTypes";
import type { Account } from "../../tasks/workspaceTypes";
import { isPlainObject, jsonEqual, safeCopy } from "../documents/documentEquality";
import {
  isPhoneAttachment,
  isSafePathSegment,
  mapDraftAttachments,
  phoneFormFromDraft,
  taskFromPhoneForm,
  toDesktopAttachmentPaths,
  toPhoneAttachmentPaths,
  validatePhoneDraftForm,
  type PhoneDraftForm,
} from "./phoneDraftForms";
import {
  DRAFT_SLOTS,
  PHONE_DRAFT_KEYS,
  desktopDraftKey,
  pairedPhoneKey,
  phoneDraftTaskId,
  readDraftSyncCache,
  readStoredDraft,
  readTaskDraft,
  type DraftSlot,
  type DraftSyncCache,
  type TaskDraft,
} from "./taskDrafts";

export interface DraftDocument {
  collection: "drafts" | "desktop";
  key: string;
  value: unknown;
}

const DRAFT_MEMBERS = ["task", "candidates", "pickedIds", "sourceText"];
const EPOCH = "1970-01-01T00:00:00.000Z";

const fail = (message: string): never => {
  throw new Error(message);
};

/** The slot of a `desktop` key, or null for any other key. */
export function slotOfDesktopKey(key: string): DraftSlot | null {
  const slot = key.startsWith("task-draft:") ? key.slice("task-draft:".length) : "";
  return (DRAFT_SLOTS as readonly string[]).includes(slot) ? (slot as DraftSlot) : null;
}

function slotOfPhoneKey(key: string): "add" | "goal" | null {
  if (key === PHONE_DRAFT_KEYS.add) return "add";
  if (key === PHONE_DRAFT_KEYS.goal) return "goal";
  return null;
}

export function isKnownDraftKey(collection: string, key: string): boolean {
  if (collection === "drafts") return slotOfPhoneKey(key) !== null;
  return collection === "desktop" && slotOfDesktopKey(key) !== null;
}

export function isPhoneDeletedSlot(account: Account, desktopKey: string): boolean {
  const slot = slotOfDesktopKey(desktopKey);
  const phoneKey = slot && pairedPhoneKey(slot);
  return phoneKey !== null && readDraftSyncCache(account).deletedPhone[phoneKey] === true;
}

/** The tasks of a draft: its task, then its candidates. */
function draftTasks(draft: TaskDraft): Task[] {
  return [draft.task, ...(draft.candidates ?? [])];
}

function withAttachments(draft: TaskDraft, map: (task: Task) => Task): TaskDraft {
  const result: TaskDraft = { ...draft, task: map(draft.task) };
  if (draft.candidates) result.candidates = draft.candidates.map(map);
  return result;
}

/** A desktop draft document read into a draft with desktop paths and its paired form. */
export function parseDesktopDraftDocument(
  document: unknown,
  owner: string,
): { draft: TaskDraft; form?: PhoneDraftForm } {
  if (!isPlainObject(document) || document.version !== 1 || !isPlainObject(document.draft))
    fail("Invalid desktop task draft");
  const stored = (document as { draft: Record<string, unknown> }).draft;
  const read = readStoredDraft(stored);
  if (!read) return fail("Invalid desktop task draft");
  // Task ids become folders of the attachment store: nothing that could leave it.
  if (!draftTasks(read).every((task) => isSafePathSegment(task.id)))
    fail("Invalid desktop task draft");
  if (
    stored.candidates !== undefined &&
    (!Array.isArray(stored.candidates) ||
      stored.candidates.length !== (read.candidates?.length ?? 0))
  )
    fail("Invalid desktop draft candidates");
  if (stored.pickedIds !== undefined && !jsonEqual(stored.pickedIds, read.pickedIds ?? []))
    fail("Invalid desktop draft selection");
  if (stored.sourceText !== undefined && typeof stored.sourceText !== "string")
    fail("Invalid desktop draft source");
  const draft = withAttachments(read, (task) =>
    mapDraftAttachments(task, (attachments, taskId) => {
      if (!(attachments as unknown[]).every(isPhoneAttachment))
        fail("Invalid desktop draft attachment");
      return toDesktopAttachmentPaths(attachments, owner, taskId);
    }),
  );
  const form = (document as Record<string, unknown>).form;
  return form === undefined ? { draft } : { draft, form: validatePhoneDraftForm(form) };
}

/** Throws the refusal of a draft document; null (a tombstone) always passes. */
export function validateDraftDocument(collection: string, key: string, value: unknown): void {
  if (value === null) return;
  if (collection === "drafts") validatePhoneDraftForm(value);
  else if (collection === "desktop" && slotOfDesktopKey(key))
    parseDesktopDraftDocument(value, "owner");
}

/** The account's draft documents: every cached form and desktop draft, rebuilt from the slots. */
export function draftDocuments(account: Account, owner: string): DraftDocument[] {
  const cache = readDraftSyncCache(account);
  const phone = { ...cache.phone };
  const desktop = { ...cache.desktop };
  for (const slot of DRAFT_SLOTS) {
    const phoneKey = pairedPhoneKey(slot);
    const desktopKey = desktopDraftKey(slot);
    if (phoneKey && cache.deletedPhone[phoneKey]) {
      delete desktop[desktopKey];
      continue;
    }
    const draft = readTaskDraft(account, slot);
    if (!draft) continue;
    let form: PhoneDraftForm | undefined;
    if (phoneKey) {
      const previous = phone[phoneKey];
      form = phoneFormFromDraft(draft, owner, isPlainObject(previous) ? previous : undefined);
      phone[phoneKey] = form;
    }
    const cached = isPlainObject(desktop[desktopKey]) ? desktop[desktopKey] : {};
    const cachedDraft = isPlainObject(cached.draft) ? cached.draft : {};
    const kept = Object.fromEntries(
      Object.entries(cachedDraft).filter(([member]) => !DRAFT_MEMBERS.includes(member)),
    );
    const previousTask = isPlainObject(cachedDraft.task) ? cachedDraft.task : {};
    const phoneDraft = withAttachments(draft, (task) =>
      mapDraftAttachments(task, (attachments, taskId) =>
        toPhoneAttachmentPaths(
          attachments,
          taskId,
          task === draft.task ? previousTask.attachments : undefined,
        ),
      ),
    );
    desktop[desktopKey] = {
      ...cached,
      version: 1,
      draft: { ...kept, ...phoneDraft },
      ...(form && { form }),
    };
  }
  return [
    ...Object.entries(phone).map(([key, value]) => ({ collection: "drafts" as const, key, value })),
    ...Object.entries(desktop).map(([key, value]) => ({
      collection: "desktop" as const,
      key,
      value,
    })),
  ];
}

function withSlot(account: Account, slot: DraftSlot, draft: TaskDraft | null): Account {
  const drafts = isPlainObject(account.taskDrafts) ? { ...account.taskDrafts } : {};
  if (draft) drafts[slot] = draft;
  else delete drafts[slot];
  return { ...account, taskDrafts: drafts };
}

/** Writes one remote draft document (null: a tombstone) into the account. */
export function applyRemoteDraftDocument(
  account: Account,
  owner: string,
  collection: string,
  key: string,
  value: unknown,
): Account {
  validateDraftDocument(collection, key, value);
  const cache: DraftSyncCache = readDraftSyncCache(account);
  let next = account;
  if (collection === "drafts") {
    const slot = slotOfPhoneKey(key);
    if (value === null) {
      delete cache.phone[key];
      cache.deletedPhone[key] = true;
      if (slot) next = withSlot(next, slot, null);
    } else {
      const form = validatePhoneDraftForm(value);
      cache.phone[key] = form;
      delete cache.deletedPhone[key];
      if (slot) {
        const current = readTaskDraft(next, slot);
        const base = current?.task ?? formTask(key);
        next = withSlot(next, slot, { ...current, task: taskFromPhoneForm(form, owner, base) });
      }
    }
    return { ...next, taskDraftSync: cache };
  }
  const slot = slotOfDesktopKey(key);
  if (value === null) {
    delete cache.desktop[key];
    if (slot === "calendar") next = withSlot(next, slot, null);
    else if (slot) {
      const phoneKey = pairedPhoneKey(slot)!;
      const form = cache.phone[phoneKey];
      const current = readTaskDraft(next, slot);
      next = withSlot(
        next,
        slot,
        isPlainObject(form)
          ? { task: taskFromPhoneForm(form, owner, current?.task ?? formTask(phoneKey)) }
          : null,
      );
    }
    return { ...next, taskDraftSync: cache };
  }
  cache.desktop[key] = safeCopy(value);
  if (slot) {
    const read = parseDesktopDraftDocument(value, owner);
    const phoneKey = pairedPhoneKey(slot);
    if (!phoneKey) next = withSlot(next, slot, read.draft);
    else if (!cache.deletedPhone[phoneKey]) {
      const cachedForm = cache.phone[phoneKey];
      const form = isPlainObject(cachedForm) ? cachedForm : read.form;
      next = withSlot(
        next,
        slot,
        form
          ? { ...read.draft, task: taskFromPhoneForm(form, owner, read.draft.task) }
          : read.draft,
      );
    }
  }
  return { ...next, taskDraftSync: cache };
}

/** Whether applying a document would leave the slots and the cache as they are. */
export function draftDocumentChangesNothing(
  account: Account,
  owner: string,
  collection: string,
  key: string,
  value: unknown,
): boolean {
  const applied = applyRemoteDraftDocument(account, owner, collection, key, value);
  return (
    jsonEqual(applied.taskDrafts ?? {}, account.taskDrafts ?? {}) &&
    jsonEqual(readDraftSyncCache(applied), readDraftSyncCache(account))
  );
}

/** A fresh task under the stable id of a phone form. */
function formTask(key: string): Task {
  return createTask({ id: phoneDraftTaskId(key) });
}

/**
 * The draft tasks whose attachments the attachment backup keeps: every slot's task and
 * candidates, and a task for each cached phone form that no slot's draft stands for.
 */
export function draftTasksForAttachmentBackup(account: Account, owner: string): Task[] {
  const tasks: Task[] = [];
  for (const slot of DRAFT_SLOTS) {
    const draft = readTaskDraft(account, slot);
    if (draft) tasks.push(...draftTasks(draft));
  }
  const cache = readDraftSyncCache(account);
  for (const [key, form] of Object.entries(cache.phone)) {
    const slot = slotOfPhoneKey(key);
    if ((slot && readTaskDraft(account, slot)) || !isPlainObject(form)) continue;
    const id = phoneDraftTaskId(key);
    tasks.push({
      id,
      createdAt: EPOCH,
      title: typeof form.title === "string" ? form.title : "",
      note: "",
      category: "",
      estimatedMinutes: 0,
      priority: 50,
      isCompleted: false,
      completedDates: [],
      taskType: "once",
      taskCategory: "one_time",
      attachments: toDesktopAttachmentPaths(form.attachments, owner, id) as never,
    });
  }
  return tasks;
}
