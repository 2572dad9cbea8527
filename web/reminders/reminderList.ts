// The bounds every reminder list keeps before it crosses to the native reminder service.
import type { Reminder } from "../shell/bridge/reminders";

/** 2100-01-01T00:00:00Z, the latest moment the native side accepts. */
export const REMINDER_TIME_LIMIT = 4_102_444_800_000;
export const MAX_REMINDERS = 2_000;

// Ids are file-safe on the native side: no path separators and no control characters.
const UNSAFE_ID = /[/\\\p{Cc}]/u;

export function isDeliverable(reminder: Reminder): boolean {
  return (
    Number.isFinite(reminder.at) &&
    reminder.at > 0 &&
    reminder.at <= REMINDER_TIME_LIMIT &&
    reminder.title.trim() !== "" &&
    !UNSAFE_ID.test(reminder.id)
  );
}

/** Sorted by time (ties keep their order) and cut to the first 2,000. */
export function earliestReminders(reminders: readonly Reminder[]): Reminder[] {
  return [...reminders].sort((a, b) => a.at - b.at).slice(0, MAX_REMINDERS);
}
