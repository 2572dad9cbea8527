// Normalising one account record of a stored workspace when it is loaded.
import { CHAT_BACKUP_KEY_PREFIX } from "./chatTypes";
import { normalizePeriodLog, normalizePeriodSettings } from "../calendar/dayMath";
import { isDateTimeText, toMillisecondPrecision } from "./dates";
import { repairTask } from "./repairTask";
import { isObject, type JsonObject } from "./structure/text";
import type { Task } from "./taskTypes";

const MAX_QUARANTINED_TASKS = 500;
const MAX_QUARANTINED_CHATS = 200;
const EPOCH = "1970-01-01T00:00:00.000Z";
const UNKNOWN_CHAT = "__unknown__";

function isText(value: unknown, max: number): value is string {
  return typeof value === "string" && value.length <= max;
}

function isTimeText(value: unknown): value is string {
  return isText(value, 40) && isDateTimeText(value);
}

/** Repaired tasks, the first of each id; the stored form of the others is returned apart. */
function repairTasks(stored: unknown[], now: Date): { tasks: Task[]; rejected: unknown[] } {
  const tasks: Task[] = [];
  const rejected: unknown[] = [];
  const ids = new Set<string>();
  for (const value of stored) {
    const task = repairTask(value, now);
    if (task && !ids.has(task.id)) {
      ids.add(task.id);
      tasks.push(task);
    } else {
      rejected.push(value);
    }
  }
  return { tasks, rejected };
}

/** Tombstones keyed by task id; prototype-free, so that any stored id (even `__proto__`) is kept. */
function normalizeTombstones(value: unknown): Record<string, string> {
  const tombstones: Record<string, string> = Object.create(null);
  if (!isObject(value)) return tombstones;
  for (const [id, time] of Object.entries(value)) {
    if (id === "") continue;
    const cut = toMillisecondPrecision(time);
    tombstones[id] = isDateTimeText(cut) ? cut : EPOCH;
  }
  return tombstones;
}

function normalizeMoodEntries(value: unknown): JsonObject[] {
  if (!Array.isArray(value)) return [];
  return value
    .filter(isObject)
    .map((entry): JsonObject => ({ ...entry, createdAt: toMillisecondPrecision(entry.createdAt) }))
    .filter(
      (entry) =>
        isText(entry.id, 128) &&
        isText(entry.day, 10) &&
        isDateTimeText(entry.day) &&
        isText(entry.mood, 20) &&
        isText(entry.note, 2000) &&
        isTimeText(entry.createdAt),
    );
}

function isValidMessage(message: unknown): boolean {
  return (
    isObject(message) &&
    isText(message.id, 128) &&
    (message.role === "user" || message.role === "assistant") &&
    isText(message.content, 100_000) &&
    isTimeText(message.createdAt)
  );
}

function isKeptChat(chat: unknown): chat is JsonObject {
  return (
    isObject(chat) &&
    isText(chat.id, 128) &&
    isText(chat.title, 1000) &&
    Array.isArray(chat.messages) &&
    isTimeText(chat.updatedAt)
  );
}

/** Kept chats with their valid messages; chats that were not fully valid are also returned apart. */
function checkChats(chats: unknown[]): { kept: JsonObject[]; damaged: unknown[]; ids: string[] } {
  const kept: JsonObject[] = [];
  const damaged: unknown[] = [];
  const ids: string[] = [];
  for (const chat of chats) {
    let fullyValid = false;
    if (isKeptChat(chat)) {
      const messages = (chat.messages as unknown[]).filter(isValidMessage);
      fullyValid = messages.length === (chat.messages as unknown[]).length;
      kept.push(fullyValid ? chat : { ...chat, messages });
    }
    if (!fullyValid) {
      damaged.push(chat);
      const id =
        isObject(chat) && typeof chat.id === "string" && chat.id !== "" ? chat.id : UNKNOWN_CHAT;
      ids.push(id);
    }
  }
  return { kept, damaged, ids };
}

/** Chat ids the backup journal's baseline knows and that are not deleted locally. */
function chatIdsInBackup(journal: unknown): string[] {
  if (!isObject(journal) || !isObject(journal.baseline)) return [];
  const dirty = isObject(journal.dirty) ? journal.dirty : {};
  return Object.keys(journal.baseline)
    .filter((key) => key.startsWith(CHAT_BACKUP_KEY_PREFIX))
    .filter((key) => {
      const change = Object.hasOwn(dirty, key) ? dirty[key] : undefined;
      return !(isObject(change) && change.value === null);
    })
    .map((key) => key.slice(CHAT_BACKUP_KEY_PREFIX.length));
}

/** Existing list entries followed by new ones, the latest `max`; the member is dropped when empty. */
function appendQuarantine(
  account: JsonObject,
  member: string,
  added: unknown[],
  max: number,
): void {
  const existing = Array.isArray(account[member]) ? (account[member] as unknown[]) : [];
  const combined = [...existing, ...added].slice(-max);
  if (combined.length > 0) account[member] = combined;
  else delete account[member];
}

/** Normalises one checked account in place. */
export function normalizeAccount(account: JsonObject, now: Date): void {
  const { tasks, rejected } = repairTasks(account.tasks as unknown[], now);
  account.tasks = tasks;
  account.deleted = normalizeTombstones(account.deleted);
  account.moodEntries = normalizeMoodEntries(account.moodEntries);

  const repairKeys = Array.isArray(account.chatRepairKeys)
    ? account.chatRepairKeys.filter((key): key is string => typeof key === "string")
    : [];
  let damagedChats: unknown[] = [];
  if (Array.isArray(account.chats)) {
    const { kept, damaged, ids } = checkChats(account.chats);
    account.chats = kept;
    damagedChats = damaged;
    repairKeys.push(...ids);
  } else {
    repairKeys.push(...chatIdsInBackup(account.accountBackup));
    account.chats = [];
  }
  if (repairKeys.length > 0 || account.chatRepairKeys !== undefined) {
    account.chatRepairKeys = [...new Set(repairKeys)];
  }
  appendQuarantine(account, "quarantinedChats", damagedChats, MAX_QUARANTINED_CHATS);

  if (typeof account.calendarLunarDates !== "boolean") delete account.calendarLunarDates;
  if (account.periodLog !== undefined) account.periodLog = normalizePeriodLog(account.periodLog);
  if (account.periodSettings !== undefined) {
    account.periodSettings = normalizePeriodSettings(account.periodSettings);
  }
  if (account.periodSectionHidden !== undefined) {
    account.periodSectionHidden = account.periodSectionHidden === true;
  }
  appendQuarantine(account, "quarantinedTasks", rejected, MAX_QUARANTINED_TASKS);
}
