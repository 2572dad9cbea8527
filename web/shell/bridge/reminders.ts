import { invoke } from "./native";
import { isDesktop } from "./platform";

export interface Reminder {
  id: string;
  title: string;
  body?: string;
  at: number;
}

const PREVIEW_INTERVAL_MS = 5_000;
const PREVIEW_MAX_OVERDUE_MS = 86_400_000;
const PREVIEW_MARK_PREFIX = "vellacor-preview-reminder:";

let previewTimer: ReturnType<typeof setInterval> | undefined;

export async function notify(title: string, body: string): Promise<void> {
  if (isDesktop) return invoke("notify", { title, body });
  if (typeof Notification === "undefined" || Notification.permission !== "granted") {
    throw new Error("Browser notification permission is unavailable.");
  }
  new Notification(title, { body });
}

// Hands the owner's reminders to the native reminder service; the browser preview shows
// them itself while the page is open.
export async function setReminders(
  ownerId: string,
  reminders: readonly Reminder[],
): Promise<unknown> {
  if (isDesktop) {
    const list = reminders.map((reminder) => ({ ...reminder, body: reminder.body ?? "" }));
    return invoke("set_reminders", { ownerId, reminders: list });
  }
  startPreviewDelivery(ownerId, [...reminders]);
  return null;
}

function startPreviewDelivery(ownerId: string, reminders: Reminder[]): void {
  if (previewTimer !== undefined) clearInterval(previewTimer);
  previewTimer = undefined;
  if (reminders.length === 0) return;
  previewTimer = setInterval(() => deliverDue(ownerId, reminders), PREVIEW_INTERVAL_MS);
}

// Each reminder is delivered once per browser session; one that is more than a day
// overdue when first seen is only marked, never shown.
function deliverDue(ownerId: string, reminders: Reminder[]): void {
  const now = Date.now();
  for (const reminder of reminders) {
    if (reminder.at > now) continue;
    const mark = PREVIEW_MARK_PREFIX + JSON.stringify([ownerId, reminder.id, reminder.at]);
    if (sessionStorage.getItem(mark) !== null) continue;
    sessionStorage.setItem(mark, "delivered");
    if (now - reminder.at < PREVIEW_MAX_OVERDUE_MS) {
      notify(reminder.title, reminder.body ?? "").catch(() => {});
    }
  }
}
