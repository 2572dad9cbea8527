import { describe, expect, it } from "vitest";
import { createTask } from "../tasks/taskRecord";
import { createAccount } from "../tasks/workspace";
import type { Account, FocusTimer } from "../tasks/workspaceTypes";
import { reminderListFor } from "./frameReminders";

const NOW = new Date(2026, 2, 10, 9, 30, 42).getTime();

function account(members: Partial<Account> = {}): Account {
  return { ...createAccount(), ...members };
}

const input = (members: Partial<Parameters<typeof reminderListFor>[0]> = {}) => ({
  account: account(),
  owner: "guest",
  timer: null,
  notifications: true,
  now: NOW,
  locale: "en",
  ...members,
});

describe("reminderListFor", () => {
  it("is empty while notifications are off", () => {
    const tasks = [createTask({ title: "A", startTime: "2026-03-10T12:00" })];
    expect(reminderListFor(input({ account: account({ tasks }), notifications: false }))).toEqual(
      [],
    );
  });

  it("puts task, timer and daily reminders together in time order", () => {
    const tasks = [
      createTask({ id: "late", title: "Late", startTime: "2026-03-10T18:00" }),
      createTask({ id: "early", title: "Early", startTime: "2026-03-10T11:00" }),
    ];
    const timer: FocusTimer = {
      owner: "guest",
      taskId: "early",
      durationMs: 600_000,
      remainingMs: 600_000,
      endsAt: NOW + 600_000,
    };
    const list = reminderListFor(
      input({ account: account({ tasks, desktopMorningBriefEnabled: true }), timer }),
    );
    const ids = list.map((reminder) => reminder.id);
    expect(ids).toContain(`focus:early:${NOW + 600_000}`);
    expect(ids).toContain("morning:2026-03-10");
    expect(ids).toContain("dorvo-nudge:2026-03-10");
    expect(ids.indexOf(`focus:early:${NOW + 600_000}`)).toBeLessThan(
      ids.indexOf(`early:start:${new Date(2026, 2, 10, 11, 0).getTime()}`),
    );
    expect(list.map((reminder) => reminder.at)).toEqual(
      [...list.map((reminder) => reminder.at)].sort((a, b) => a - b),
    );
  });

  it("builds the daily notifications from the start of the minute", () => {
    const list = reminderListFor(input({ account: account({ desktopMoodReminderEnabled: true }) }));
    const moodYesterday = list.find((reminder) => reminder.id === "mood:2026-03-09");
    expect(moodYesterday?.at).toBe(new Date(2026, 2, 9, 21, 0).getTime());
  });

  it("keeps the earliest 2,000 of 2,500", () => {
    const tasks = Array.from({ length: 2_500 }, (_, index) =>
      createTask({
        id: `t${index}`,
        title: `Task ${index}`,
        reminderAt: new Date(NOW + (2_500 - index) * 60_000).toISOString(),
      }),
    );
    const list = reminderListFor(
      input({
        account: account({
          tasks,
          cloudPreferences: {
            reminderPrefs: { dorvoNudgesEnabled: false, streakReminderEnabled: false },
          },
        }),
      }),
    );
    expect(list).toHaveLength(2_000);
    expect(list[0].id).toBe(`t2499:start:${NOW + 60_000}`);
    expect(list.at(-1)!.id).toBe(`t500:start:${NOW + 2_000 * 60_000}`);
  });
});
