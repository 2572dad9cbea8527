import { describe, expect, it } from "vitest";
import { normalizeProgressHistory, validateProgressHistory } from "./history";

function receipt(id: string, minute: number, after: object = { percent: minute % 101 }) {
  return {
    id,
    recordedAt: new Date(Date.UTC(2025, 0, 1, 0, minute)).toISOString(),
    before: {},
    after,
  };
}

describe("normalizeProgressHistory", () => {
  it("keeps the latest 300 of 301 receipts", () => {
    const history = Array.from({ length: 301 }, (_, i) => receipt(`r${i}`, i));
    const kept = normalizeProgressHistory(history) ?? [];
    expect(kept).toHaveLength(300);
    expect(kept[0].id).toBe("r1");
  });

  it("keeps the first receipt of each id, drops invalid ones and sorts stably by time", () => {
    const history = [
      receipt(" b ", 5),
      receipt("a", 1),
      receipt("b", 0),
      receipt("c", 1),
      { ...receipt("d", 2), recordedAt: "2025-01-01T00:02:00" },
      receipt("e", 3, { percent: 101 }),
      receipt("f", 3, { completedItems: 3, totalItems: 2 }),
      receipt("g", 3, { value: 1, unit: "   " }),
    ];
    expect(normalizeProgressHistory(history)?.map((entry) => entry.id)).toEqual(["a", "c", "b"]);
  });

  it("rounds values to two decimals and trims units", () => {
    const [entry] =
      normalizeProgressHistory([receipt("a", 0, { value: 1.234, unit: " kg " })]) ?? [];
    expect(entry.after).toEqual({ value: 1.23, unit: "kg" });
  });

  it("gives nothing for an empty list or a value that is not a list", () => {
    expect(normalizeProgressHistory([])).toBeUndefined();
    expect(normalizeProgressHistory({})).toBeUndefined();
  });
});

describe("validateProgressHistory", () => {
  it.each<[string, unknown, boolean]>([
    ["valid receipts", [receipt("a", 0), receipt("b", 1)], true],
    ["an empty list", [], true],
    ["two receipts with one id", [receipt("a", 0), receipt("a", 1)], false],
    ["301 receipts", Array.from({ length: 301 }, (_, i) => receipt(`r${i}`, i)), false],
    ["a receipt with a blank id", [receipt(" ", 0)], false],
    ["a value beyond 10^12", [receipt("a", 0, { value: 1e13 })], false],
    ["a count of 1,001", [receipt("a", 0, { totalItems: 1001 })], false],
  ])("%s: %s", (_, value, valid) => {
    expect(validateProgressHistory(value)).toBe(valid);
  });
});
