// Keeps the native reminder service in step with the workspace: the reminder list goes
// through one writer whenever the owner or the list change, and delivery failures reach the
// status line.
import { useEffect, useMemo, useRef, useState } from "react";
import { createReminderWriter } from "../../reminders/reminderWriter";
import type { Workspace } from "../../tasks/workspaceTypes";
import { isDesktop, textPlatform, type TextPlatform } from "../../shell/bridge";
import { invoke } from "../../shell/bridge/native";
import { chineseTextTag } from "../../shell/localisation";
import { useNativeEvent } from "../../shell/bridge/useNativeEvent";

export const REMINDER_ERROR_EVENT = "desktop-reminder-error";

export function scheduleFailureText(locale: string): string {
  return locale.startsWith("zh")
    ? chineseTextTag(locale)`提醒未能排程，請重試。`
    : "Could not schedule reminders. Please retry.";
}

/** What the page says when the system could not show a reminder. */
export function reminderErrorText(locale: string, platform: TextPlatform = textPlatform) {
  const zh = chineseTextTag(locale);
  const isZh = locale.startsWith("zh");
  if (platform === "macos") {
    return isZh
      ? zh`macOS 未能顯示提醒，請到「系統設定 › 通知」允許 Vellacor。`
      : "macOS could not display a reminder. Allow Vellacor in System Settings › Notifications.";
  }
  if (platform === "windows") {
    return isZh
      ? zh`Windows 未能顯示提醒，請檢查通知設定。`
      : "Windows could not display a reminder. Check notification settings.";
  }
  return isZh
    ? zh`桌面通知未能顯示。請確認通知服務正在執行，並允許 Vellacor 顯示通知。`
    : "Desktop notifications could not be shown. Check that a notification service is running and that Vellacor may show notifications.";
}

type Builder = typeof import("../../reminders/frameReminders").reminderListFor;

function writeReminders(ownerId: string, reminders: readonly unknown[]) {
  return invoke("set_reminders", { ownerId, reminders });
}

export function useReminderSync(
  workspace: Workspace,
  now: number,
  locale: string,
  setStatus: (text: string) => void,
) {
  const writer = useRef<ReturnType<typeof createReminderWriter> | null>(null);
  writer.current ??= createReminderWriter(writeReminders);

  const { owner, timer } = workspace;
  const account = workspace.accounts[owner];
  const notifications = workspace.settings.notifications;
  const minute = now - (now % 60_000);
  const failureText = useRef("");
  failureText.current = scheduleFailureText(locale);

  // Only the shell delivers reminders; the browser preview builds no list. The list's
  // builder is a chunk of its own, fetched after the first paint; until it arrives nothing
  // is sent, so the stored reminders stay as they are.
  const [builder, setBuilder] = useState<Builder | null>(null);
  useEffect(() => {
    if (!isDesktop) return;
    let live = true;
    import("../../reminders/frameReminders")
      .then((module) => live && setBuilder(() => module.reminderListFor))
      .catch(() => live && setStatus(failureText.current));
    return () => {
      live = false;
    };
  }, [setStatus]);
  const reminders = useMemo(
    () => builder && builder({ account, owner, timer, notifications, now: minute, locale }),
    [builder, account, owner, timer, notifications, minute, locale],
  );

  useEffect(() => {
    if (!reminders) return;
    writer.current!(owner, reminders).catch(() => setStatus(failureText.current));
  }, [owner, reminders, setStatus]);

  useNativeEvent(REMINDER_ERROR_EVENT, () => setStatus(reminderErrorText(locale)), isDesktop);
}
