// @vitest-environment jsdom
import { act } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { render, type Rendered } from "../shell/testing/render";
import { currentMonthKey } from "./expensesModel";
import { ExpensesPanel } from "./ExpensesPanel";
import { normalizeExpenseLedger, upsertLedgerEntry, type ExpenseLedger } from "./ledger";
import { recurringEntryId } from "./recurringMoney";

let view: Rendered;

afterEach(async () => {
  await view?.unmount();
});

// The stored account members, changed only through the panel's change functions.
function storedAccount(ledger: unknown = undefined, recurring: unknown = undefined) {
  return { ledger, recurring };
}

async function open(stored: { ledger: unknown; recurring: unknown }) {
  const panel = () => (
    <ExpensesPanel
      cloud={null}
      locale="en"
      userId={null}
      ledger={stored.ledger}
      recurring={stored.recurring}
      onLedgerChange={(change) => {
        stored.ledger = change(stored.ledger);
        void view.rerender(panel());
      }}
      onRecurringChange={(change) => {
        stored.recurring = change(stored.recurring);
        void view.rerender(panel());
      }}
    />
  );
  view = await render(panel());
}

const $ = (selector: string) => view.container.querySelector<HTMLElement>(selector)!;
const byLabel = (label: string) => $(`[aria-label="${label}"]`) as HTMLInputElement;

async function type(element: HTMLInputElement | HTMLSelectElement, value: string) {
  const prototype = Object.getPrototypeOf(element) as object;
  Object.getOwnPropertyDescriptor(prototype, "value")!.set!.call(element, value);
  await act(async () => {
    element.dispatchEvent(
      new Event(element instanceof HTMLSelectElement ? "change" : "input", { bubbles: true }),
    );
  });
}

async function click(element: HTMLElement) {
  await act(async () => element.click());
}

const buttonNamed = (name: string) =>
  [...view.container.querySelectorAll("button")].find((button) => button.textContent === name)!;

describe("ExpensesPanel", () => {
  it("adds an entry, updating the month's totals and the list", async () => {
    const stored = storedAccount({ defaultCurrency: "USD" });
    await open(stored);
    await type(byLabel("Amount"), "12.50");
    await click(buttonNamed("Add"));
    expect($(".expense-muted").textContent).toBe("Out $12.50 · In $0.00");
    expect($(".expense-list").textContent).toContain("Food · food");
    expect($(".cloud-feedback").textContent).toBe("Entry added");
    expect(Object.values(normalizeExpenseLedger(stored.ledger).entries)).toMatchObject([
      { amountMinor: 1250, currency: "USD", title: "food", source: "manual" },
    ]);
  });

  it("refuses an unreadable amount without changing the ledger", async () => {
    const stored = storedAccount();
    await open(stored);
    await type(byLabel("Amount"), "12,34");
    await click(buttonNamed("Add"));
    expect($(".cloud-error").textContent).toBe("Enter a valid amount");
    expect(stored.ledger).toBeUndefined();
  });

  it("guesses the category from the title for expenses only", async () => {
    await open(storedAccount());
    await type(byLabel("Category"), "fun");
    await type(byLabel("Note"), "coffee");
    expect(byLabel("Category").value).toBe("food");
    await type(byLabel("Direction"), "income");
    expect(byLabel("Category").value).toBe("salary");
    await type(byLabel("Note"), "coffee");
    expect(byLabel("Category").value).toBe("salary");
  });

  it("keeps changes made to the stored ledger while it is open", async () => {
    const stored = storedAccount({ defaultCurrency: "USD" });
    await open(stored);
    // Another writer (the sync run, another window) stores an entry meanwhile.
    const elsewhere = upsertLedgerEntry(normalizeExpenseLedger(stored.ledger), {
      id: "0b8f6c1e-2d3a-4b5c-8d9e-0f1a2b3c4d5e",
      day: "2024-01-01",
      direction: "expense",
      amountMinor: 100,
      currency: "USD",
      title: "Synced",
    });
    stored.ledger = elsewhere;
    await type(byLabel("Amount"), "3");
    await click(buttonNamed("Add"));
    const titles = Object.values((stored.ledger as ExpenseLedger).entries).map((e) => e.title);
    expect(titles.sort()).toEqual(["Synced", "food"]);
  });

  it("reads the budget in a zero-digit home currency and shows the spent share", async () => {
    const stored = storedAccount({ defaultCurrency: "JPY" });
    await open(stored);
    await type(byLabel("Monthly budget"), "5000");
    await click(buttonNamed("Set"));
    expect((stored.ledger as ExpenseLedger).monthlyBudget).toEqual({
      amountMinor: 5000,
      currency: "JPY",
    });
    await type(byLabel("Currency"), "JPY");
    await type(byLabel("Amount"), "6000");
    await click(buttonNamed("Add"));
    expect($(".expense-budget-ratio").textContent).toBe("100%");
    expect($(".expense-budget-ratio").className).toContain("cloud-error");
    await view.unmount();
    await open(stored);
    expect(byLabel("Monthly budget").value).toBe("5000");
  });

  it("shows this month's recurring entry, versioned at its initial time, and a deletion sticks", async () => {
    const month = currentMonthKey();
    const rules = {
      version: 1,
      rules: {
        r: {
          id: "rent",
          title: "Rent",
          amountMinor: 1000,
          currency: "TWD",
          dayOfMonth: 1,
          startDay: `${month}-01`,
        },
      },
    };
    const stored = storedAccount(undefined, rules);
    await open(stored);
    // The day as people read it, never the stored day key.
    const monthName = "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec".split(" ")[
      Number(month.slice(5)) - 1
    ];
    expect($(".expense-list").textContent).toContain(`${monthName} 1 · Other · Rent`);
    const id = recurringEntryId("rent", month);
    await type(byLabel("Amount"), "1");
    await click(buttonNamed("Add"));
    expect((stored.ledger as ExpenseLedger).entries[id].updatedAt).toBe(
      new Date(Date.parse(`${month}-01T00:00:00Z`) - 259_200_000).toISOString(),
    );
    const rentRow = [...view.container.querySelectorAll(".expense-row")].find((row) =>
      row.textContent!.includes("Rent"),
    )!;
    await click(rentRow.querySelector("button")!);
    expect((stored.ledger as ExpenseLedger).cleared[id]).toBeDefined();
    await view.unmount();
    await open(stored);
    expect($(".expense-list").textContent).not.toContain("Rent");
  });

  it("adds a recurring rule that is stored and generates this month's entry", async () => {
    const stored = storedAccount();
    await open(stored);
    await click(buttonNamed("Recurring (0)"));
    await type(byLabel("Rule title"), "Rent");
    await type(byLabel("Rule amount"), "500");
    await click(buttonNamed("Add rule"));
    expect(buttonNamed("Recurring (1)")).toBeDefined();
    const rules = Object.values((stored.recurring as { rules: Record<string, unknown> }).rules);
    expect(rules).toEqual([
      expect.objectContaining({ title: "Rent", amountMinor: 50000, frequency: "monthly" }),
    ]);
    expect($(".recurring-expenses-box").textContent).toContain("Rent · Monthly");
    await view.unmount();
    await open(stored);
    expect($(".expense-list").textContent).toContain("Rent");
  });

  it("refuses a file over 1 MiB before reading it", async () => {
    const stored = storedAccount();
    await open(stored);
    const input = $('input[type="file"]') as HTMLInputElement;
    const file = new File([new Uint8Array(1_048_577)], "big.csv");
    Object.defineProperty(input, "files", { value: [file], configurable: true });
    await act(async () => input.dispatchEvent(new Event("change", { bubbles: true })));
    expect($(".cloud-error").textContent).toBe("File must be under 1MB");
    expect(stored.ledger).toBeUndefined();
  });
});
