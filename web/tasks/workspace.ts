// The workspace document: defaults, the load check with its repairs, and the focus timer rule.
import { isDateTimeText } from "./dates";
import { isObject, type JsonObject } from "./structure/text";
import { normalizeAccount } from "./accountLoad";
import type { Account, AssistantPermissions, FocusTimer, Workspace } from "./workspaceTypes";

const THEMES = new Set(["light", "dark", "system"]);
const PERMISSION_KEYS = ["add", "edit", "complete", "delete", "confirm"] as const;
const SETTING_FLAGS = ["cloudSyncEnabled", "aiConsent", "notifications", "alwaysOnTop"] as const;
const MAX_TASKS = 20_000;
const MAX_TIMER_MS = 604_800_000;

export function createAccount(): Account {
  return { tasks: [], deleted: {}, chats: [], moodEntries: [] };
}

export function createWorkspace(locale = "zh-TW"): Workspace {
  return {
    version: 2,
    owner: "guest",
    accounts: { guest: createAccount() },
    timer: null,
    settings: {
      locale,
      theme: "system",
      cloudSyncEnabled: true,
      aiConsent: false,
      notifications: false,
      alwaysOnTop: false,
      assistantPermissions: {
        add: false,
        edit: false,
        complete: false,
        delete: false,
        confirm: true,
      },
    },
  };
}

function isPlainObject(value: unknown): value is JsonObject {
  if (!isObject(value)) return false;
  const prototype = Object.getPrototypeOf(value);
  return prototype === Object.prototype || prototype === null;
}

function isPermissions(value: unknown): value is AssistantPermissions {
  return isObject(value) && PERMISSION_KEYS.every((key) => typeof value[key] === "boolean");
}

function timerTaskExists(accounts: JsonObject, timer: JsonObject): boolean {
  const owner = timer.owner;
  if (typeof owner !== "string" || !Object.hasOwn(accounts, owner)) return false;
  const account = accounts[owner];
  return (
    isObject(account) &&
    Array.isArray(account.tasks) &&
    account.tasks.some((task) => isObject(task) && task.id === timer.taskId)
  );
}

function isValidTimer(accounts: JsonObject, timer: unknown): timer is FocusTimer {
  if (!isObject(timer) || !timerTaskExists(accounts, timer)) return false;
  const { durationMs, remainingMs, endsAt, occurrenceDay } = timer;
  const finite = (value: unknown): value is number =>
    typeof value === "number" && Number.isFinite(value);
  return (
    finite(durationMs) &&
    durationMs > 0 &&
    durationMs <= MAX_TIMER_MS &&
    finite(remainingMs) &&
    remainingMs >= 0 &&
    remainingMs <= durationMs &&
    (endsAt === null || finite(endsAt)) &&
    (occurrenceDay === undefined ||
      (typeof occurrenceDay === "string" &&
        occurrenceDay.length === 10 &&
        isDateTimeText(occurrenceDay)))
  );
}

/** The document without its timer when the timer's task is gone; otherwise the same document. */
export function clearOrphanTimer(workspace: Workspace): Workspace {
  const timer = workspace.timer;
  if (timer === null || timerTaskExists(workspace.accounts, timer as unknown as JsonObject)) {
    return workspace;
  }
  return { ...workspace, timer: null };
}

function checkDocument(value: unknown): asserts value is JsonObject {
  if (!isObject(value)) throw new Error("invalid-workspace");
  const { version, owner, accounts, settings } = value;
  const shapeIsValid =
    version === 2 &&
    typeof owner === "string" &&
    isObject(accounts) &&
    Object.hasOwn(accounts, owner) &&
    isObject(settings) &&
    typeof settings.locale === "string" &&
    THEMES.has(settings.theme as string);
  if (!shapeIsValid) throw new Error("invalid-workspace");
  const settingsAreValid =
    isPlainObject(accounts) &&
    isPlainObject(settings) &&
    isPermissions(settings.assistantPermissions) &&
    SETTING_FLAGS.every((flag) => typeof settings[flag] === "boolean");
  if (!settingsAreValid) throw new Error("invalid-settings");
}

function checkAccount(account: unknown): asserts account is JsonObject {
  if (!isObject(account) || !Array.isArray(account.tasks) || account.tasks.length > MAX_TASKS) {
    throw new Error("invalid-workspace");
  }
  const settingsAreValid =
    (account.assistantPermissions === undefined || isPermissions(account.assistantPermissions)) &&
    (account.aiConsent === undefined || typeof account.aiConsent === "boolean") &&
    (account.cloudSyncEnabled === undefined || typeof account.cloudSyncEnabled === "boolean");
  if (!settingsAreValid) throw new Error("invalid-account-settings");
}

/**
 * Checks a stored document and normalises it in place: tasks are repaired, and what cannot be
 * used is kept aside in the account's quarantine lists instead of failing the document.
 * Throws "invalid-workspace", "invalid-settings" or "invalid-account-settings".
 */
export function validateWorkspace(value: unknown, now: Date = new Date()): Workspace {
  checkDocument(value);
  const accounts = value.accounts as JsonObject;
  for (const account of Object.values(accounts)) checkAccount(account);
  for (const account of Object.values(accounts)) normalizeAccount(account as JsonObject, now);
  if (!isValidTimer(accounts, value.timer)) value.timer = null;
  return value as unknown as Workspace;
}
