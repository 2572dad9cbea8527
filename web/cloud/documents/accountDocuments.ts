// The account documents of the current account: their keys, which of them a device can read,
// how they are derived from the workspace and how a remote one is written back into it.
import type { Chat } from "../../tasks/chatTypes";
import {
  DEFAULT_PERIOD_SETTINGS,
  normalizePeriodLog,
  normalizePeriodSettings,
} from "../../calendar/dayMath";
import { isDayKey } from "../../tasks/dates";
import { normalizeParcelLedgerKeys } from "../../tasks/parcelLedgerKeys";
import { createWorkspace } from "../../tasks/workspace";
import type { Account, Workspace } from "../../tasks/workspaceTypes";
import { normalizeWishlist } from "../../trackers/wishes/wishlist";
import { BackupStorageError } from "../backupErrors";
import {
  applyRemoteDraftDocument,
  draftDocuments,
  validateDraftDocument,
} from "../drafts/draftDocuments";
import { normalizeAssistantProfile, normalizeAssistantThread } from "./assistantDocuments";
import { chatForBackup, validateChatDocument } from "./conversationDocuments";
import { isPlainObject, jsonEqual, safeCopy } from "./documentEquality";
import { parseCloudPeriodLog, parseCloudPeriodSettings } from "./mergePeriod";
import {
  parcelHistoryKey,
  parseParcelHistoryKey,
  validateParcelHistoryDocument,
} from "./parcelHistoryDocuments";
import {
  PASS_THROUGH_PREFERENCE_KEYS,
  VALIDATED_PREFERENCE_KEYS,
  applyPreferenceToSettings,
  settingsPreferenceDocuments,
} from "./preferenceDocuments";
import { validateTodayOrder } from "./todayOrderDocument";

export const SYNCED_COLLECTIONS = [
  "preferences",
  "dorvo",
  "today-order",
  "parcel-history",
  "drafts",
  "desktop",
] as const;
export const ASSISTANT_KEYS = ["v3:persona_and_memory", "v3:thread_recent"] as const;
const MAX_RECORD_KEY = 1024;

/** The journal's and the caches' key of a document: collection, NUL, record key. */
export function documentKey(collection: string, key: string): string {
  return `${collection}\u0000${key}`;
}

export function splitDocumentKey(documentKey: string): [string, string] {
  const at = documentKey.indexOf("\u0000");
  return [documentKey.slice(0, at), documentKey.slice(at + 1)];
}

export function isValidRecordKey(key: unknown): key is string {
  return (
    typeof key === "string" &&
    key.length >= 1 &&
    key.length <= MAX_RECORD_KEY &&
    !/[\u0000-\u001f]/.test(key)
  );
}

export function isReadableRecordKey(collection: string, key: unknown): key is string {
  if (!isValidRecordKey(key)) return false;
  if (collection === "today-order") return isDayKey(key);
  if (collection === "parcel-history") {
    try {
      parseParcelHistoryKey(key);
    } catch {
      return false;
    }
  }
  return true;
}

export function isPeriodDocument(collection: string, key: string): boolean {
  return collection === "preferences" && (key === "periodLog" || key === "periodSettings");
}

const currentAccount = (workspace: Workspace): Account | undefined =>
  workspace.accounts[workspace.owner];

const preferencesOf = (account: Account): Record<string, unknown> =>
  isPlainObject(account.cloudPreferences) ? account.cloudPreferences : {};

/** The account's parcel history as documents: entries first, then retirements. */
function parcelHistoryDocuments(account: Account): Map<string, unknown> {
  const documents = new Map<string, unknown>();
  const ledger = normalizeParcelLedgerKeys(account).desktopParcelLedger;
  if (ledger === undefined) return documents;
  if (
    !isPlainObject(ledger) ||
    !isPlainObject(ledger.entries ?? {}) ||
    !isPlainObject(ledger.retired ?? {})
  )
    throw new BackupStorageError("Invalid parcel history ledger");
  for (const entry of Object.values((ledger.entries ?? {}) as Record<string, unknown>)) {
    if (isPlainObject(entry) && entry.shared === true) continue;
    const taskId = isPlainObject(entry) ? entry.taskId : undefined;
    const createdAt = isPlainObject(entry) ? entry.createdAt : undefined;
    if (typeof taskId !== "string" || typeof createdAt !== "string")
      throw new Error("Invalid parcel history document");
    const key = parcelHistoryKey({ taskId, createdAt });
    const value = validateParcelHistoryDocument(key, { kind: "entry", entry });
    if (documents.has(key) && !jsonEqual(documents.get(key), value))
      throw new BackupStorageError("Conflicting parcel history identities");
    documents.set(key, value);
  }
  for (const [taskId, at] of Object.entries((ledger.retired ?? {}) as Record<string, unknown>)) {
    const key = `retired:${taskId}`;
    documents.set(key, validateParcelHistoryDocument(key, { kind: "retired", taskId, at }));
  }
  return documents;
}

// A conversation's document is derived again only when the conversation itself was replaced.
const chatDocuments = new WeakMap<Chat, Chat>();

function backupOf(chat: Chat): Chat {
  let document = chatDocuments.get(chat);
  if (!document) {
    document = chatForBackup(chat);
    chatDocuments.set(chat, document);
  }
  return document;
}

/** Every document of the current account, keyed by `documentKey`, in the documents' order. */
export function localDocuments(workspace: Workspace): Map<string, unknown> {
  const documents = new Map<string, unknown>();
  const account = currentAccount(workspace);
  if (!account) return documents;
  const put = (collection: string, key: string, value: unknown) =>
    documents.set(documentKey(collection, key), value);
  for (const [key, value] of Object.entries(settingsPreferenceDocuments(workspace)))
    put("preferences", key, value);
  put("preferences", "periodLog", {
    records: normalizePeriodLog(account.periodLog ?? { records: [] }).records,
    sectionHidden: account.periodSectionHidden === true,
  });
  put(
    "preferences",
    "periodSettings",
    normalizePeriodSettings(account.periodSettings ?? DEFAULT_PERIOD_SETTINGS),
  );
  for (const chat of account.chats) {
    if (isPlainObject(chat) && typeof chat.id === "string") put("dorvo", chat.id, backupOf(chat));
  }
  const orders = isPlainObject(account.todayTaskOrders) ? account.todayTaskOrders : {};
  for (const [day, list] of Object.entries(orders)) {
    if (isDayKey(day)) put("today-order", day, validateTodayOrder(list));
  }
  for (const [key, value] of parcelHistoryDocuments(account)) put("parcel-history", key, value);
  for (const document of draftDocuments(account, workspace.owner))
    put(document.collection, document.key, document.value);
  const preferences = preferencesOf(account);
  for (const key of PASS_THROUGH_PREFERENCE_KEYS) {
    if (Object.hasOwn(preferences, key)) put("preferences", key, preferences[key]);
  }
  for (const key of ASSISTANT_KEYS) {
    const stored = preferences[`assistant:${key}`];
    if (stored !== undefined) put("assistant", key, stored);
  }
  return documents;
}

function withAccount(workspace: Workspace, account: Account): Workspace {
  return { ...workspace, accounts: { ...workspace.accounts, [workspace.owner]: account } };
}

function withPreference(account: Account, key: string, value: unknown): Account {
  return { ...account, cloudPreferences: { ...preferencesOf(account), [key]: value } };
}

function applyPreference(
  workspace: Workspace,
  account: Account,
  key: string,
  value: unknown,
): Workspace {
  if (key === "periodLog") {
    const log = value === null ? { records: [], sectionHidden: false } : parseCloudPeriodLog(value);
    return withAccount(workspace, {
      ...account,
      periodLog: { records: log.records },
      periodSectionHidden: log.sectionHidden,
    });
  }
  if (key === "periodSettings") {
    const settings =
      value === null ? { ...DEFAULT_PERIOD_SETTINGS } : parseCloudPeriodSettings(value);
    return withAccount(workspace, { ...account, periodSettings: settings });
  }
  if (key === "wishlist") {
    return withAccount(
      workspace,
      withPreference(account, key, value === null ? null : normalizeWishlist(value)),
    );
  }
  const next = applyPreferenceToSettings(workspace, key, value);
  return withAccount(next, {
    ...withPreference(account, key, value),
    assistantPermissions: next.settings.assistantPermissions,
  });
}

function applyParcelHistory(account: Account, key: string, value: unknown): Account {
  const identity = parseParcelHistoryKey(key);
  const document = validateParcelHistoryDocument(key, value);
  const stored = account.desktopParcelLedger;
  const ledger = isPlainObject(stored) ? { ...stored } : {};
  if (identity.kind === "retired") {
    const retired = isPlainObject(ledger.retired) ? { ...ledger.retired } : {};
    if (document?.kind === "retired") retired[identity.taskId] = document.at;
    else delete retired[identity.taskId];
    return { ...account, desktopParcelLedger: { ...ledger, retired } };
  }
  const entries: Record<string, unknown> = {};
  for (const [entryKey, entry] of Object.entries(
    isPlainObject(ledger.entries) ? ledger.entries : {},
  )) {
    const same =
      isPlainObject(entry) &&
      entry.shared !== true &&
      typeof entry.taskId === "string" &&
      typeof entry.createdAt === "string" &&
      parcelHistoryKey({ taskId: entry.taskId, createdAt: entry.createdAt }) === key;
    if (!same) entries[entryKey] = entry;
  }
  if (document?.kind === "entry") entries[key] = document.entry;
  return normalizeParcelLedgerKeys({ ...account, desktopParcelLedger: { ...ledger, entries } });
}

function applyChat(account: Account, key: string, value: unknown): Account {
  const chats = account.chats.filter((chat) => chat.id !== key);
  if (value !== null) {
    if (!validateChatDocument(key, value)) throw new Error("Invalid account conversation");
    chats.push(chatForBackup(value as Chat));
  }
  chats.sort((a, b) => (a.updatedAt < b.updatedAt ? 1 : a.updatedAt > b.updatedAt ? -1 : 0));
  return { ...account, chats };
}

function applyTodayOrder(account: Account, key: string, value: unknown): Account {
  if (!isDayKey(key)) throw new Error("invalid-today-order");
  const orders = isPlainObject(account.todayTaskOrders) ? { ...account.todayTaskOrders } : {};
  if (value === null) delete orders[key];
  else orders[key] = validateTodayOrder(value);
  return { ...account, todayTaskOrders: orders };
}

function applyAssistant(account: Account, key: string, value: unknown): Account {
  const name = `assistant:${key}`;
  if (value === null) {
    const { [name]: _removed, ...rest } = preferencesOf(account);
    return { ...account, cloudPreferences: rest };
  }
  const normal =
    key === "v3:persona_and_memory"
      ? (normalizeAssistantProfile(value) ?? fail("Invalid assistant v3 persona"))
      : (normalizeAssistantThread(value) ?? fail("Invalid assistant v3 thread"));
  return withPreference(account, name, normal);
}

const fail = (message: string): never => {
  throw new Error(message);
};

/** The workspace with one remote document (null: a tombstone) written into the current account. */
export function applyRemoteDocument(
  workspace: Workspace,
  collection: string,
  key: string,
  value: unknown,
): Workspace {
  const account = currentAccount(workspace);
  if (!account) return workspace;
  const safe = safeCopy(value ?? null);
  switch (collection) {
    case "preferences":
      return applyPreference(workspace, account, key, safe);
    case "assistant":
      return withAccount(workspace, applyAssistant(account, key, safe));
    case "dorvo":
      return withAccount(workspace, applyChat(account, key, safe));
    case "today-order":
      return withAccount(workspace, applyTodayOrder(account, key, safe));
    case "parcel-history":
      return withAccount(workspace, applyParcelHistory(account, key, safe));
    case "drafts":
    case "desktop":
      return withAccount(
        workspace,
        applyRemoteDraftDocument(account, workspace.owner, collection, key, safe),
      );
    default:
      return workspace;
  }
}

let freshWorkspace: Workspace | undefined;

export function isValidDocument(collection: string, key: string, value: unknown): boolean {
  try {
    switch (collection) {
      case "dorvo":
        return validateChatDocument(key, value);
      case "today-order":
        validateTodayOrder(value);
        return true;
      case "parcel-history":
        return jsonEqual(value, validateParcelHistoryDocument(key, value));
      case "drafts":
      case "desktop":
        validateDraftDocument(collection, key, value);
        return true;
      case "assistant":
        if (key === "v3:persona_and_memory") return normalizeAssistantProfile(value) !== null;
        return key === "v3:thread_recent" && normalizeAssistantThread(value) !== null;
      case "preferences":
        if (key === "periodLog") return parseCloudPeriodLog(value) !== null;
        if (key === "periodSettings") return parseCloudPeriodSettings(value) !== null;
        if (key === "wishlist") return Array.isArray(value);
        if (!VALIDATED_PREFERENCE_KEYS.has(key)) return true;
        freshWorkspace ??= createWorkspace();
        applyPreferenceToSettings(freshWorkspace, key, value);
        return true;
      default:
        return false;
    }
  } catch {
    return false;
  }
}

/** The documents of a freshly created workspace for the same owner. */
export function defaultDocuments(workspace: Workspace): Map<string, unknown> {
  const fresh = createWorkspace();
  const owner = workspace.owner;
  return localDocuments({
    ...fresh,
    owner,
    accounts: { [owner]: fresh.accounts.guest },
  });
}
