import { describe, expect, it } from "vitest";
import { normalizeExpenseLedger } from "../money/ledger";
import { createTask } from "../tasks/taskRecord";
import { createAccount } from "../tasks/workspace";
import type { Account } from "../tasks/workspaceTypes";
import { normalizeDiaryJournal } from "../trackers/diary/diaryJournal";
import { toolActionResult, type ToolActionType } from "./toolActions";

const NOW = new Date("2025-03-17T12:00:00.000Z");
const TODAY = "2025-03-17";

function base(): Account {
  return {
    ...createAccount(),
    tasks: [createTask({ id: "habit", title: "Read daily", checkIns: [] })],
    cloudPreferences: {
      wishlist: [
        {
          id: "w0",
          title: "Old wish",
          category: "travel",
          createdAt: "2025-01-01T00:00:00.000Z",
          updatedAt: "2025-01-01T00:00:00.000Z",
        },
      ],
    },
  };
}

function onlyExpense(account: Account) {
  const entries = Object.values(normalizeExpenseLedger(account.expenseLedger).entries);
  expect(entries).toHaveLength(1);
  return entries[0];
}

describe("tool actions", () => {
  const opens: [string, ToolActionType, unknown, string | null][] = [
    ["an expense of 0", "add_expense", { title: "Tea", amount: 0 }, "expenses"],
    ["an expense without a title", "add_expense", { title: "  ", amount: 5 }, "expenses"],
    [
      "an expense in an unknown currency",
      "add_expense",
      { title: "Tea", amount: 5, currency: "zzz" },
      "expenses",
    ],
    [
      "an expense with an unreadable amount",
      "add_expense",
      { title: "Tea", amount: "a lot" },
      "expenses",
    ],
    ["a blank diary text", "add_diary", { text: "  " }, "moods"],
    ["a wish without a title", "add_wish", {}, "goals"],
    ["a check-in of no task", "checkin_habit", { title: "Swim" }, "goals"],
    [
      "an anniversary without a day key",
      "add_anniversary",
      { title: "Wedding", date: "June 1" },
      "tools",
    ],
    ["a memo without a title", "add_memo", { note: "x" }, null],
    ["a payload that is no record", "add_expense", "Tea 5", "expenses"],
  ];
  it.each(opens)("%s changes nothing", (_name, type, payload, page) => {
    const result = toolActionResult(type, base(), payload, NOW);
    expect(result).toEqual(page === null ? { nothing: true } : { page });
  });

  it.each([
    ["amountMinor, rounded", { title: "Tea", amountMinor: 349.6 }, "USD", 350],
    ["an amount in text", { title: "Tea", amount: "3.50", currency: "EUR" }, "EUR", 350],
    ["a currency in lower case", { title: "Tea", amount: 3.5, currency: "eur" }, "EUR", 350],
    ["a zero-decimal currency", { title: "Tea", amount: 300, currency: "jpy" }, "JPY", 300],
  ])("records an expense from %s", (_name, payload, currency, minor) => {
    const result = toolActionResult("add_expense", base(), payload, NOW);
    const entry = onlyExpense((result as { account: Account }).account);
    expect([entry.currency, entry.amountMinor]).toEqual([currency, minor]);
  });

  it("records an income with its day, category and note", () => {
    const result = toolActionResult(
      "add_expense",
      base(),
      {
        title: " Salary ",
        amount: 100,
        direction: "income",
        date: "2025-03-01",
        category: "nonsense",
        note: "March",
      },
      NOW,
    );
    const entry = onlyExpense((result as { account: Account }).account);
    expect(entry).toMatchObject({
      title: "Salary",
      direction: "income",
      day: "2025-03-01",
      note: "March",
      source: "manual",
    });
    expect(entry.category).not.toBe("nonsense");
  });

  it("writes the diary text for the given day, else today", () => {
    const given = toolActionResult(
      "add_diary",
      base(),
      { content: "Quiet day", dateKey: "2025-03-10" },
      NOW,
    );
    const journal = normalizeDiaryJournal((given as { account: Account }).account.diaryJournal);
    expect(journal.entries["2025-03-10"].text).toBe("Quiet day");
    const today = toolActionResult("add_diary", base(), { text: "Now", date: "soon" }, NOW);
    expect(
      normalizeDiaryJournal((today as { account: Account }).account.diaryJournal).entries[TODAY]
        .text,
    ).toBe("Now");
  });

  it("puts a new wish before the existing ones, with a known category", () => {
    const result = toolActionResult(
      "add_wish",
      base(),
      { title: "Kayak", note: "  ", category: "boats" },
      NOW,
    );
    const list = (
      (result as { account: Account }).account.cloudPreferences as {
        wishlist: { title: string; category: string; note?: string }[];
      }
    ).wishlist;
    expect(list.map((wish) => wish.title)).toEqual(["Kayak", "Old wish"]);
    expect(list[0].category).toBe("experience");
    expect(list[0].note).toBeUndefined();
  });

  it("checks in a habit found by its title in any case", () => {
    const result = toolActionResult("checkin_habit", base(), { title: "  read DAILY " }, NOW);
    const habit = (result as { account: Account }).account.tasks[0];
    expect(habit.checkIns).toEqual([NOW.toISOString()]);
    expect(habit.updatedAt).toBe(NOW.toISOString());
  });

  it("adds a countdown anniversary and a memo task", () => {
    const anniversary = toolActionResult(
      "add_anniversary",
      base(),
      { title: "Wedding", date: "2025-06-01" },
      NOW,
    );
    const list = (
      (anniversary as { account: Account }).account.cloudPreferences as {
        anniversaries: { title: string; mode: string }[];
      }
    ).anniversaries;
    expect(list[0]).toMatchObject({ title: "Wedding", mode: "countdown" });
    const memo = toolActionResult("add_memo", base(), { title: "Ideas", note: "more" }, NOW);
    const added = (memo as { account: Account }).account.tasks.at(-1)!;
    expect(added).toMatchObject({
      title: "Ideas",
      note: "more",
      structure: { memo: { enabled: true } },
    });
  });
});
