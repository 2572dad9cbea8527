// The expenses page's own steps over the ledger: the recurring entries due when it opens,
// the month's rows, reading the budget text and the form's new entry.
import { dayKey } from "../tasks/dates";
import { parseAmountMinor } from "./currency";
import {
  upsertLedgerEntry,
  type ExpenseEntry,
  type ExpenseLedger,
  type MoneyDirection,
} from "./ledger";
import { dueRecurringEntries, type RecurringMoneyRules } from "./recurringMoney";

export function currentMonthKey(now: Date = new Date()): string {
  return dayKey(now).slice(0, 7);
}

/**
 * The ledger with every due recurring occurrence that has neither an entry nor a tombstone,
 * each versioned at its own initial time, so that every device writes the same version and
 * an edit or deletion made elsewhere is newer.
 */
export function withDueRecurring(
  ledger: ExpenseLedger,
  rules: RecurringMoneyRules,
  now: Date,
): ExpenseLedger {
  let result = ledger;
  for (const occurrence of dueRecurringEntries(rules, now)) {
    if (result.entries[occurrence.id] || result.cleared[occurrence.id] !== undefined) continue;
    const { initialVersionAt, ...fields } = occurrence;
    result = upsertLedgerEntry(
      result,
      { ...fields, createdAt: initialVersionAt, updatedAt: initialVersionAt },
      initialVersionAt,
    );
  }
  return result;
}

/** The month's entries, newest day first, later minutes first within a day. */
export function monthRows(ledger: ExpenseLedger, month: string): ExpenseEntry[] {
  return Object.values(ledger.entries)
    .filter((entry) => entry.day.startsWith(`${month}-`))
    .sort((a, b) =>
      a.day !== b.day ? (a.day < b.day ? 1 : -1) : (b.minute ?? -1) - (a.minute ?? -1),
    );
}

/** The budget typed in the home currency, or null to remove it. */
export function readBudget(
  text: string,
  currency: string,
): { amountMinor: number; currency: string } | null {
  const amount = parseAmountMinor(text.trim() === "" ? "0" : text, currency);
  return amount !== null && amount > 0 ? { amountMinor: amount, currency } : null;
}

export interface EntryForm {
  direction: MoneyDirection;
  category: string;
  currency: string;
  amount: string;
  title: string;
  day: string;
}

/** The entry the form adds, or null when the amount does not read. */
export function formEntry(form: EntryForm, id: string, now: Date): ExpenseEntry | null {
  const amountMinor = parseAmountMinor(form.amount, form.currency);
  if (amountMinor === null || amountMinor <= 0) return null;
  const at = now.toISOString();
  return {
    id,
    day: form.day,
    direction: form.direction,
    amountMinor,
    currency: form.currency,
    category: form.category,
    title: form.title.trim() || form.category,
    source: "manual",
    createdAt: at,
    updatedAt: at,
  };
}
