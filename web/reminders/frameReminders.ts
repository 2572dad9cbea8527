// The reminder list the main window hands to the native reminder service.
import type { Reminder } from "../shell/bridge/reminders";
import type { Account, FocusTimer } from "../tasks/workspaceTypes";
import { buildDailyNotifications } from "./dailyNotifications";
import { dailyNotificationOptions, moodDaysOf } from "./dailyOptions";
import { earliestReminders } from "./reminderList";
import { buildTaskReminders } from "./taskReminders";

export interface ReminderListInput {
  account: Account;
  owner: string;
  timer: FocusTimer | null;
  /** The settings switch for task and timer notifications. */
  notifications: boolean;
  /** The current time in milliseconds. */
  now: number;
  locale: string;
}

/**
 * Empty while notifications are off; else the task and timer reminders followed by the daily
 * notifications (built from the start of the current minute), earliest first, at most 2,000.
 */
export function reminderListFor(input: ReminderListInput): Reminder[] {
  const { account, owner, timer, notifications, now, locale } = input;
  if (!notifications) return [];
  const midnight = new Date(now);
  midnight.setHours(0, 0, 0, 0);
  const minute = now - (now % 60_000);
  return earliestReminders([
    ...buildTaskReminders(account.tasks, midnight.getTime(), timer, owner),
    ...buildDailyNotifications(
      account.tasks,
      moodDaysOf(account),
      minute,
      locale,
      dailyNotificationOptions(account),
    ),
  ]);
}
