import { describe, expect, it } from "vitest";
import { createAccount } from "../../tasks/workspace";
import { taskDefaults } from "../../tasks/taskRecord";
import type { Account } from "../../tasks/workspaceTypes";
import {
  chooseMood,
  clearMood,
  leadingBlankCells,
  monthMoodStats,
  weeklyPortraitCounts,
} from "./moods";

const now = new Date("2025-03-12T15:00:00"); // a Wednesday
let ids = 0;
const newId = () => `id-${(ids += 1)}`;

describe("choosing and clearing moods", () => {
  it("keeps one entry per day with the first id and the time of the second choice", () => {
    const first = chooseMood(
      createAccount(),
      "2025-03-10",
      "happy",
      "",
      new Date("2025-03-10T09:00:00"),
      newId,
    );
    const second = chooseMood(first, "2025-03-10", "sad", "rain", now, newId);
    expect(second.moodEntries).toEqual([
      {
        id: first.moodEntries[0].id,
        day: "2025-03-10",
        mood: "sad",
        note: "rain",
        createdAt: now.toISOString(),
      },
    ]);
  });

  it("takes a cleared day out of the cleared list and ignores a future day", () => {
    const cleared = clearMood(
      chooseMood(createAccount(), "2025-03-10", "happy", "", now, newId),
      "2025-03-10",
      now,
    );
    expect(cleared.moodEntries).toEqual([]);
    expect(cleared.moodDeleted).toEqual({ "2025-03-10": now.toISOString() });
    expect(chooseMood(cleared, "2025-03-10", "idle", "", now, newId).moodDeleted).toEqual({});
    expect(chooseMood(cleared, "2025-03-13", "idle", "", now, newId)).toBe(cleared);
  });
});

describe("monthMoodStats", () => {
  const entry = (day: string, mood: string) => ({ id: day, day, mood, note: "", createdAt: "" });
  const entries = [
    entry("2025-02-27", "happy"),
    entry("2025-03-01", "sad"),
    entry("2025-03-02", "happy"),
    entry("2025-03-03", "happy"),
    entry("2025-03-04", "calm"),
  ];

  it("counts known moods of the month only, and reads empty for a month without any", () => {
    expect(monthMoodStats(entries, [], "2025-03")).toMatchObject({
      daysLogged: 3,
      topMood: "happy",
    });
    expect(monthMoodStats([entry("2025-02-27", "happy")], [], "2025-03")).toMatchObject({
      daysLogged: 0,
      topMood: null,
    });
  });

  it("breaks a tie by the mood met first and counts tasks that are not goals", () => {
    const tasks = [
      { ...taskDefaults("a", ""), isCompleted: true },
      { ...taskDefaults("b", "") },
      { ...taskDefaults("g", ""), isCompleted: true, structure: { goal: { target: "x" } } },
    ];
    expect(monthMoodStats(entries.slice(1, 3), tasks, "2025-03")).toMatchObject({
      topMood: "sad",
      tasksCompleted: 1,
      tasksTotal: 2,
    });
  });
});

describe("month grid and weekly portrait", () => {
  it.each([
    ["2025-06", "sunday", 0],
    ["2025-06", "monday", 6],
    ["2025-03", "monday", 5],
    ["2025-09", "monday", 0],
  ] as const)("%s starting %s has %i blank cells", (month, weekStart, blanks) => {
    expect(leadingBlankCells(month, weekStart)).toBe(blanks);
  });

  it("counts only this week's moods and completions", () => {
    const account: Account = {
      ...createAccount(),
      moodEntries: ["2025-03-09", "2025-03-10", "2025-03-12"].map((day) => ({
        id: day,
        day,
        mood: "happy",
        note: "",
        createdAt: "",
      })),
      tasks: [
        { ...taskDefaults("old", ""), isCompleted: true, completedDates: ["2025-03-02"] },
        { ...taskDefaults("new", ""), isCompleted: true, completedDates: ["2025-03-11"] },
      ],
    };
    expect(weeklyPortraitCounts(account, now, "monday")).toEqual({ moods: 2, tasks: 1 });
    expect(weeklyPortraitCounts(account, now, "sunday")).toEqual({ moods: 3, tasks: 1 });
  });
});
