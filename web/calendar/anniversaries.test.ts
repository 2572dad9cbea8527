import { describe, expect, it } from "vitest";
import {
  anniversaryStatus,
  isDayMilestone,
  nextAnniversaryOccurrence,
  nextDayMilestone,
  normalizeAnniversaries,
  normalizeAnniversary,
  sortAnniversaries,
  type Anniversary,
} from "./anniversaries";
import { dayKeyIndex } from "./dayMath";

function anniversary(fields: Partial<Anniversary>): Anniversary {
  const normalized = normalizeAnniversary({ id: "a", title: "Day", date: "2024-01-01", ...fields });
  if (!normalized) throw new Error("invalid fixture");
  return normalized;
}

describe("normalizeAnniversary", () => {
  it("fills defaults and keeps unknown fields", () => {
    expect(
      normalizeAnniversary({ id: " x ", title: "  Wedding ", date: "2020-05-20", note: "keep" }),
    ).toEqual({
      id: "x",
      title: "Wedding",
      date: "2020-05-20",
      mode: "countUp",
      repeatsYearly: true,
      lunar: false,
      createdAt: "1970-01-01T00:00:00.000Z",
      updatedAt: "1970-01-01T00:00:00.000Z",
      note: "keep",
    });
  });

  it.each([
    ["not an object", "2020-01-01"],
    ["an array", [{ id: "a" }]],
    ["an empty id", { id: "  ", title: "T", date: "2020-01-01" }],
    ["a long id", { id: "i".repeat(129), title: "T", date: "2020-01-01" }],
    ["an empty title", { id: "a", title: " ", date: "2020-01-01" }],
    ["an impossible date", { id: "a", title: "T", date: "2023-02-29" }],
    ["a date before 1900", { id: "a", title: "T", date: "1899-12-31" }],
  ])("refuses %s", (_, value) => {
    expect(normalizeAnniversary(value)).toBeNull();
  });

  it("cuts the title and checks the optional fields one by one", () => {
    const result = normalizeAnniversary({
      id: "a",
      title: "t".repeat(80),
      date: "2020-01-01",
      mode: "countdown",
      repeatsYearly: "no",
      emoji: "🎉".repeat(17),
      color: "purple",
      reminderTime: "24:00",
      createdAt: "2025-03-01T08:00:00.000Z",
      updatedAt: "soon",
    })!;
    expect(result.title).toHaveLength(60);
    expect(result.mode).toBe("countdown");
    expect(result.repeatsYearly).toBe(true);
    expect(result.updatedAt).toBe("2025-03-01T08:00:00.000Z");
    expect(result).not.toHaveProperty("emoji");
    expect(result).not.toHaveProperty("color");
    expect(result).not.toHaveProperty("reminderTime");

    const kept = normalizeAnniversary({
      ...result,
      emoji: " 🎂 ",
      color: "sky",
      reminderTime: "08:30",
      repeatsYearly: false,
    })!;
    expect(kept).toMatchObject({
      emoji: "🎂",
      color: "sky",
      reminderTime: "08:30",
      repeatsYearly: false,
    });
  });

  it("keeps lunar only for dates the lunar calendar covers", () => {
    expect(
      normalizeAnniversary({ id: "a", title: "T", date: "1990-06-01", lunar: true })!.lunar,
    ).toBe(true);
    expect(
      normalizeAnniversary({ id: "a", title: "T", date: "1900-01-10", lunar: true })!.lunar,
    ).toBe(false);
    expect(normalizeAnniversary({ id: "a", title: "T", date: "1990-06-01", lunar: 1 })!.lunar).toBe(
      false,
    );
  });
});

describe("normalizeAnniversaries", () => {
  it("keeps the strictly newer copy of an id and sorts by creation then id", () => {
    const list = normalizeAnniversaries([
      { id: "b", title: "old", date: "2020-01-01", updatedAt: "2025-01-01T00:00:00Z" },
      { id: "b", title: "new", date: "2020-01-01", updatedAt: "2025-02-01T00:00:00Z" },
      { id: "b", title: "tie", date: "2020-01-01", updatedAt: "2025-02-01T00:00:00Z" },
      { id: "a", title: "first", date: "2020-01-01" },
      { id: "c", title: "early", date: "2020-01-01", createdAt: "1969-12-31T00:00:00.000Z" },
      "junk",
    ]);
    expect(list.map((item) => [item.id, item.title])).toEqual([
      ["c", "early"],
      ["a", "first"],
      ["b", "new"],
    ]);
    expect(normalizeAnniversaries({ id: "a" })).toEqual([]);
  });
});

describe("nextAnniversaryOccurrence", () => {
  const day = (key: string) => dayKeyIndex(key)!;

  it.each([
    ["solar, later this year", { date: "2000-06-15" }, "2025-03-01", "2025-06-15", 25],
    ["solar, next year", { date: "2000-01-15" }, "2025-03-01", "2026-01-15", 26],
    ["solar, before its own date", { date: "2030-01-15" }, "2025-03-01", "2030-01-15", 0],
    ["29 February in a common year", { date: "2024-02-29" }, "2025-01-10", "2025-02-28", 1],
    ["29 February in a leap year", { date: "2024-02-29" }, "2027-03-01", "2028-02-29", 4],
    // Lunar 7/30 of 2025; the 7th month of 2026 has 29 days.
    [
      "lunar day 30 in a 29-day month",
      { date: "2025-09-21", lunar: true },
      "2026-01-10",
      "2026-09-10",
      1,
    ],
    // Born in the leap 6th month of 2025: returns in the regular 6th month.
    ["lunar leap month", { date: "2025-08-03", lunar: true }, "2025-08-10", "2026-07-23", 1],
  ])("%s", (_, fields, from, expected, years) => {
    expect(nextAnniversaryOccurrence(anniversary(fields), day(from))).toEqual({
      dayNumber: day(expected),
      years,
    });
  });

  it("has no lunar return beyond the lunar table", () => {
    expect(
      nextAnniversaryOccurrence(
        anniversary({ date: "2000-06-01", lunar: true }),
        day("2100-12-20"),
      ),
    ).toBeNull();
  });
});

describe("milestones", () => {
  it.each([
    [100, true],
    [0, false],
    [520, true],
    [1314, true],
    [150, false],
  ])("day %i is a milestone: %s", (days, expected) => {
    expect(isDayMilestone(days)).toBe(expected);
  });

  it.each([
    [450, 500],
    [510, 520],
    [520, 600],
    [1250, 1300],
    [1300, 1314],
  ])("after day %i comes %i", (days, next) => {
    expect(nextDayMilestone(days)).toBe(next);
  });
});

describe("anniversaryStatus", () => {
  const countUp = anniversary({ date: "2024-01-01", mode: "countUp" });

  it.each([
    ["its first day", "2024-01-01", 1, null, { kind: "days", value: 100 }, "2024-04-09", 99],
    [
      "day 100",
      "2024-04-09",
      100,
      { kind: "days", value: 100 },
      { kind: "days", value: 200 },
      "2024-04-09",
      0,
    ],
    [
      "one year",
      "2025-01-01",
      367,
      { kind: "years", value: 1 },
      { kind: "days", value: 400 },
      "2025-01-01",
      0,
    ],
    ["day 450", "2025-03-25", 450, null, { kind: "days", value: 500 }, "2025-05-14", 50],
    ["day 510", "2025-05-24", 510, null, { kind: "days", value: 520 }, "2025-06-03", 10],
    ["day 650", "2025-10-11", 650, null, { kind: "days", value: 700 }, "2025-11-30", 50],
    // Day 800 is 2026-03-10; the second year (2026-01-01) comes before it.
    ["day 720", "2025-12-20", 720, null, { kind: "years", value: 2 }, "2026-01-01", 12],
  ])("count-up on %s", (_, today, days, milestone, nextMilestone, nextDate, until) => {
    expect(anniversaryStatus(countUp, today)).toEqual({
      kind: "countUp",
      days,
      nextDate,
      daysUntilNext: until,
      milestone,
      nextMilestone,
    });
  });

  it("counts down to a count-up that has not begun", () => {
    expect(anniversaryStatus(countUp, "2023-12-22")).toMatchObject({
      kind: "countdown",
      days: 10,
      daysUntilNext: 10,
      nextDate: "2024-01-01",
      milestone: null,
    });
  });

  it.each([
    [
      "yearly, coming",
      { repeatsYearly: true, date: "2024-02-29" },
      "2025-02-01",
      "countdown",
      27,
      "2025-02-28",
    ],
    [
      "yearly, today",
      { repeatsYearly: true, date: "2020-05-20" },
      "2025-05-20",
      "today",
      0,
      "2025-05-20",
    ],
    [
      "yearly, before its first date",
      { repeatsYearly: true, date: "2026-01-01" },
      "2025-12-30",
      "countdown",
      2,
      "2026-01-01",
    ],
    [
      "once, coming",
      { repeatsYearly: false, date: "2025-06-01" },
      "2025-05-30",
      "countdown",
      2,
      "2025-06-01",
    ],
    [
      "once, today",
      { repeatsYearly: false, date: "2025-06-01" },
      "2025-06-01",
      "today",
      0,
      "2025-06-01",
    ],
    [
      "once, passed",
      { repeatsYearly: false, date: "2025-06-01" },
      "2025-06-11",
      "passed",
      10,
      null,
    ],
  ])("countdown %s", (_, fields, today, kind, days, nextDate) => {
    const status = anniversaryStatus(anniversary({ mode: "countdown", ...fields }), today);
    expect(status).toEqual({
      kind,
      days,
      nextDate,
      daysUntilNext: nextDate === null ? null : days,
      milestone: null,
      nextMilestone: null,
    });
  });

  it("is null for an invalid today", () => {
    expect(anniversaryStatus(countUp, "2025-02-30")).toBeNull();
  });
});

describe("sortAnniversaries", () => {
  it("puts the soonest first and passed ones last", () => {
    const list = [
      anniversary({ id: "passed", mode: "countdown", repeatsYearly: false, date: "2025-01-01" }),
      anniversary({ id: "far", mode: "countdown", date: "2000-12-01" }),
      anniversary({ id: "soon", mode: "countdown", date: "2000-06-10" }),
      anniversary({ id: "same-b", mode: "countdown", date: "2000-06-20" }),
      anniversary({ id: "same-a", mode: "countdown", date: "2000-06-20" }),
    ];
    expect(sortAnniversaries(list, "2025-06-01").map((item) => item.id)).toEqual([
      "soon",
      "same-a",
      "same-b",
      "far",
      "passed",
    ]);
  });
});
