// The account's settings for the daily notifications.
import { isObject } from "../tasks/structure/text";
import type { Account } from "../tasks/workspaceTypes";
import type { DailyNotificationOptions } from "./dailyNotifications";

const STORED_CLOCK_TIME = /^\d{2}:\d{2}$/;

function storedTime(value: unknown, fallback: string): string {
  return typeof value === "string" && STORED_CLOCK_TIME.test(value) ? value : fallback;
}

/** Read from the account's switches and its `reminderPrefs`; a switch missing there is on. */
export function dailyNotificationOptions(account: Account): DailyNotificationOptions {
  const preferences = isObject(account.cloudPreferences) ? account.cloudPreferences : {};
  const prefs = isObject(preferences.reminderPrefs) ? preferences.reminderPrefs : {};
  return {
    morning: account.desktopMorningBriefEnabled === true,
    mood: account.desktopMoodReminderEnabled === true,
    morningBriefTime: storedTime(prefs.morningBriefTime, "08:00"),
    moodReminderTime: storedTime(prefs.moodReminderTime, "21:00"),
    dorvoNudgesEnabled: prefs.dorvoNudgesEnabled !== false,
    streakReminderEnabled: prefs.streakReminderEnabled !== false,
  };
}

/** The days that already have a mood entry. */
export function moodDaysOf(account: Account): string[] {
  return Array.isArray(account.moodEntries) ? account.moodEntries.map((entry) => entry.day) : [];
}
