// The assistant's tool actions: each adds one entry to another record family of the account,
// or, when its fields do not suffice, names the page where the user can add it by hand.
import type { ToolActionType } from "../assistant/toolActions";
import { normalizeAnniversaries } from "../calendar/anniversaries";
import { DEFAULT_USD_RATES, currencyCode, parseAmountMinor } from "../money/currency";
import {
  normalizeExpenseLedger,
  normalizeMoneyCategory,
  upsertLedgerEntry,
  type MoneyDirection,
} from "../money/ledger";
import { dayKey, isDayKey } from "../tasks/dates";
import { saveTask } from "../tasks/edits/saveTask";
import { createTask } from "../tasks/taskRecord";
import type { Account } from "../tasks/workspaceTypes";
import { normalizeDiaryJournal, setDiaryEntry } from "../trackers/diary/diaryJournal";
import { addCheckIn } from "../trackers/habits/habits";
import { WISH_CATEGORIES, normalizeWishlist } from "../trackers/wishes/wishlist";
import type { Page } from "./pages";

export type { ToolActionType };

/** What a tool action does: a changed account, or the page to open instead (or nothing). */
export type ToolActionResult = { account: Account } | { page: Page } | { nothing: true };

type Payload = Record<string, unknown>;

function trimmed(value: unknown): string {
  return typeof value === "string" ? value.trim() : "";
}

function preferences(account: Account): Payload {
  const stored = account.cloudPreferences;
  return typeof stored === "object" && stored !== null && !Array.isArray(stored)
    ? (stored as Payload)
    : {};
}

function withPreference(account: Account, key: string, value: unknown): Account {
  return { ...account, cloudPreferences: { ...preferences(account), [key]: value } };
}

/** The currency given in any case when it is a known code, "USD" when none is given. */
function expenseCurrency(value: unknown): string | null {
  if (value === undefined || value === null || value === "") return "USD";
  const code = currencyCode(value);
  return code !== null && Object.hasOwn(DEFAULT_USD_RATES, code) ? code : null;
}

function expenseAmount(payload: Payload, currency: string): number {
  const minor = payload.amountMinor;
  if (typeof minor === "number" && Number.isFinite(minor)) return Math.round(minor);
  return parseAmountMinor(payload.amount, currency) ?? 0;
}

function addExpense(account: Account, payload: Payload, now: Date): ToolActionResult {
  const title = trimmed(payload.title);
  const currency = expenseCurrency(payload.currency);
  if (!title || currency === null) return { page: "expenses" };
  const amountMinor = expenseAmount(payload, currency);
  if (!(amountMinor > 0)) return { page: "expenses" };
  const direction: MoneyDirection = payload.direction === "income" ? "income" : "expense";
  const stamp = now.toISOString();
  const note = typeof payload.note === "string" && payload.note.trim() ? payload.note : undefined;
  const entry = {
    id: crypto.randomUUID(),
    day: isDayKey(payload.date) ? payload.date : dayKey(now),
    direction,
    amountMinor,
    currency,
    category: normalizeMoneyCategory(payload.category, direction),
    title,
    ...(note === undefined ? {} : { note }),
    source: "manual",
    createdAt: stamp,
    updatedAt: stamp,
  };
  const ledger = upsertLedgerEntry(normalizeExpenseLedger(account.expenseLedger), entry, now);
  return { account: { ...account, expenseLedger: ledger } };
}

function addDiary(account: Account, payload: Payload, now: Date): ToolActionResult {
  const text = typeof payload.text === "string" ? payload.text : payload.content;
  if (typeof text !== "string" || !text.trim()) return { page: "moods" };
  const given = payload.dateKey ?? payload.date;
  const day = isDayKey(given) ? given : dayKey(now);
  const journal = normalizeDiaryJournal(account.diaryJournal);
  return {
    account: { ...account, diaryJournal: setDiaryEntry(journal, day, text, now.toISOString()) },
  };
}

function addWish(account: Account, payload: Payload, now: Date): ToolActionResult {
  const title = trimmed(payload.title);
  if (!title) return { page: "goals" };
  const stamp = now.toISOString();
  const note = trimmed(payload.note);
  const category = (WISH_CATEGORIES as readonly unknown[]).includes(payload.category)
    ? payload.category
    : "experience";
  const wish = {
    id: crypto.randomUUID(),
    title,
    ...(note ? { note } : {}),
    category,
    createdAt: stamp,
    updatedAt: stamp,
  };
  const list = [wish, ...normalizeWishlist(preferences(account).wishlist)];
  return { account: withPreference(account, "wishlist", list) };
}

function checkInHabit(account: Account, payload: Payload, now: Date): ToolActionResult {
  const title = trimmed(payload.title).toLowerCase();
  const index = account.tasks.findIndex(
    (task) =>
      (payload.taskId !== undefined && task.id === payload.taskId) ||
      (title !== "" && trimmed(task.title).toLowerCase() === title),
  );
  if (index < 0) return { page: "goals" };
  const stamp = now.toISOString();
  const task = account.tasks[index];
  const checked = { ...task, checkIns: addCheckIn(task.checkIns ?? [], stamp), updatedAt: stamp };
  const tasks = account.tasks.map((entry, position) => (position === index ? checked : entry));
  return { account: { ...account, tasks } };
}

function addAnniversary(account: Account, payload: Payload, now: Date): ToolActionResult {
  const title = trimmed(payload.title);
  const date = trimmed(payload.date);
  if (!title || !isDayKey(date)) return { page: "tools" };
  const stamp = now.toISOString();
  const anniversary = {
    id: crypto.randomUUID(),
    title,
    date,
    mode: "countdown",
    createdAt: stamp,
    updatedAt: stamp,
  };
  const list = [anniversary, ...normalizeAnniversaries(preferences(account).anniversaries)];
  return { account: withPreference(account, "anniversaries", list) };
}

function addMemo(account: Account, payload: Payload): ToolActionResult {
  const title = trimmed(payload.title);
  if (!title) return { nothing: true };
  const memo = createTask({
    title,
    ...(typeof payload.note === "string" ? { note: payload.note } : {}),
    structure: { memo: { enabled: true } },
  });
  return { account: saveTask(account, memo) };
}

/** The effect of one tool action on the account. Throws what the record's own edit throws. */
export function toolActionResult(
  type: ToolActionType,
  account: Account,
  payload: unknown,
  now: Date,
): ToolActionResult {
  const fields: Payload =
    typeof payload === "object" && payload !== null && !Array.isArray(payload)
      ? (payload as Payload)
      : {};
  switch (type) {
    case "add_expense":
      return addExpense(account, fields, now);
    case "add_diary":
      return addDiary(account, fields, now);
    case "add_wish":
      return addWish(account, fields, now);
    case "checkin_habit":
      return checkInHabit(account, fields, now);
    case "add_anniversary":
      return addAnniversary(account, fields, now);
    case "add_memo":
      return addMemo(account, fields);
  }
}

export const TOOL_ACTION_TYPES: readonly ToolActionType[] = [
  "add_expense",
  "add_diary",
  "add_wish",
  "checkin_habit",
  "add_anniversary",
  "add_memo",
];
