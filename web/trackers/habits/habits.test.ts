import { describe, expect, it } from "vitest";
import { taskDefaults } from "../../tasks/taskRecord";
import {
  addCheckIn,
  checkInDay,
  habitProgress,
  habitRow,
  habitStats,
  isHabit,
  latestCheckInToday,
  recentCheckInStrip,
  removeCheckIn,
  sortHabits,
} from "./habits";

// Local times: the check-ins' days follow the process time zone.
const at = (day: string, time = "12:00") => new Date(`${day}T${time}:00`).toISOString();
const now = new Date("2025-03-10T15:00:00");
const habit = (id: string, checkIns: string[], dailyTargetCount?: number) =>
  habitRow({ ...taskDefaults(id, at("2025-01-01")), title: id, checkIns, dailyTargetCount });

describe("habit statistics", () => {
  it.each([
    [
      "a run across midnight",
      [at("2025-03-08", "23:50"), at("2025-03-09", "00:10")],
      { longestStreak: 2, currentStreak: 2, todayCount: 0 },
    ],
    [
      "yesterday and the day before, none today",
      [at("2025-03-08"), at("2025-03-09")],
      { currentStreak: 2 },
    ],
    [
      "with today as well",
      [at("2025-03-08"), at("2025-03-09"), at("2025-03-10")],
      { currentStreak: 3, todayCount: 1 },
    ],
    [
      "across a missed day",
      [
        at("2025-03-05"),
        at("2025-03-06"),
        at("2025-03-07"),
        at("2025-03-09"),
        at("2025-03-10"),
        at("2025-03-10", "13:00"),
      ],
      { longestStreak: 3, currentStreak: 2, todayCount: 2, activeDays: 5, totalCount: 6 },
    ],
    [
      "day keys and unreadable texts",
      ["2025-03-10", "nonsense"],
      { todayCount: 1, totalCount: 2, activeDays: 1 },
    ],
    ["none", [], { currentStreak: 0, longestStreak: 0, activeDays: 0 }],
  ])("%s", (_name, checkIns, expected) => {
    expect(habitStats(checkIns, now)).toMatchObject(expected);
  });

  it("reads a day key as its own day and a time as its local day", () => {
    expect(checkInDay("2025-03-10")).toBe("2025-03-10");
    expect(checkInDay(at("2025-03-10", "00:05"))).toBe("2025-03-10");
    expect(checkInDay("not a time")).toBeNull();
  });
});

describe("check-ins", () => {
  it("undo removes only the latest of today's three check-ins", () => {
    let list: string[] = [at("2025-03-09", "20:00")];
    for (const time of ["08:00", "09:00", "10:00"]) list = addCheckIn(list, at("2025-03-10", time));
    const latest = latestCheckInToday(list, now);
    expect(latest).toBe(at("2025-03-10", "10:00"));
    const undone = removeCheckIn(list, latest as string);
    expect(undone).toEqual([
      at("2025-03-09", "20:00"),
      at("2025-03-10", "08:00"),
      at("2025-03-10", "09:00"),
    ]);
    expect(habitStats(undone, now).todayCount).toBe(2);
  });

  it("removes one of two equal texts and has no latest check-in on a quiet day", () => {
    expect(removeCheckIn(["a", "a", "b"], "a")).toEqual(["a", "b"]);
    expect(latestCheckInToday([at("2025-03-09")], now)).toBeNull();
  });

  it("lists the last seven days oldest first", () => {
    const strip = recentCheckInStrip(
      [at("2025-03-10"), at("2025-03-10"), at("2025-03-04")],
      7,
      now,
    );
    expect(strip.map((day) => day.dateKey)).toEqual([
      "2025-03-04",
      "2025-03-05",
      "2025-03-06",
      "2025-03-07",
      "2025-03-08",
      "2025-03-09",
      "2025-03-10",
    ]);
    expect(strip.map((day) => day.count)).toEqual([1, 0, 0, 0, 0, 0, 2]);
  });
});

describe("habit lists", () => {
  it("puts a habit short of its target before a done one, then the longer streak", () => {
    const short = habit("short", [at("2025-03-10", "08:00"), at("2025-03-10", "09:00")], 3);
    const done = habit("done", [at("2025-03-10")]);
    const streak = habit("streak", [at("2025-03-08"), at("2025-03-09")]);
    expect(sortHabits([done, short, streak], now).map((row) => row.id)).toEqual([
      "streak",
      "short",
      "done",
    ]);
    expect(habitProgress([done, short, streak, { ...done, archived: true }], now)).toEqual({
      total: 3,
      doneToday: 1,
    });
  });

  it("knows a habit by its check-ins or a daily target", () => {
    expect(isHabit({ checkIns: [], dailyTargetCount: 2 })).toBe(true);
    expect(isHabit({ checkIns: [], dailyTargetCount: 0 })).toBe(false);
    expect(isHabit({})).toBe(false);
  });
});
