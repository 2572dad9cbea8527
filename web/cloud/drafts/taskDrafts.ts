// The unfinished new task of each editor slot, kept in the account (`taskDrafts`) so that it
// survives closing the window, and the bookkeeping that pairs slots with the phone's forms.
import type { TaskDraft } from "../../tasks/editor/taskDraft";
import type { Task } from "../../tasks/taskTypes";
import type { Account } from "../../tasks/workspaceTypes";

export type { TaskDraft };

export const DRAFT_SLOTS = ["add", "goal", "calendar"] as const;
export type DraftSlot = (typeof DRAFT_SLOTS)[number];

export interface DraftSyncCache {
  phone: Record<string, unknown>;
  desktop: Record<string, unknown>;
  deletedPhone: Record<string, true>;
}

const MAX_CANDIDATES = 100;
const MAX_TITLE = 100_000;

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/** The key of a phone form: the JSON of its screen name followed by six empty texts. */
function phoneFormKey(screen: string): string {
  return JSON.stringify([screen, "", "", "", "", "", ""]);
}

/** The phone forms the `add` and `goal` slots pair with. */
export const PHONE_DRAFT_KEYS: Readonly<Record<"add" | "goal", string>> = Object.freeze({
  add: phoneFormKey("home"),
  goal: phoneFormKey("goals"),
});

export function pairedPhoneKey(slot: DraftSlot): string | null {
  return slot === "calendar" ? null : PHONE_DRAFT_KEYS[slot];
}

export function desktopDraftKey(slot: DraftSlot): string {
  return `task-draft:${slot}`;
}

/** A draft structure: absent, or an object with a goal target and checklist items. */
export function isValidDraftStructure(structure: unknown): boolean {
  if (structure === undefined) return true;
  if (!isObject(structure)) return false;
  const { goal, items } = structure;
  if (goal !== undefined && !(isObject(goal) && typeof goal.target === "string")) return false;
  if (items === undefined) return true;
  return (
    Array.isArray(items) &&
    items.every(
      (item) =>
        isObject(item) &&
        typeof item.id === "string" &&
        typeof item.title === "string" &&
        typeof item.isCompleted === "boolean" &&
        (item.source === "input" || item.source === "suggestion"),
    )
  );
}

export function isValidDraftTask(value: unknown): value is Task {
  return (
    isObject(value) &&
    typeof value.id === "string" &&
    value.id !== "" &&
    typeof value.title === "string" &&
    value.title.length <= MAX_TITLE &&
    typeof value.note === "string" &&
    typeof value.category === "string" &&
    typeof value.createdAt === "string" &&
    Number.isFinite(Date.parse(value.createdAt)) &&
    Array.isArray(value.completedDates) &&
    typeof value.isCompleted === "boolean" &&
    (value.taskType === "once" || value.taskType === "schedule" || value.taskType === "reminder") &&
    isValidDraftStructure(value.structure)
  );
}

/** The draft stored in a slot as a fresh copy, or null when there is none or it is damaged. */
export function readStoredDraft(stored: unknown): TaskDraft | null {
  if (!isObject(stored) || !isValidDraftTask(stored.task)) return null;
  const draft: TaskDraft = { task: structuredClone(stored.task) };
  const candidates = (Array.isArray(stored.candidates) ? stored.candidates : [])
    .filter(isValidDraftTask)
    .slice(0, MAX_CANDIDATES);
  if (candidates.length) {
    draft.candidates = structuredClone(candidates);
    const kept = new Set(candidates.map((candidate) => candidate.id));
    draft.pickedIds = (Array.isArray(stored.pickedIds) ? stored.pickedIds : []).filter(
      (id): id is string => typeof id === "string" && kept.has(id),
    );
    if (typeof stored.sourceText === "string") draft.sourceText = stored.sourceText;
  }
  return draft;
}

export function readTaskDraft(account: Account, slot: DraftSlot): TaskDraft | null {
  const drafts = isObject(account.taskDrafts) ? account.taskDrafts : {};
  return readStoredDraft(drafts[slot]);
}

export function readDraftSyncCache(account: Account): DraftSyncCache {
  const stored = account.taskDraftSync;
  if (stored === undefined) return { phone: {}, desktop: {}, deletedPhone: {} };
  const part = (value: unknown) => {
    if (value === undefined) return {};
    if (!isObject(value)) throw new Error("Invalid draft sync cache");
    return { ...value };
  };
  if (!isObject(stored)) throw new Error("Invalid draft sync cache");
  return {
    phone: part(stored.phone),
    desktop: part(stored.desktop),
    deletedPhone: part(stored.deletedPhone) as Record<string, true>,
  };
}

/** Records a local change of a slot in the sync cache. */
export function noteDraftChange(
  account: Account,
  slot: DraftSlot,
  draft: TaskDraft | null,
): Account {
  const cache = readDraftSyncCache(account);
  const phoneKey = pairedPhoneKey(slot);
  if (draft) {
    if (phoneKey) delete cache.deletedPhone[phoneKey];
  } else {
    delete cache.desktop[desktopDraftKey(slot)];
    if (phoneKey) {
      delete cache.phone[phoneKey];
      cache.deletedPhone[phoneKey] = true;
    }
  }
  return { ...account, taskDraftSync: cache };
}

/** The account with a slot's draft replaced, or cleared with null; unchanged when equal. */
export function setTaskDraft(account: Account, slot: DraftSlot, draft: TaskDraft | null): Account {
  const drafts = isObject(account.taskDrafts) ? account.taskDrafts : {};
  if (JSON.stringify(drafts[slot] ?? null) === JSON.stringify(draft ?? null)) return account;
  const next = { ...drafts };
  if (draft) next[slot] = structuredClone(draft);
  else delete next[slot];
  return noteDraftChange({ ...account, taskDrafts: next }, slot, draft);
}

/** The slot of the editor opened from a page. */
export function draftSlotOfPage(page: string): DraftSlot {
  if (page === "goals") return "goal";
  if (page === "calendar") return "calendar";
  return "add";
}

/** The id of the task made from a phone form: FNV-1a of its key, in hexadecimal. */
export function phoneDraftTaskId(key: string): string {
  let hash = 2166136261;
  for (let index = 0; index < key.length; index += 1) {
    const code = key.charCodeAt(index);
    hash = Math.imul(hash ^ code, 16777619) >>> 0;
    if (code >= 0xd800 && code <= 0xdbff) index += 1;
  }
  return `phone-draft-${hash.toString(16)}`;
}
