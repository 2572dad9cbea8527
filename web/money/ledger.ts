// The money ledger: expense and income entries in minor units, tombstones and pending marks
// for the backend, and the account's currency settings. Every operation is pure and gives
// back the same ledger object when nothing changed.
import { readDayKey } from "../calendar/dayMath";
import {
  CURRENCY_MODES,
  currencyCode,
  isValidMinor,
  normalizeExchangeRates,
  type CurrencyMode,
  type ExchangeRates,
} from "./currency";

export const EXPENSE_CATEGORIES = [
  "food",
  "transport",
  "shopping",
  "daily",
  "fun",
  "housing",
  "health",
  "learning",
  "social",
  "other",
] as const;
export const INCOME_CATEGORIES = [
  "salary",
  "bonus",
  "gift",
  "refund",
  "sideJob",
  "otherIncome",
] as const;
export const MONEY_SOURCES = [
  "manual",
  "voice",
  "photo",
  "dorvo",
  "task",
  "salary",
  "payment",
] as const;

export type MoneyDirection = "expense" | "income";
export type MoneySource = (typeof MONEY_SOURCES)[number];

export interface ExpenseEntry {
  id: string;
  day: string;
  direction: MoneyDirection;
  amountMinor: number;
  currency: string;
  category: string;
  title: string;
  source: MoneySource;
  createdAt: string;
  updatedAt: string;
  minute?: number;
  note?: string;
  taskId?: string;
}

export interface MonthlyBudget {
  amountMinor: number;
  currency: string;
}

export interface LedgerCloudCursor {
  userId: string;
  syncedAt: string;
}

export interface ExpenseLedger {
  entries: Record<string, ExpenseEntry>;
  cleared: Record<string, string>;
  pending: Record<string, true>;
  cloud: LedgerCloudCursor | null;
  defaultCurrency?: string;
  monthlyBudget?: MonthlyBudget;
  currencyMode?: Exclude<CurrencyMode, "separate">;
  exchangeRates?: ExchangeRates;
}

export const EMPTY_EXPENSE_LEDGER: ExpenseLedger = Object.freeze({
  entries: Object.freeze({}) as Record<string, ExpenseEntry>,
  cleared: Object.freeze({}) as Record<string, string>,
  pending: Object.freeze({}) as Record<string, true>,
  cloud: null,
});

const UUID_PATTERN = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/;

export function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** Lower-cases an id and gives it when it has the UUID form. */
export function ledgerId(value: unknown): string | null {
  if (typeof value !== "string") return null;
  const id = value.toLowerCase();
  return UUID_PATTERN.test(id) ? id : null;
}

/** Milliseconds of a date text or number, or null when it does not parse. */
export function timeMs(value: unknown): number | null {
  if (typeof value !== "string" && typeof value !== "number") return null;
  if (typeof value === "string" && value.trim() === "") return null;
  const ms = new Date(value).getTime();
  return Number.isFinite(ms) ? ms : null;
}

export function isoTime(value: unknown): string | null {
  const ms = timeMs(value);
  return ms === null ? null : new Date(ms).toISOString();
}

export function categoriesFor(direction: unknown): readonly string[] {
  return direction === "income" ? INCOME_CATEGORIES : EXPENSE_CATEGORIES;
}

export function normalizeMoneyCategory(category: unknown, direction: unknown): string {
  const list = categoriesFor(direction);
  if (typeof category === "string" && list.includes(category)) return category;
  return direction === "income" ? "otherIncome" : "other";
}

function foldTitle(value: unknown): string {
  return typeof value === "string" ? value.replace(/\s+/g, " ").trim().slice(0, 80) : "";
}

function optionalText(value: unknown, limit: number): string | undefined {
  if (typeof value !== "string") return undefined;
  const text = value.trim().slice(0, limit);
  return text ? text : undefined;
}

export function normalizeLedgerEntry(value: unknown): ExpenseEntry | null {
  if (!isRecord(value)) return null;
  const id = ledgerId(value.id);
  const day = typeof value.day === "string" && readDayKey(value.day) ? value.day : null;
  const direction =
    value.direction === "expense" || value.direction === "income" ? value.direction : null;
  const currency = currencyCode(value.currency);
  const title = foldTitle(value.title);
  const updatedAt = isoTime(value.updatedAt);
  if (!id || !day || !direction || !currency || !title || !updatedAt) return null;
  if (!isValidMinor(value.amountMinor, currency)) return null;
  const entry: ExpenseEntry = {
    id,
    day,
    direction,
    amountMinor: value.amountMinor,
    currency,
    category: normalizeMoneyCategory(value.category, direction),
    title,
    source: (MONEY_SOURCES as readonly unknown[]).includes(value.source)
      ? (value.source as MoneySource)
      : "manual",
    createdAt: isoTime(value.createdAt) ?? updatedAt,
    updatedAt,
  };
  const minute = value.minute;
  if (typeof minute === "number" && Number.isInteger(minute) && minute >= 0 && minute <= 1439)
    entry.minute = minute;
  const note = optionalText(value.note, 500);
  if (note) entry.note = note;
  const taskId = optionalText(value.taskId, 200);
  if (taskId) entry.taskId = taskId;
  return entry;
}

/** Whether two entries hold the same content, times aside. */
export function sameEntryContent(a: ExpenseEntry, b: ExpenseEntry): boolean {
  return (
    a.day === b.day &&
    a.minute === b.minute &&
    a.direction === b.direction &&
    a.amountMinor === b.amountMinor &&
    a.currency === b.currency &&
    a.category === b.category &&
    a.title === b.title &&
    a.note === b.note &&
    a.source === b.source &&
    a.taskId === b.taskId
  );
}

function validBudget(value: unknown): MonthlyBudget | null {
  if (!isRecord(value)) return null;
  const currency = currencyCode(value.currency);
  if (!currency || !isValidMinor(value.amountMinor, currency)) return null;
  return { amountMinor: value.amountMinor, currency };
}

/** Builds a ledger with its members in their stored order, leaving out empty optional ones. */
export function buildLedger(parts: ExpenseLedger): ExpenseLedger {
  const ledger: ExpenseLedger = {
    entries: parts.entries,
    cleared: parts.cleared,
    pending: parts.pending,
    cloud: parts.cloud,
  };
  if (parts.defaultCurrency) ledger.defaultCurrency = parts.defaultCurrency;
  if (parts.monthlyBudget) ledger.monthlyBudget = parts.monthlyBudget;
  if (parts.currencyMode) ledger.currencyMode = parts.currencyMode;
  if (parts.exchangeRates && Object.keys(parts.exchangeRates).length > 0)
    ledger.exchangeRates = parts.exchangeRates;
  return ledger;
}

export function normalizeExpenseLedger(value: unknown): ExpenseLedger {
  if (!isRecord(value)) return EMPTY_EXPENSE_LEDGER;
  const entries: Record<string, ExpenseEntry> = {};
  if (isRecord(value.entries)) {
    for (const [key, raw] of Object.entries(value.entries)) {
      const entry = normalizeLedgerEntry(raw);
      if (entry && entry.id === key.toLowerCase()) entries[entry.id] = entry;
    }
  }
  const cleared: Record<string, string> = {};
  if (isRecord(value.cleared)) {
    for (const [key, time] of Object.entries(value.cleared)) {
      const id = ledgerId(key);
      const at = timeMs(time);
      if (!id || at === null) continue;
      const entry = entries[id];
      if (entry && Date.parse(entry.updatedAt) >= at) continue;
      delete entries[id];
      cleared[id] = new Date(at).toISOString();
    }
  }
  const pending: Record<string, true> = {};
  if (isRecord(value.pending)) {
    for (const key of Object.keys(value.pending)) {
      const id = key.toLowerCase();
      if (entries[id] || cleared[id]) pending[id] = true;
    }
  }
  let cloud: LedgerCloudCursor | null = null;
  if (isRecord(value.cloud)) {
    const syncedAt = isoTime(value.cloud.syncedAt);
    const userId = value.cloud.userId;
    if (typeof userId === "string" && userId && syncedAt) cloud = { userId, syncedAt };
  }
  const defaultCurrency =
    typeof value.defaultCurrency === "string" && /^[A-Z]{3}$/.test(value.defaultCurrency)
      ? value.defaultCurrency
      : undefined;
  const mode =
    value.currencyMode === "budgetOnly" || value.currencyMode === "all"
      ? value.currencyMode
      : undefined;
  return buildLedger({
    entries,
    cleared,
    pending,
    cloud,
    defaultCurrency,
    monthlyBudget: validBudget(value.monthlyBudget) ?? undefined,
    currencyMode: mode,
    exchangeRates: normalizeExchangeRates(value.exchangeRates),
  });
}

/**
 * The version time of a change: `now`, but always at least one millisecond after the newest
 * previous version of the same id, so versions keep increasing when the clock goes back.
 */
export function nextVersionTime(now: unknown, ...previous: unknown[]): string {
  const nowMs = now instanceof Date ? now.getTime() : timeMs(now);
  const base = nowMs !== null && Number.isFinite(nowMs) ? nowMs : Date.now();
  let newest = 0;
  for (const value of previous) newest = Math.max(newest, timeMs(value) ?? 0);
  return new Date(Math.max(base, newest + 1)).toISOString();
}

function timeInput(now: Date | string | number): string {
  const ms = now instanceof Date ? now.getTime() : timeMs(now);
  return new Date(ms !== null && Number.isFinite(ms) ? ms : Date.now()).toISOString();
}

export function upsertLedgerEntry(
  ledger: ExpenseLedger,
  entry: unknown,
  now: Date | string | number = new Date(),
): ExpenseLedger {
  if (!isRecord(entry)) return ledger;
  const input = normalizeLedgerEntry({ ...entry, updatedAt: entry.updatedAt ?? timeInput(now) });
  if (!input) return ledger;
  const existing = ledger.entries[input.id];
  if (existing && sameEntryContent(existing, input)) return ledger;
  const stored: ExpenseEntry = {
    ...input,
    createdAt: existing ? existing.createdAt : input.createdAt,
    updatedAt: nextVersionTime(now, existing?.updatedAt, ledger.cleared[input.id]),
  };
  const cleared = { ...ledger.cleared };
  delete cleared[input.id];
  return buildLedger({
    ...ledger,
    entries: { ...ledger.entries, [input.id]: stored },
    cleared,
    pending: { ...ledger.pending, [input.id]: true },
  });
}

export function deleteLedgerEntry(
  ledger: ExpenseLedger,
  id: string,
  now: Date | string | number = new Date(),
): ExpenseLedger {
  const key = ledgerId(id);
  const entry = key ? ledger.entries[key] : undefined;
  if (!key || !entry) return ledger;
  const entries = { ...ledger.entries };
  delete entries[key];
  return buildLedger({
    ...ledger,
    entries,
    cleared: { ...ledger.cleared, [key]: nextVersionTime(now, entry.updatedAt) },
    pending: { ...ledger.pending, [key]: true },
  });
}

export function setDefaultCurrency(ledger: ExpenseLedger, code: unknown): ExpenseLedger {
  if (typeof code !== "string" || !/^[A-Z]{3}$/.test(code) || code === ledger.defaultCurrency)
    return ledger;
  return buildLedger({ ...ledger, defaultCurrency: code });
}

export function setMonthlyBudget(ledger: ExpenseLedger, budget: unknown): ExpenseLedger {
  if (budget === null) {
    if (!ledger.monthlyBudget) return ledger;
    return buildLedger({ ...ledger, monthlyBudget: undefined });
  }
  const valid = validBudget(budget);
  if (!valid) return ledger;
  const current = ledger.monthlyBudget;
  if (current && current.amountMinor === valid.amountMinor && current.currency === valid.currency)
    return ledger;
  return buildLedger({ ...ledger, monthlyBudget: valid });
}

export function setCurrencyMode(ledger: ExpenseLedger, mode: unknown): ExpenseLedger {
  if (!(CURRENCY_MODES as readonly unknown[]).includes(mode)) return ledger;
  const stored = mode === "separate" ? undefined : (mode as "budgetOnly" | "all");
  if (stored === ledger.currencyMode) return ledger;
  return buildLedger({ ...ledger, currencyMode: stored });
}

/** Order within a day: by minute (none first), then creation time, then id. */
export function compareLedgerEntries(a: ExpenseEntry, b: ExpenseEntry): number {
  const minute = (a.minute ?? -1) - (b.minute ?? -1);
  if (minute !== 0) return minute;
  const created = (timeMs(a.createdAt) ?? 0) - (timeMs(b.createdAt) ?? 0);
  if (created !== 0) return created;
  return a.id.localeCompare(b.id);
}
