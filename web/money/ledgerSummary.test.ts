import { describe, expect, it } from "vitest";
import type { CurrencyMode } from "./currency";
import { normalizeLedgerEntry, type ExpenseEntry } from "./ledger";
import { exportLedgerCsv } from "./ledgerCsv";
import { budgetStatus, monthSummary } from "./ledgerSummary";

let serial = 0;
function entry(fields: Partial<ExpenseEntry>): ExpenseEntry {
  serial += 1;
  return normalizeLedgerEntry({
    id: `00000000-0000-4000-8000-${String(serial).padStart(12, "0")}`,
    day: "2024-05-03",
    direction: "expense",
    category: "food",
    title: "Item",
    updatedAt: "2024-05-03T00:00:00Z",
    ...fields,
  })!;
}

function byId(entries: ExpenseEntry[]): Record<string, ExpenseEntry> {
  return Object.fromEntries(entries.map((item) => [item.id, item]));
}

describe("monthSummary", () => {
  const entries = byId([
    entry({ amountMinor: 10000, currency: "TWD", category: "food" }),
    entry({ amountMinor: 500, currency: "USD", category: "fun" }),
    entry({ amountMinor: 300000, currency: "TWD", direction: "income", category: "salary" }),
    entry({ amountMinor: 999, currency: "TWD", day: "2024-06-01" }),
  ]);

  it.each<[CurrencyMode, number, { currency: string; amountMinor: number }[], boolean]>([
    ["separate", 10000, [{ currency: "USD", amountMinor: 500 }], false],
    ["budgetOnly", 10000, [{ currency: "USD", amountMinor: 500 }], false],
    ["all", 26200, [], true],
  ])("mode %s", (mode, expenseTotal, others, converted) => {
    const summary = monthSummary(entries, "2024-05", "TWD", { currencyMode: mode });
    expect(summary.primaryCurrency).toBe("TWD");
    expect(summary.expenseTotal).toBe(expenseTotal);
    expect(summary.otherExpenseTotals).toEqual(others);
    expect(summary.incomeTotal).toBe(300000);
    expect(summary.balance).toBe(300000 - expenseTotal);
    expect(summary.hasConverted === true).toBe(converted);
    expect(summary.days).toEqual([
      { day: "2024-05-03", expenseMinor: expenseTotal, incomeMinor: 300000, count: 3 },
    ]);
  });

  it("falls back to the first entry's currency when none is in the preferred one", () => {
    const hkd = byId([
      entry({ amountMinor: 5000, currency: "HKD", minute: 600 }),
      entry({ amountMinor: 100, currency: "EUR", minute: 700 }),
    ]);
    expect(monthSummary(hkd, "2024-05", "USD", { currencyMode: "separate" }).primaryCurrency).toBe(
      "HKD",
    );
    expect(monthSummary(hkd, "2024-05", "USD", { currencyMode: "all" }).primaryCurrency).toBe(
      "USD",
    );
    expect(monthSummary({}, "2024-05", "USD").primaryCurrency).toBe("USD");
  });
});

describe("budgetStatus", () => {
  const entries = byId([
    entry({ amountMinor: 400000, currency: "TWD" }),
    entry({ amountMinor: 10000, currency: "USD" }),
    entry({ amountMinor: 10000, currency: "TWD", direction: "income", category: "salary" }),
  ]);
  const budget = { amountMinor: 500000, currency: "TWD" };

  it("ignores other currencies in separate mode", () => {
    expect(budgetStatus(entries, "2024-05", budget, { currencyMode: "separate" })).toEqual({
      budgetMinor: 500000,
      currency: "TWD",
      spentMinor: 400000,
      remainingMinor: 100000,
      ratio: 0.8,
      over: false,
    });
  });

  it("adds converted amounts in budgetOnly mode and reports being over", () => {
    const status = budgetStatus(entries, "2024-05", budget, { currencyMode: "budgetOnly" })!;
    expect(status.spentMinor).toBe(724000);
    expect(status.convertedCount).toBe(1);
    expect(status.over).toBe(true);
    expect(status.ratio).toBe(1);
    expect(budgetStatus(entries, "2024-05", null)).toBeNull();
  });
});

describe("budgetStatus at the edges", () => {
  it.each([
    [499999, { remainingMinor: 1, ratio: 0.999998, over: false }],
    [500000, { remainingMinor: 0, ratio: 1, over: false }],
    [500001, { remainingMinor: -1, ratio: 1, over: true }],
  ])("with %s spent of 500000", (spent, expected) => {
    const spending = byId([entry({ amountMinor: spent, currency: "TWD" })]);
    const status = budgetStatus(spending, "2024-05", { amountMinor: 500000, currency: "TWD" });
    expect(status).toMatchObject({ spentMinor: spent, ...expected });
  });

  it.each([0, -1, Number.NaN])("has no status for a budget of %s", (amountMinor) => {
    const spending = byId([entry({ amountMinor: 1, currency: "TWD" })]);
    expect(budgetStatus(spending, "2024-05", { amountMinor, currency: "TWD" })).toBeNull();
  });
});

describe("exportLedgerCsv", () => {
  it("writes the golden bytes", () => {
    const entries = byId([
      entry({
        day: "2024-05-02",
        amountMinor: 1250,
        currency: "USD",
        title: "Lunch, with Ann",
        note: "=SUM(A1)",
        minute: 545,
      }),
      entry({
        day: "2024-05-01",
        amountMinor: 300000,
        currency: "JPY",
        direction: "income",
        category: "salary",
        title: "+bonus",
      }),
      entry({
        day: "2024-05-02",
        amountMinor: 500,
        currency: "USD",
        title: "@home",
        note: '-say "hi"',
      }),
      entry({ day: "2024-04-30", amountMinor: 1, currency: "USD" }),
    ]);
    const csv = exportLedgerCsv(entries, "2024-05", {
      date: "Date",
      category: "Category",
      title: "Title",
      amount: "Amount",
      currency: "Currency",
      note: "Note",
      categoryName: (key) => key,
    });
    expect(csv).toBe(
      "\uFEFFDate,Category,Title,Amount,Currency,Note\r\n" +
        "2024-05-01,salary,'+bonus,300000,JPY,\r\n" +
        `2024-05-02,food,'@home,-5,USD,"'-say ""hi"""\r\n` +
        '2024-05-02 09:05,food,"Lunch, with Ann",-12.5,USD,\'=SUM(A1)\r\n',
    );
  });
});
