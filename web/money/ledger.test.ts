import { describe, expect, it } from "vitest";
import {
  deleteLedgerEntry,
  EMPTY_EXPENSE_LEDGER,
  nextVersionTime,
  normalizeExpenseLedger,
  normalizeLedgerEntry,
  setCurrencyMode,
  setMonthlyBudget,
  upsertLedgerEntry,
} from "./ledger";

const ID = "0b8f6c1e-2d3a-4b5c-8d9e-0f1a2b3c4d5e";

function entry(overrides: Record<string, unknown> = {}) {
  return {
    id: ID,
    day: "2024-05-01",
    direction: "expense",
    amountMinor: 1250,
    currency: "usd",
    category: "food",
    title: "  Lunch   with  Ann ",
    source: "manual",
    createdAt: "2024-05-01T12:00:00.000Z",
    updatedAt: "2024-05-01T12:00:00.000Z",
    ...overrides,
  };
}

describe("normalizeLedgerEntry", () => {
  it("folds the title, upper-cases the currency and repairs the category", () => {
    expect(normalizeLedgerEntry(entry({ id: ID.toUpperCase(), category: "salary" }))).toMatchObject(
      {
        id: ID,
        currency: "USD",
        title: "Lunch with Ann",
        category: "other",
      },
    );
  });

  it.each([
    ["id", { id: "not-a-uuid" }],
    ["day", { day: "2024-02-30" }],
    ["direction", { direction: "out" }],
    ["amount", { amountMinor: 0 }],
    ["fractional amount", { amountMinor: 1.5 }],
    ["amount above a billion", { amountMinor: 100_000_000_001 }],
    ["title", { title: "   " }],
    ["update time", { updatedAt: "soon" }],
  ])("refuses a bad %s", (_name, overrides) => {
    expect(normalizeLedgerEntry(entry(overrides))).toBeNull();
  });
});

describe("versions", () => {
  it("stays ahead of the previous version when the clock is behind", () => {
    expect(nextVersionTime("2024-01-01T00:00:00.000Z", "2024-05-01T00:00:00.000Z")).toBe(
      "2024-05-01T00:00:00.001Z",
    );
    expect(nextVersionTime("2024-06-01T00:00:00.000Z", "2024-05-01T00:00:00.000Z")).toBe(
      "2024-06-01T00:00:00.000Z",
    );
  });

  it("returns the same ledger for an equal upsert and stamps a newer time on a change", () => {
    const first = upsertLedgerEntry(EMPTY_EXPENSE_LEDGER, entry(), "2024-05-01T12:00:00.000Z");
    const settled = { ...first, pending: {} };
    expect(upsertLedgerEntry(settled, entry({ updatedAt: "2030-01-01T00:00:00Z" }))).toBe(settled);
    const edited = upsertLedgerEntry(
      settled,
      entry({ note: "with receipt" }),
      "2020-01-01T00:00:00Z",
    );
    expect(edited.entries[ID].updatedAt).toBe("2024-05-01T12:00:00.001Z");
    expect(edited.entries[ID].createdAt).toBe("2024-05-01T12:00:00.000Z");
    expect(edited.pending).toEqual({ [ID]: true });
  });

  it("deletes into a tombstone newer than the entry and re-adding removes it", () => {
    const stored = upsertLedgerEntry(EMPTY_EXPENSE_LEDGER, entry(), "2024-05-01T12:00:00.000Z");
    const deleted = deleteLedgerEntry(stored, ID, "2024-04-01T00:00:00.000Z");
    expect(deleted.entries).toEqual({});
    expect(deleted.cleared[ID]).toBe("2024-05-01T12:00:00.001Z");
    expect(deleteLedgerEntry(deleted, ID)).toBe(deleted);
    const back = upsertLedgerEntry(deleted, entry(), "2024-04-01T00:00:00.000Z");
    expect(back.cleared).toEqual({});
    expect(back.entries[ID].updatedAt).toBe("2024-05-01T12:00:00.002Z");
  });
});

describe("normalizeExpenseLedger", () => {
  it("keeps the entry against a tombstone of the same time and drops stray pending marks", () => {
    const ledger = normalizeExpenseLedger({
      entries: { [ID]: entry() },
      cleared: { [ID]: "2024-05-01T12:00:00.000Z", "1b8f6c1e-2d3a-4b5c-8d9e-0f1a2b3c4d5e": "x" },
      pending: { [ID.toUpperCase()]: true, other: true },
      cloud: { userId: "", syncedAt: "2024-01-01" },
      currencyMode: "separate",
      monthlyBudget: { amountMinor: 500000, currency: "twd" },
    });
    expect(Object.keys(ledger.entries)).toEqual([ID]);
    expect(ledger.cleared).toEqual({});
    expect(ledger.pending).toEqual({ [ID]: true });
    expect(ledger.cloud).toBeNull();
    expect(ledger.currencyMode).toBeUndefined();
    expect(ledger.monthlyBudget).toEqual({ amountMinor: 500000, currency: "TWD" });
  });

  it("drops an entry stored under another key and an older entry than its tombstone", () => {
    const ledger = normalizeExpenseLedger({
      entries: { other: entry(), [ID]: entry() },
      cleared: { [ID]: "2024-05-02T00:00:00Z" },
    });
    expect(ledger.entries).toEqual({});
    expect(ledger.cleared).toEqual({ [ID]: "2024-05-02T00:00:00.000Z" });
    expect(normalizeExpenseLedger([])).toBe(EMPTY_EXPENSE_LEDGER);
  });

  it("settings change only on a real change", () => {
    const ledger = setMonthlyBudget(EMPTY_EXPENSE_LEDGER, { amountMinor: 5000, currency: "JPY" });
    expect(setMonthlyBudget(ledger, { amountMinor: 5000, currency: "JPY" })).toBe(ledger);
    expect(setMonthlyBudget(ledger, { amountMinor: -1, currency: "JPY" })).toBe(ledger);
    expect(setMonthlyBudget(ledger, null).monthlyBudget).toBeUndefined();
    expect(setCurrencyMode(ledger, "all").currencyMode).toBe("all");
    expect(setCurrencyMode(setCurrencyMode(ledger, "all"), "separate")).not.toHaveProperty(
      "currencyMode",
    );
  });
});
