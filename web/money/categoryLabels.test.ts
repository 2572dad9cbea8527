import { describe, expect, it } from "vitest";
import { moneyCategoryName } from "./categoryLabels";
import { EXPENSE_CATEGORIES, INCOME_CATEGORIES } from "./ledger";

describe("moneyCategoryName", () => {
  it.each([
    ["sideJob", "en", "Side job"],
    ["otherIncome", "en", "Other income"],
    ["food", "zh-TW", "餐飲"],
    ["coffee beans", "en", "coffee beans"],
  ])("%s in %s reads %s", (category, locale, expected) => {
    expect(moneyCategoryName(category, locale)).toBe(expected);
  });

  it("names every built-in category in both languages", () => {
    for (const category of [...EXPENSE_CATEGORIES, ...INCOME_CATEGORIES]) {
      expect(moneyCategoryName(category, "en")).not.toBe(category);
      expect(moneyCategoryName(category, "zh-TW")).not.toBe(category);
    }
  });
});
