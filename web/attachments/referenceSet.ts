// Which originals the workspace still refers to: every account's tasks, their recurrence
// exceptions and revisions, the tasks held in drafts, the photos of diary entries and
// wishes, and the lists pinned by open views.
import type { Task, TaskAttachment } from "../tasks/taskTypes";
import type { Account, Workspace } from "../tasks/workspaceTypes";

export interface ReferenceSet {
  ids: Set<string>;
  keys: Set<string>;
}

/** The collector key of an original: the JSON text of [owner id, task id, attachment id]. */
export function collectorKey(owner: string, taskId: string, id: string): string {
  return JSON.stringify([owner, taskId, id]);
}

type AttachmentHolder = { attachments?: unknown } | null | undefined;

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function addEntries(holder: AttachmentHolder, found: ReferenceSet) {
  if (!isObject(holder) || !Array.isArray(holder.attachments)) return;
  for (const entry of holder.attachments as Partial<TaskAttachment>[]) {
    if (!isObject(entry) || typeof entry.id !== "string") continue;
    found.ids.add(entry.id);
    const parts = typeof entry.relativePath === "string" ? entry.relativePath.split("/") : [];
    if (parts.length === 4 && parts[0] === "desktop" && parts.every((part) => part !== "")) {
      found.keys.add(collectorKey(parts[1], parts[2], parts[3]));
    }
  }
}

function addTask(task: unknown, found: ReferenceSet) {
  if (!isObject(task)) return;
  addEntries(task, found);
  const state = (task as Partial<Task>).recurrenceState;
  if (!isObject(state)) return;
  if (isObject(state.exceptions)) {
    for (const exception of Object.values(state.exceptions)) {
      if (isObject(exception)) addEntries(exception.task as AttachmentHolder, found);
    }
  }
  if (Array.isArray(state.revisions)) {
    for (const revision of state.revisions) {
      if (isObject(revision)) addEntries(revision.task as AttachmentHolder, found);
    }
  }
}

// Photos of diary entries and wishes that are kept on this computer until uploaded: their
// `localUri` is the attachment path.
function addPhotos(photos: unknown, found: ReferenceSet) {
  if (!Array.isArray(photos)) return;
  for (const photo of photos) {
    if (isObject(photo) && typeof photo.localUri === "string") {
      addEntries({ attachments: [{ id: photo.id, relativePath: photo.localUri }] }, found);
    }
  }
}

function addTrackerPhotos(account: Account, found: ReferenceSet) {
  const journal = isObject(account.diaryJournal) ? account.diaryJournal : undefined;
  const entries = journal && isObject(journal.entries) ? journal.entries : journal;
  for (const entry of Object.values(entries ?? {})) {
    if (isObject(entry)) addPhotos(entry.photos, found);
  }
  const preferences = isObject(account.cloudPreferences) ? account.cloudPreferences : undefined;
  const wishes = preferences?.wishlist;
  if (Array.isArray(wishes)) {
    for (const wish of wishes) if (isObject(wish)) addPhotos(wish.photos, found);
  }
}

// The desktop draft slots ({task, candidates}) and the phone's drafts, whose records carry
// attachments of their own.
function addDrafts(account: Account, found: ReferenceSet) {
  if (isObject(account.taskDrafts)) {
    for (const draft of Object.values(account.taskDrafts)) {
      if (!isObject(draft)) continue;
      addTask(draft.task, found);
      if (Array.isArray(draft.candidates))
        for (const task of draft.candidates) addTask(task, found);
    }
  }
  const phone = isObject(account.taskDraftSync) ? account.taskDraftSync.phone : undefined;
  if (isObject(phone)) {
    for (const draft of Object.values(phone)) {
      addEntries(draft as AttachmentHolder, found);
      if (isObject(draft)) addTask(draft.task, found);
    }
  }
}

export function buildReferenceSet(
  workspace: Workspace,
  pinned: Iterable<readonly Task[]>,
): ReferenceSet {
  const found: ReferenceSet = { ids: new Set(), keys: new Set() };
  for (const account of Object.values(workspace.accounts)) {
    if (!isObject(account)) continue;
    if (Array.isArray(account.tasks)) for (const task of account.tasks) addTask(task, found);
    addDrafts(account, found);
    addTrackerPhotos(account, found);
  }
  for (const list of pinned) for (const task of list) addTask(task, found);
  return found;
}

/**
 * Whether the owner's original (task id, attachment id) is still referred to. An id that
 * appears under another path still counts, unless the owner's account holds a tombstone
 * for the task (or for the series part before "::").
 */
export function isReferenced(
  references: ReferenceSet,
  owner: string,
  account: Account | undefined,
  taskId: string,
  id: string,
): boolean {
  if (references.keys.has(collectorKey(owner, taskId, id))) return true;
  if (!references.ids.has(id)) return false;
  const deleted = isObject(account?.deleted) ? account.deleted : {};
  const series = taskId.split("::", 1)[0];
  return !Object.hasOwn(deleted, taskId) && !Object.hasOwn(deleted, series);
}
