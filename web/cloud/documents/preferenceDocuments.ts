// The settings as preference documents, and preference documents written back into the
// settings (a signed-in account adopts its own settings this way).
import type { AssistantPermissions, Workspace } from "../../tasks/workspaceTypes";
import { isPlainObject } from "./documentEquality";
import { LONG_TERM_MEMORY_KEY, validateLongTermMemory } from "./longTermMemory";

export const LEGACY_PREFERENCE_KEYS = [
  "themeMode",
  "interfaceLocale",
  "notificationsEnabled",
  "dorvoAssistant",
] as const;

export const VALIDATED_PREFERENCE_KEYS: ReadonlySet<string> = new Set([
  ...LEGACY_PREFERENCE_KEYS,
  LONG_TERM_MEMORY_KEY,
  "dorvoModel",
  "periodLog",
  "periodSettings",
]);

export const PASS_THROUGH_PREFERENCE_KEYS = [
  "anniversaries",
  "workCountdown",
  "expenseSettings",
  "recurringExpenses",
  "lifeClock",
  "appViewPrefs",
  "friendRemarks",
  "dorvoOutfit",
  "reminderPrefs",
  "wishlist",
] as const;

const THEMES = new Set(["light", "dark", "system"]);

const DEFAULT_PERMISSIONS: AssistantPermissions = {
  add: false,
  edit: false,
  complete: false,
  delete: false,
  confirm: true,
};

const fail = (message: string): never => {
  throw new Error(message);
};

/** The settings documents of the workspace, in their fixed order. */
export function settingsPreferenceDocuments(workspace: Workspace): Record<string, unknown> {
  const { settings } = workspace;
  const permissions = settings.assistantPermissions;
  const documents: Record<string, unknown> = {
    themeMode: settings.theme,
    interfaceLocale: settings.locale,
    notificationsEnabled: settings.notifications,
    dorvoAssistant: {
      mode: permissions.confirm ? "confirm" : "auto",
      permissions: {
        create: permissions.add,
        update: permissions.edit,
        complete: permissions.complete,
        delete: permissions.delete,
      },
    },
  };
  const preferences = workspace.accounts[workspace.owner]?.cloudPreferences;
  const memory = isPlainObject(preferences) ? preferences[LONG_TERM_MEMORY_KEY] : undefined;
  if (validateLongTermMemory(memory)) documents[LONG_TERM_MEMORY_KEY] = memory;
  if (settings.dorvoModel === "flash" || settings.dorvoModel === "pro")
    documents.dorvoModel = settings.dorvoModel;
  return documents;
}

function permissionsOf(value: unknown): AssistantPermissions {
  if (value === null) return { ...DEFAULT_PERMISSIONS };
  const permissions = isPlainObject(value) ? value.permissions : undefined;
  if (
    !isPlainObject(value) ||
    (value.mode !== "auto" && value.mode !== "confirm") ||
    !isPlainObject(permissions) ||
    !["create", "update", "complete", "delete"].every(
      (name) => typeof permissions[name] === "boolean",
    )
  ) {
    return fail("Invalid assistant settings");
  }
  return {
    add: permissions.create as boolean,
    edit: permissions.update as boolean,
    complete: permissions.complete as boolean,
    delete: permissions.delete as boolean,
    confirm: value.mode === "confirm",
  };
}

/** The workspace with one settings document applied (null: the setting's default). */
export function applyPreferenceToSettings(
  workspace: Workspace,
  key: string,
  value: unknown,
): Workspace {
  const settings = { ...workspace.settings };
  switch (key) {
    case "themeMode":
      if (value !== null && !THEMES.has(value as string)) fail("Invalid theme");
      settings.theme = (value ?? "system") as typeof settings.theme;
      break;
    case "interfaceLocale":
      if (value !== null && !(typeof value === "string" && value.length <= 64))
        fail("Invalid locale");
      settings.locale = (value ?? "zh-TW") as string;
      break;
    case "notificationsEnabled":
      if (value !== null && typeof value !== "boolean") fail("Invalid notification preference");
      settings.notifications = value === true;
      break;
    case "dorvoAssistant":
      settings.assistantPermissions = permissionsOf(value);
      break;
    case LONG_TERM_MEMORY_KEY:
      if (value !== null && !validateLongTermMemory(value)) fail("Invalid long-term memory");
      return workspace;
    case "dorvoModel":
      if (value !== null && value !== "flash" && value !== "pro") fail("Invalid model tier");
      if (value === null) delete settings.dorvoModel;
      else settings.dorvoModel = value as "flash" | "pro";
      break;
    default:
      return workspace;
  }
  return { ...workspace, settings };
}

const ADOPTED_KEYS = [...LEGACY_PREFERENCE_KEYS, "dorvoModel"];

/**
 * The owner account's stored settings documents applied to the settings; one that no longer
 * reads is left out rather than failing the sign-in.
 */
export function applyCloudPreferences(workspace: Workspace, owner: string): Workspace {
  const account = workspace.accounts[owner];
  if (!account) return workspace;
  const preferences = isPlainObject(account.cloudPreferences) ? account.cloudPreferences : {};
  let next = workspace;
  for (const key of ADOPTED_KEYS) {
    if (!Object.hasOwn(preferences, key)) continue;
    try {
      next = applyPreferenceToSettings(next, key, preferences[key]);
    } catch {
      // A damaged mirror entry keeps the current setting.
    }
  }
  return next;
}
