import { describe, expect, it } from "vitest";
import { createAccount } from "../workspace";
import type { Account } from "../workspaceTypes";
import { mergeTodayOrder, readTodayOrder, setTodayOrder, validateTodayOrder } from "./todayOrder";

const DAY = "2025-05-01";

function withOrder(list: unknown): Account {
  return { ...createAccount(), todayTaskOrders: { [DAY]: list } };
}

describe("Today order", () => {
  it.each([
    [
      ["c", "a"],
      ["c", "b", "a", "d"],
    ],
    [
      ["c", "a", "e"],
      ["c", "b", "a", "d", "e"],
    ],
    [
      ["e", "c", "a"],
      ["e", "b", "c", "d", "a"],
    ],
    [[], ["a", "b", "c", "d"]],
  ])("merges %j into a, b, c, d", (next, expected) => {
    expect(mergeTodayOrder(["a", "b", "c", "d"], next)).toEqual(expected);
  });

  it("stores the merged list and answers the same account when nothing changes", () => {
    const stored = setTodayOrder(withOrder(["a", "b", "c", "d"]), DAY, ["c", "a", "c"]);
    expect(readTodayOrder(stored, DAY)).toEqual(["c", "b", "a", "d"]);
    expect(setTodayOrder(stored, DAY, ["c", "a"])).toBe(stored);
    const other = setTodayOrder(stored, "2025-05-02", ["x::2025-05-02"]);
    expect(other.todayTaskOrders).toEqual({
      [DAY]: ["c", "b", "a", "d"],
      "2025-05-02": ["x::2025-05-02"],
    });
  });

  it("removes a day's order for null", () => {
    const stored = withOrder(["a"]);
    expect(setTodayOrder(stored, DAY, null).todayTaskOrders).toEqual({});
    const empty = createAccount();
    expect(setTodayOrder(empty, DAY, null)).toBe(empty);
  });

  it.each<[string, unknown, unknown]>([
    ["an entry of 1,025 characters", DAY, ["x".repeat(1025)]],
    ["a blank entry", DAY, [" "]],
    ["an entry that is not a text", DAY, [1]],
    ["a list that is not a list", DAY, "a,b"],
    ["an impossible day", "2025-02-29", ["a"]],
    ["year 0", "0000-01-01", ["a"]],
    ["a short day", "2025-5-1", ["a"]],
    [
      "a list over 2,000,000 characters of JSON",
      DAY,
      Array.from({ length: 2000 }, (_, n) => `${n}`.padEnd(1000, "x")),
    ],
  ])("refuses %s", (_, day, list) => {
    expect(() => validateTodayOrder(day, list)).toThrow("invalid-today-order");
  });

  it("accepts an entry of 1,024 characters and a day of year 1", () => {
    expect(validateTodayOrder("0001-01-01", ["x".repeat(1024), "a", "a"])).toEqual([
      "x".repeat(1024),
      "a",
    ]);
  });

  it("reads an invalid stored list as no order", () => {
    expect(readTodayOrder(withOrder([""]), DAY)).toBeNull();
    expect(readTodayOrder(createAccount(), DAY)).toBeNull();
  });
});
