import { beforeAll, describe, expect, it } from "vitest";
import { loadLocale } from "../shell/localisation";
import { createTask } from "../tasks/taskRecord";
import type { Task } from "../tasks/taskTypes";
import type { Account } from "../tasks/workspaceTypes";
import { parseClockTime } from "./clockTime";
import {
  buildDailyNotifications,
  moodStreak,
  type DailyNotificationOptions,
} from "./dailyNotifications";
import { dailyNotificationOptions } from "./dailyOptions";

const NOW = new Date(2025, 4, 6, 12, 0).getTime();
const at = (day: string, time: string) => new Date(`${day}T${time}`).getTime();

const ALL_ON: DailyNotificationOptions = {
  morning: true,
  mood: true,
  morningBriefTime: "08:00",
  moodReminderTime: "21:00",
  dorvoNudgesEnabled: true,
  streakReminderEnabled: true,
};

function task(id: string, members: Partial<Task> = {}): Task {
  return createTask({ id, title: id, createdAt: "2025-01-01T00:00:00.000Z", ...members });
}

beforeAll(async () => {
  await Promise.all([loadLocale("en"), loadLocale("zh-CN")]);
});

describe("parseClockTime", () => {
  it.each<[string, unknown, [number, number]]>([
    ["hour and minute", "7:05", [7, 5]],
    ["two-digit hour", "21:30", [21, 30]],
    ["surrounding spaces", " 06:15 ", [6, 15]],
    ["midnight", "0:00", [0, 0]],
    ["a one-digit minute", "7:5", [8, 0]],
    ["hour 24", "24:00", [8, 0]],
    ["minute 60", "08:60", [8, 0]],
    ["seconds", "08:00:00", [8, 0]],
    ["not a text", 800, [8, 0]],
  ])("%s", (_name, text, [hour, minute]) => {
    expect(parseClockTime(text, 8)).toEqual({ hour, minute });
  });
});

describe("dailyNotificationOptions", () => {
  const account = (members: Record<string, unknown>) =>
    ({ tasks: [], deleted: {}, chats: [], moodEntries: [], ...members }) as Account;

  it("reads switches strictly and defaults the rest to on", () => {
    expect(dailyNotificationOptions(account({ desktopMorningBriefEnabled: "yes" }))).toEqual({
      morning: false,
      mood: false,
      morningBriefTime: "08:00",
      moodReminderTime: "21:00",
      dorvoNudgesEnabled: true,
      streakReminderEnabled: true,
    });
  });

  it("takes stored times only in the two-digit form", () => {
    const prefs = {
      morningBriefTime: "7:05",
      moodReminderTime: "22:15",
      dorvoNudgesEnabled: false,
      streakReminderEnabled: false,
    };
    const options = dailyNotificationOptions(
      account({
        desktopMorningBriefEnabled: true,
        desktopMoodReminderEnabled: true,
        cloudPreferences: { reminderPrefs: prefs },
      }),
    );
    expect(options).toEqual({
      morning: true,
      mood: true,
      morningBriefTime: "08:00",
      moodReminderTime: "22:15",
      dorvoNudgesEnabled: false,
      streakReminderEnabled: false,
    });
  });
});

describe("moodStreak", () => {
  it.each<[string, string[], string, number]>([
    ["no entries", [], "2025-05-06", 0],
    ["a run up to yesterday", ["2025-05-03", "2025-05-04", "2025-05-05"], "2025-05-06", 3],
    ["today's entry is not counted", ["2025-05-05", "2025-05-06"], "2025-05-06", 1],
    [
      "a gap ends the run",
      ["2025-05-01", "2025-05-02", "2025-05-04", "2025-05-05"],
      "2025-05-06",
      2,
    ],
    ["no entry yesterday", ["2025-05-03", "2025-05-04"], "2025-05-06", 0],
    ["across a month", ["2025-04-30", "2025-05-01", "2025-05-02"], "2025-05-03", 3],
  ])("%s", (_name, days, day, count) => {
    expect(moodStreak(days, day)).toBe(count);
  });
});

describe("buildDailyNotifications", () => {
  it("schedules each kind per day, leaving out times more than a day past", () => {
    const tasks = [task("call", { startTime: "2025-05-06T09:30" })];
    const ids = buildDailyNotifications(tasks, ["2025-05-04"], NOW, "en", ALL_ON).map(
      (reminder) => `${reminder.id} ${new Date(reminder.at).getHours()}`,
    );
    expect(ids).toEqual([
      "mood:2025-05-05 21",
      "streak:2025-05-05 20",
      "morning:2025-05-06 8",
      "mood:2025-05-06 21",
      "dorvo-nudge:2025-05-06 15",
      "mood:2025-05-07 21",
      "mood:2025-05-08 21",
    ]);
  });

  it("uses the brief and mood times given", () => {
    const options = { ...ALL_ON, morningBriefTime: "7:05", moodReminderTime: "bad" };
    const reminders = buildDailyNotifications(
      [task("a", { startTime: "2025-05-07" })],
      [],
      NOW,
      "en",
      options,
    );
    expect(reminders.find((reminder) => reminder.id === "morning:2025-05-07")?.at).toBe(
      at("2025-05-07", "07:05"),
    );
    expect(reminders.find((reminder) => reminder.id === "mood:2025-05-07")?.at).toBe(
      at("2025-05-07", "21:00"),
    );
  });

  it("adds neither the mood nor the streak reminder on a day with a mood entry", () => {
    const moodDays = ["2025-05-04", "2025-05-05", "2025-05-06"];
    const ids = buildDailyNotifications([], moodDays, NOW, "en", ALL_ON).map(
      (reminder) => reminder.id,
    );
    expect(ids.filter((id) => id.endsWith("2025-05-06"))).toEqual([]);
    expect(ids).toContain("streak:2025-05-07");
  });

  it("counts the streak as the run of days with a mood entry up to the day before", () => {
    const moodDays = ["2025-04-01", "2025-05-03", "2025-05-04", "2025-05-05"];
    const streak = buildDailyNotifications([], moodDays, NOW, "en", ALL_ON).filter((reminder) =>
      reminder.id.startsWith("streak:"),
    );
    expect(streak.map((reminder) => [reminder.id, reminder.title, reminder.body])).toEqual([
      ["streak:2025-05-06", "Keep your streak going", "Day 3 streak — check in before midnight."],
    ]);
  });

  it("leaves every kind out when switched off", () => {
    const options = {
      ...ALL_ON,
      morning: false,
      mood: false,
      dorvoNudgesEnabled: false,
      streakReminderEnabled: false,
    };
    const tasks = [task("call", { startTime: "2025-05-06T09:30" })];
    expect(buildDailyNotifications(tasks, ["2025-05-05"], NOW, "en", options)).toEqual([]);
  });

  describe("morning brief", () => {
    const brief = (tasks: Task[], locale = "en", day = "2025-05-06") =>
      buildDailyNotifications(tasks, [], NOW, locale, ALL_ON).find(
        (reminder) => reminder.id === `morning:${day}`,
      );

    it("names the count and the earliest timed entry", () => {
      const tasks = [
        task("Read"),
        task("Read", { startTime: "2025-05-06" }),
        task("Lunch", { startTime: "2025-05-06T12:00" }),
        task("Standup", { deadline: "2025-05-06T09:30", startTime: "2025-05-06T11:00" }),
        task("Gym", { reminderAt: "2025-05-06T09:30", startTime: "2025-05-06T07:00" }),
      ];
      const reminder = brief(tasks);
      expect(reminder?.title).toBe("4 things today");
      expect(reminder?.body).toMatch(/^First up at 9:30\sAM: Gym$/);
      expect(reminder?.at).toBe(at("2025-05-06", "08:00"));
    });

    it("leads with an untimed entry when none has a moment on the day", () => {
      const tasks = [
        task("Pack", {
          startTime: "2025-05-06",
          calendarAllDay: true,
          reminderAt: "2025-05-06T06:00",
        }),
        task("Later", { reminderAt: "2025-05-07T09:00", startTime: "2025-05-06" }),
      ];
      expect(brief(tasks)).toMatchObject({ title: "2 things today", body: "Start with “Pack”" });
      expect(brief(tasks.slice(0, 1), "zh-CN")).toMatchObject({
        title: "今天有 1 件事",
        body: "先从“Pack”开始吧",
      });
    });

    it("leaves out what is not planned for the day", () => {
      const day = { startTime: "2025-05-06T10:00" };
      const tasks = [
        task("completed", { ...day, isCompleted: true, completedDates: ["2025-05-06"] }),
        task("archived", { ...day, archivedAt: "2025-05-01T00:00:00.000Z" }),
        task("memo", { ...day, structure: { memo: { enabled: true } } as Task["structure"] }),
        task("parcel", { ...day, structure: { parcel: { codes: ["SF1"] } } as Task["structure"] }),
        task("goal", { ...day, structure: { goal: { target: "" } } as Task["structure"] }),
        task("tomorrow", { startTime: "2025-05-07T10:00" }),
        task("done today", {
          startTime: "2025-05-01T08:00",
          recurrenceFrequency: "daily",
          completedDates: ["2025-05-06"],
        }),
      ];
      expect(brief(tasks)).toBeUndefined();
    });

    it("cuts the body to 500 code points", () => {
      const reminder = brief([task("😀".repeat(600), { startTime: "2025-05-06" })]);
      expect([...(reminder?.body ?? "")]).toHaveLength(500);
    });
  });

  it("counts in the check-in only the day's entries that are still open", () => {
    const tasks = [
      task("today", { startTime: "2025-05-06T10:00" }),
      task("done today", {
        startTime: "2025-05-06T11:00",
        isCompleted: true,
        completedDates: ["2025-05-06"],
      }),
      task("tomorrow", { startTime: "2025-05-07T10:00" }),
      task("undated"),
      task("daily", {
        startTime: "2025-05-01T08:00",
        recurrenceFrequency: "daily",
        completedDates: ["2025-05-07"],
      }),
    ];
    const nudges = buildDailyNotifications(tasks, [], NOW, "en", ALL_ON)
      .filter((reminder) => reminder.id.startsWith("dorvo-nudge:"))
      .map((reminder) => [reminder.id, reminder.title, reminder.body]);
    expect(nudges).toEqual([
      ["dorvo-nudge:2025-05-05", "Dorvo check-in", "1 items left today."],
      ["dorvo-nudge:2025-05-06", "Dorvo check-in", "2 items left today."],
      ["dorvo-nudge:2025-05-07", "Dorvo check-in", "1 items left today."],
      ["dorvo-nudge:2025-05-08", "Dorvo check-in", "1 items left today."],
    ]);
  });
});
