// Totals of the money ledger: per currency, per category and per day, and the monthly budget.
import { convertMinor, type ConversionOptions } from "./currency";
import { compareLedgerEntries, type ExpenseEntry, type MonthlyBudget } from "./ledger";

export interface CurrencyTotal {
  currency: string;
  amountMinor: number;
}

export interface CategoryTotal {
  category: string;
  amountMinor: number;
}

/** An entry's amount in the target currency where the mode converts it, else in its own. */
export function entryInCurrency(
  entry: ExpenseEntry,
  target: string,
  options: ConversionOptions = {},
): { currency: string; amountMinor: number; converted: boolean } {
  if (entry.currency === target)
    return { currency: target, amountMinor: entry.amountMinor, converted: false };
  if (options.currencyMode === "all") {
    const converted = convertMinor(
      entry.amountMinor,
      entry.currency,
      target,
      options.exchangeRates,
    );
    if (converted !== null) return { currency: target, amountMinor: converted, converted: true };
  }
  return { currency: entry.currency, amountMinor: entry.amountMinor, converted: false };
}

function byAmountThenName(a: CategoryTotal, b: CategoryTotal): number {
  return (
    b.amountMinor - a.amountMinor ||
    (a.category < b.category ? -1 : a.category > b.category ? 1 : 0)
  );
}

export function categoryTotals(
  entries: readonly ExpenseEntry[],
  currency: string,
  options: ConversionOptions = {},
): CategoryTotal[] {
  const sums = new Map<string, number>();
  for (const entry of entries) {
    if (entry.direction !== "expense") continue;
    const value = entryInCurrency(entry, currency, options);
    if (value.currency !== currency) continue;
    sums.set(entry.category, (sums.get(entry.category) ?? 0) + value.amountMinor);
  }
  return [...sums]
    .map(([category, amountMinor]) => ({ category, amountMinor }))
    .sort(byAmountThenName);
}

interface DirectionTotals {
  primary: number;
  others: CurrencyTotal[];
  converted: boolean;
}

function directionTotals(
  entries: readonly ExpenseEntry[],
  primary: string,
  options: ConversionOptions,
): DirectionTotals {
  let sum = 0;
  let converted = false;
  const others = new Map<string, number>();
  for (const entry of entries) {
    const value = entryInCurrency(entry, primary, options);
    if (value.currency === primary) {
      sum += value.amountMinor;
      converted ||= value.converted;
    } else {
      others.set(value.currency, (others.get(value.currency) ?? 0) + value.amountMinor);
    }
  }
  const list = [...others]
    .map(([currency, amountMinor]) => ({ currency, amountMinor }))
    .sort((a, b) => (a.currency < b.currency ? -1 : a.currency > b.currency ? 1 : 0));
  return { primary: sum, others: list, converted };
}

export interface LedgerSummary {
  expenses: ExpenseEntry[];
  incomes: ExpenseEntry[];
  primaryCurrency: string;
  expenseTotal: number;
  otherExpenseTotals: CurrencyTotal[];
  incomeTotal: number;
  otherIncomeTotals: CurrencyTotal[];
  balance: number;
  topCategories: CategoryTotal[];
  hasConverted?: true;
}

function primaryCurrencyOf(
  sorted: readonly ExpenseEntry[],
  preferred: string,
  options: ConversionOptions,
): string {
  if (sorted.length === 0 || sorted.some((entry) => entry.currency === preferred)) return preferred;
  if (
    options.currencyMode === "all" &&
    sorted.some((entry) => entryInCurrency(entry, preferred, options).converted)
  )
    return preferred;
  return sorted[0].currency;
}

export function ledgerSummary(
  entries: readonly ExpenseEntry[],
  preferredCurrency: string,
  options: ConversionOptions = {},
): LedgerSummary {
  const sorted = [...entries].sort(compareLedgerEntries);
  const expenses = sorted.filter((entry) => entry.direction === "expense");
  const incomes = sorted.filter((entry) => entry.direction === "income");
  const primaryCurrency = primaryCurrencyOf(sorted, preferredCurrency, options);
  const out = directionTotals(expenses, primaryCurrency, options);
  const into = directionTotals(incomes, primaryCurrency, options);
  const summary: LedgerSummary = {
    expenses,
    incomes,
    primaryCurrency,
    expenseTotal: out.primary,
    otherExpenseTotals: out.others,
    incomeTotal: into.primary,
    otherIncomeTotals: into.others,
    balance: into.primary - out.primary,
    topCategories: categoryTotals(expenses, primaryCurrency, options).slice(0, 3),
  };
  if (out.converted || into.converted) summary.hasConverted = true;
  return summary;
}

export interface LedgerDay {
  day: string;
  expenseMinor: number;
  incomeMinor: number;
  count: number;
}

export interface LedgerDaySummary extends LedgerSummary {
  days: LedgerDay[];
  categories: CategoryTotal[];
}

export function ledgerDaySummary(
  entries: readonly ExpenseEntry[],
  preferredCurrency: string,
  options: ConversionOptions = {},
): LedgerDaySummary {
  const summary = ledgerSummary(entries, preferredCurrency, options);
  const primary = summary.primaryCurrency;
  const days = new Map<string, LedgerDay>();
  for (const entry of entries) {
    let day = days.get(entry.day);
    if (!day) {
      day = { day: entry.day, expenseMinor: 0, incomeMinor: 0, count: 0 };
      days.set(entry.day, day);
    }
    day.count += 1;
    const value = entryInCurrency(entry, primary, options);
    if (value.currency !== primary) continue;
    if (entry.direction === "expense") day.expenseMinor += value.amountMinor;
    else day.incomeMinor += value.amountMinor;
  }
  return {
    ...summary,
    days: [...days.values()].sort((a, b) => (a.day < b.day ? -1 : a.day > b.day ? 1 : 0)),
    categories: categoryTotals(summary.expenses, primary, options),
  };
}

// Listing a large entries object is the costly part of a summary; a ledger's entries object
// never changes once built, so its list is kept for as long as the object lives.
const entryLists = new WeakMap<object, ExpenseEntry[]>();

function entryList(entriesById: Readonly<Record<string, ExpenseEntry>>): ExpenseEntry[] {
  let list = entryLists.get(entriesById);
  if (!list) {
    list = Object.values(entriesById);
    entryLists.set(entriesById, list);
  }
  return list;
}

/** The entries of one month ("YYYY-MM"). */
export function monthEntries(
  entriesById: Readonly<Record<string, ExpenseEntry>>,
  month: string,
): ExpenseEntry[] {
  const prefix = `${month}-`;
  return entryList(entriesById).filter((entry) => entry.day.startsWith(prefix));
}

export function monthSummary(
  entriesById: Readonly<Record<string, ExpenseEntry>>,
  month: string,
  currency: string,
  options: ConversionOptions = {},
): LedgerDaySummary & { month: string } {
  return { ...ledgerDaySummary(monthEntries(entriesById, month), currency, options), month };
}

export interface BudgetStatus {
  budgetMinor: number;
  currency: string;
  spentMinor: number;
  remainingMinor: number;
  ratio: number;
  over: boolean;
  convertedCount?: number;
}

export function budgetStatus(
  entriesById: Readonly<Record<string, ExpenseEntry>>,
  month: string,
  budget: MonthlyBudget | null | undefined,
  options: ConversionOptions = {},
): BudgetStatus | null {
  if (!budget || !(budget.amountMinor > 0)) return null;
  const converts = options.currencyMode === "budgetOnly" || options.currencyMode === "all";
  let spent = 0;
  let convertedCount = 0;
  for (const entry of monthEntries(entriesById, month)) {
    if (entry.direction !== "expense") continue;
    if (entry.currency === budget.currency) {
      spent += entry.amountMinor;
    } else if (converts) {
      const converted = convertMinor(
        entry.amountMinor,
        entry.currency,
        budget.currency,
        options.exchangeRates,
      );
      if (converted === null) continue;
      spent += converted;
      convertedCount += 1;
    }
  }
  const remaining = budget.amountMinor - spent;
  const status: BudgetStatus = {
    budgetMinor: budget.amountMinor,
    currency: budget.currency,
    spentMinor: spent,
    remainingMinor: remaining,
    ratio: Math.min(1, spent / budget.amountMinor),
    over: remaining < 0,
  };
  if (convertedCount > 0) status.convertedCount = convertedCount;
  return status;
}
