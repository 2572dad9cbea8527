import { describe, expect, it } from "vitest";
import { taskDefaults } from "../../tasks/taskRecord";
import type { Task } from "../../tasks/taskTypes";
import {
  completionRecords,
  currentCompletionStreak,
  earliestReviewYear,
  heatLevel,
  yearReviewStats,
  type CompletionRecord,
} from "./yearStats";

const task = (id: string, fields: Partial<Task> = {}): Task => ({
  ...taskDefaults(id, "2025-01-10T08:00:00"),
  ...fields,
});
const done = (id: string, fields: Partial<Task> = {}) =>
  task(id, { isCompleted: true, category: "work", ...fields });
const daily = (fields: Partial<Task> = {}) =>
  task("abc", {
    category: "life",
    startTime: "2025-03-01T09:00",
    recurrenceFrequency: "daily",
    recurrenceStartDate: "2025-03-01",
    ...fields,
  });
const brief = (records: CompletionRecord[]) =>
  records.map((record) => `${record.id}@${record.date}:${record.category}`).sort();

describe("completionRecords", () => {
  it.each([
    [
      "twice on one day counts once",
      done("a", { completedDates: ["2025-03-04", "2025-03-04"] }),
      ["a@2025-03-04:work"],
    ],
    ["not completed", task("a", { completedDates: ["2025-03-04"] }), []],
    [
      "a goal",
      done("a", {
        completedDates: ["2025-03-04"],
        structure: { goal: { target: "3" } } as Task["structure"],
      }),
      [],
    ],
    [
      "a parcel",
      done("a", {
        completedDates: ["2025-03-04"],
        structure: { parcel: { codes: ["X1"] } } as Task["structure"],
      }),
      [],
    ],
    [
      "without dates, its last change",
      done("a", { updatedAt: "2025-06-02T12:00:00" }),
      ["a@2025-06-02:work"],
    ],
  ])("a one-off task: %s", (_name, input, expected) => {
    expect(brief(completionRecords([input]))).toEqual(expected);
  });

  it("takes a one-off task's day from its completion time, not its later edit", () => {
    const renamed = done("a", {
      completedDates: [],
      updatedAt: "2025-09-30T12:00:00",
      structure: { completionTimes: { "2025-03-04": new Date(2025, 2, 4, 10).toISOString() } },
    });
    expect(brief(completionRecords([renamed]))).toEqual(["a@2025-03-04:work"]);
  });

  it("counts series days, skips cancelled ones and uses an occurrence's own version", () => {
    const series = daily({
      completedDates: ["2025-03-02", "2025-03-04", "2025-03-05"],
      recurrenceState: {
        exceptions: {
          "2025-03-04": { cancelled: true },
          "2025-03-05": { task: { category: "health" } as never },
        },
        revisions: [],
      },
    });
    expect(brief(completionRecords([series]))).toEqual([
      "abc::2025-03-02@2025-03-02:life",
      "abc::2025-03-05@2025-03-05:health",
    ]);
  });

  it("skips a materialised occurrence while its series exists, and counts it otherwise", () => {
    const occurrence = done("abc::2025-03-04", { completedDates: ["2025-03-04"] });
    const series = daily({ completedDates: ["2025-03-04"] });
    expect(brief(completionRecords([series, occurrence]))).toEqual([
      "abc::2025-03-04@2025-03-04:life",
    ]);
    expect(brief(completionRecords([occurrence]))).toEqual(["abc::2025-03-04@2025-03-04:work"]);
  });
});

describe("yearReviewStats", () => {
  const records: CompletionRecord[] = [
    { id: "a", date: "2025-01-30", category: "work" },
    { id: "a", date: "2025-01-30", category: "work" },
    { id: "b", date: "2025-01-31", category: "life" },
    { id: "c", date: "2025-02-01", category: "work" },
    { id: "d", date: "2025-02-03", category: "" },
    { id: "e", date: "2025-02-04", category: "life" },
    { id: "f", date: "2025-02-05", category: "life" },
    { id: "x", date: "2024-12-31", category: "work" },
  ];

  it("counts distinct completions by day, month and category", () => {
    const stats = yearReviewStats(records, 2025);
    expect(stats).toMatchObject({ totalCompleted: 6, daysActive: 6 });
    expect(stats.days).toHaveLength(365);
    expect(stats.months.slice(0, 3).map((month) => month.count)).toEqual([2, 4, 0]);
    expect(stats.categories).toEqual([
      { category: "life", count: 3 },
      { category: "work", count: 2 },
      { category: "", count: 1 },
    ]);
  });

  it("finds the first longest run across a month end", () => {
    expect(yearReviewStats(records, 2025).longestStreak).toEqual({
      days: 3,
      start: "2025-01-30",
      end: "2025-02-01",
    });
    expect(yearReviewStats([], 2024)).toMatchObject({
      longestStreak: { days: 0, start: "", end: "" },
      days: expect.arrayContaining([{ date: "2024-02-29", count: 0 }]),
    });
  });

  it.each([1899, 10000, 2025.5, Number.NaN])("refuses the year %s", (year) => {
    expect(() => yearReviewStats([], year)).toThrow(new RangeError("Invalid review year"));
  });
});

describe("currentCompletionStreak and earliestReviewYear", () => {
  const on = (...dates: string[]) => dates.map((date) => ({ id: date, date, category: "" }));
  const noon = new Date(2025, 2, 10, 12);

  it.each([
    ["through today", on("2025-03-08", "2025-03-09", "2025-03-10"), 3],
    ["from yesterday when today has none", on("2025-03-08", "2025-03-09"), 2],
    ["broken by a missed day", on("2025-03-07", "2025-03-09", "2025-03-10"), 2],
    ["none yesterday or today", on("2025-03-08"), 0],
  ])("counts %s", (_name, records, streak) => {
    expect(currentCompletionStreak(records, noon)).toBe(streak);
  });

  it("offers the year before the current one with no tasks and goes back to the oldest", () => {
    expect(earliestReviewYear([], [], 2025)).toBe(2025);
    expect(earliestReviewYear([task("a", { createdAt: "2019-05-01T10:00:00" })], [], 2025)).toBe(
      2019,
    );
    expect(earliestReviewYear([], on("1850-01-01"), 2025)).toBe(2025);
  });
});

describe("heatLevel", () => {
  it.each([
    [0, 8, 0],
    [1, 8, 1],
    [2, 8, 1],
    [3, 8, 2],
    [8, 8, 4],
    [1, 0, 4],
  ])("%i of %i is level %i", (count, max, level) => {
    expect(heatLevel(count, max)).toBe(level);
  });
});
