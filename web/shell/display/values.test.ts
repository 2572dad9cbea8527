import { describe, expect, it } from "vitest";
import { displayAmount, displayDay, displayNumber } from "./values";

const now = new Date(2026, 11, 16, 9);

describe("displayDay", () => {
  it.each([
    ["2026-12-16", "en-US", {}, "Dec 16"],
    ["2025-03-02", "en-US", {}, "Mar 2, 2025"],
    ["2026-12-16", "en-US", { withYear: true }, "Dec 16, 2026"],
    ["2026-12-16", "zh-TW", {}, "12月16日"],
    ["2026-02-30", "en-US", {}, "2026-02-30"],
    ["not a day", "en-US", {}, "not a day"],
  ])("%s in %s", (day, locale, options, expected) => {
    expect(displayDay(day, locale, { ...options, now })).toBe(expected);
  });
});

describe("displayNumber and displayAmount", () => {
  it.each([
    [34.7611871379693, 1, "34.8"],
    [1234.5, 0, "1,235"],
    [Number.NaN, 1, "—"],
  ])("%s rounded to %s digits", (value, digits, expected) => {
    expect(displayNumber(value, "en-US", digits)).toBe(expected);
  });

  it("writes the currency of the amount, and falls back to the code when unknown", () => {
    expect(displayAmount(226, "USD", "en-US")).toBe("$226.00");
    expect(displayAmount(226.4, "TWD", "zh-TW", 0)).toBe("$226");
    expect(displayAmount(226, "NOPE1", "en-US")).toBe("226 NOPE1");
  });
});
