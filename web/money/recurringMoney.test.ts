import { describe, expect, it } from "vitest";
import {
  dueRecurringEntries,
  newRecurringRuleId,
  normalizeRecurringRules,
  recurringEntryId,
} from "./recurringMoney";

function rules(rule: Record<string, unknown>) {
  return normalizeRecurringRules({
    version: 1,
    rules: {
      r: { id: "rent", title: "Rent", amountMinor: 2000000, currency: "twd", ...rule },
    },
  });
}

// Local noon keeps the local day the same in every test zone.
const at = (day: string) => new Date(`${day}T12:00:00`);

describe("recurringEntryId", () => {
  it.each([
    ["rent", "2024-05", "9e059e23-ea11-419c-a93a-8a3fe4216846"],
    ["rent", "2024-06", "6129ab52-b073-4671-8ba9-eb66a545724f"],
    ["salary-1", "2024", "d3023838-94d9-4277-a84b-aa1836a8fd61"],
    ["房租", "2024-05-06", "1c8ce237-94b4-45a0-8699-b963d48075ba"],
  ])("%s / %s", (ruleId, period, id) => {
    expect(recurringEntryId(ruleId, period)).toBe(id);
  });

  it("new rule ids have the UUID form", () => {
    expect(newRecurringRuleId()).toMatch(
      /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/,
    );
  });
});

describe("dueRecurringEntries", () => {
  it("clamps day 31 to the end of April and February", () => {
    const due = dueRecurringEntries(
      rules({ dayOfMonth: 31, startDay: "2023-12-01" }),
      at("2024-04-30"),
    );
    expect(due.map((entry) => entry.day)).toEqual([
      "2023-12-31",
      "2024-01-31",
      "2024-02-29",
      "2024-03-31",
      "2024-04-30",
    ]);
    const plain = dueRecurringEntries(
      rules({ dayOfMonth: 31, startDay: "2023-02-01" }),
      at("2023-03-01"),
    );
    expect(plain.map((entry) => entry.day)).toEqual(["2023-02-28"]);
  });

  it("versions an occurrence three days before its day and copies the rule", () => {
    const [first] = dueRecurringEntries(
      rules({ dayOfMonth: 5, startDay: "2024-05-01", note: "flat" }),
      at("2024-05-20"),
    );
    expect(first).toEqual({
      id: recurringEntryId("rent", "2024-05"),
      day: "2024-05-05",
      direction: "expense",
      amountMinor: 2000000,
      currency: "TWD",
      category: "other",
      title: "Rent",
      note: "flat",
      source: "manual",
      initialVersionAt: "2024-05-02T00:00:00.000Z",
    });
  });

  it.each([
    ["monthly", { dayOfMonth: 1 }, 36],
    ["weekly", { frequency: "weekly", dayOfWeek: 3 }, 157],
    ["yearly", { frequency: "yearly", monthOfYear: 2, dayOfMonth: 29 }, 5],
  ])("a %s rule started long ago is bounded", (_name, rule, most) => {
    const due = dueRecurringEntries(rules({ startDay: "2000-01-01", ...rule }), at("2024-06-30"));
    expect(due.length).toBeLessThanOrEqual(most);
    expect(due.length).toBeGreaterThanOrEqual(most - 1);
    expect(due.every((entry) => entry.day <= "2024-06-30")).toBe(true);
  });

  it("weekly rules fall on their weekday and yearly ones clamp 29 February", () => {
    const weekly = dueRecurringEntries(
      rules({ frequency: "weekly", dayOfWeek: 0, startDay: "2024-06-01" }),
      at("2024-06-20"),
    );
    expect(weekly.map((entry) => entry.day)).toEqual(["2024-06-02", "2024-06-09", "2024-06-16"]);
    const yearly = dueRecurringEntries(
      rules({ frequency: "yearly", monthOfYear: 2, dayOfMonth: 29, startDay: "2023-01-01" }),
      at("2024-06-01"),
    );
    expect(
      yearly.map((entry) => [
        entry.day,
        entry.id === recurringEntryId("rent", entry.day.slice(0, 4)),
      ]),
    ).toEqual([
      ["2023-02-28", true],
      ["2024-02-29", true],
    ]);
  });

  it("gives nothing for a disabled rule, a future start or an invalid now", () => {
    expect(
      dueRecurringEntries(rules({ startDay: "2024-01-01", enabled: false }), at("2024-06-01")),
    ).toEqual([]);
    expect(dueRecurringEntries(rules({ startDay: "2024-07-01" }), at("2024-06-01"))).toEqual([]);
    expect(dueRecurringEntries(rules({ startDay: "2024-01-01" }), Number.NaN)).toEqual([]);
  });
});

describe("normalizeRecurringRules", () => {
  it("keeps at most 100 rules and tombstones only of rules not kept", () => {
    const many: Record<string, unknown> = {};
    for (let index = 0; index < 120; index += 1)
      many[index] = {
        id: `r${index}`,
        title: "T",
        amountMinor: 1,
        currency: "USD",
        startDay: "2024-01-01",
      };
    const doc = normalizeRecurringRules({
      rules: many,
      cleared: { r1: "2024-01-01", r200: "2024-01-01", r201: "x" },
    });
    expect(Object.keys(doc.rules)).toHaveLength(100);
    expect(doc.cleared).toEqual({ r200: "2024-01-01" });
    expect(doc.rules.r0).toMatchObject({
      direction: "expense",
      frequency: "monthly",
      dayOfMonth: 1,
      enabled: true,
    });
  });
});
