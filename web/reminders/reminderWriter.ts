// Hands reminder lists to the native side one at a time, dropping lists already sent.
import type { Reminder } from "../shell/bridge/reminders";

export type WriteReminders = (owner: string, reminders: readonly Reminder[]) => Promise<unknown>;
export type SendReminders = (owner: string, reminders: readonly Reminder[]) => Promise<void>;

interface Job {
  owner: string;
  reminders: readonly Reminder[];
  key: string;
}

/**
 * At most one write is in flight; lists sent meanwhile collapse into the newest. A list equal to
 * the last one asked for is not written again, unless its write failed.
 */
export function createReminderWriter(write: WriteReminders): SendReminders {
  let pending: Job | undefined;
  let inFlight: Promise<void> | undefined;
  let lastWritten = "";
  let lastRequested = "";

  async function drain(): Promise<void> {
    let failure: { error: unknown } | undefined;
    try {
      while (pending) {
        const job = pending;
        pending = undefined;
        try {
          // Called from a microtask: a write that throws at once must not end the loop before
          // the send that started it has recorded the write in flight.
          await Promise.resolve().then(() => write(job.owner, job.reminders));
          lastWritten = job.key;
          // The newest list is in force, so an earlier failure no longer matters.
          failure = undefined;
        } catch (error) {
          failure = { error };
        }
      }
      if (failure) {
        lastRequested = lastWritten;
        throw failure.error;
      }
    } finally {
      inFlight = undefined;
    }
  }

  return (owner, reminders) => {
    const key = JSON.stringify([owner, reminders]);
    if (key === lastRequested) return inFlight ?? Promise.resolve();
    lastRequested = key;
    pending = { owner, reminders, key };
    inFlight ??= drain();
    return inFlight;
  };
}
