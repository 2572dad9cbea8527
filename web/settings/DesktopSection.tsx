// Notifications, the daily reminders and their times, and opening at login.
import { useEffect, useState } from "react";
import { dailyNotificationOptions } from "../calendar/reminders/dailyOptions";
import {
  getAutostart,
  isDesktop,
  isLinuxShell,
  isMacOS,
  isWindows,
  setAutostart,
} from "../shell/bridge";
import { useFrame } from "../shell/frame/frameActions";
import { useFrameServices } from "../shell/frame/frameServices";
import { chineseTextTag } from "../shell/localisation";
import { isObject } from "../tasks/structure/text";
import type { Account, WorkspaceSettings } from "../tasks/workspaceTypes";
import { SettingsSection, SwitchRow } from "./SettingRows";
import { useSettingsUpdate } from "./useSettingsUpdate";

type Zh = ReturnType<typeof chineseTextTag>;

// A system that is neither macOS nor Windows (the Linux shell, a Linux browser) is not named.
function notificationsLabel(isZh: boolean, zh: Zh): string {
  if (!isLinuxShell && isMacOS) {
    return isZh ? zh`macOS 任務與倒數通知` : "macOS task and timer notifications";
  }
  if (!isLinuxShell && isWindows) {
    return isZh ? zh`Windows 任務與倒數通知` : "Windows task and timer notifications";
  }
  return isZh ? zh`任務與倒數通知` : "Task and timer notifications";
}

function loginLabel(isZh: boolean, zh: Zh): string {
  if (isLinuxShell) return isZh ? zh`登入時開啟 Vellacor` : "Open Vellacor when you log in";
  if (isMacOS) {
    return isZh ? zh`登入 Mac 時開啟 Vellacor` : "Open Vellacor when you log in to your Mac";
  }
  return isZh ? zh`登入 Windows 時開啟 Vellacor` : "Open Vellacor when signing in to Windows";
}

function loginUnreadText(isZh: boolean, zh: Zh): string {
  if (isLinuxShell) {
    return isZh
      ? zh`無法讀取登入時開啟的設定。可在桌面環境的「自動啟動的應用程式」管理 Vellacor，或重新開啟 Vellacor 後再試。`
      : "Couldn’t read the login setting. Manage Vellacor in your desktop’s startup applications, or reopen Vellacor and try again.";
  }
  if (isMacOS) {
    return isZh
      ? zh`無法讀取登入時開啟的設定。可在「系統設定 › 一般 › 登入項目」管理 Vellacor，或重新開啟 Vellacor 後再試。`
      : "Couldn’t read the login setting. Manage Vellacor in System Settings › General › Login Items, or reopen Vellacor and try again.";
  }
  return isZh
    ? zh`無法讀取開機啟動設定。可在 Windows「設定 › 應用程式 › 啟動」管理 Vellacor，或重新開啟 Vellacor 後再試。`
    : "Couldn’t read the startup setting. Manage Vellacor in Windows Settings › Apps › Startup, or reopen Vellacor and try again.";
}

/** The login item's state: unknown until read, "unavailable" when it could not be read. */
type LoginState = boolean | "unknown" | "unavailable";

function LoginItemRow({ locale }: { locale: string }) {
  const zh = chineseTextTag(locale);
  const isZh = locale.startsWith("zh");
  const [state, setState] = useState<LoginState>("unknown");
  const [failed, setFailed] = useState(false);
  useEffect(() => {
    let live = true;
    getAutostart().then(
      (enabled) => live && setState(enabled),
      () => live && setState("unavailable"),
    );
    return () => {
      live = false;
    };
  }, []);
  const change = (enabled: boolean) => {
    setFailed(false);
    setAutostart(enabled).then(
      () => setState(enabled),
      () => setFailed(true),
    );
  };
  return (
    <>
      <SwitchRow
        label={loginLabel(isZh, zh)}
        checked={state === true}
        disabled={typeof state !== "boolean"}
        onChange={change}
      />
      {state === "unavailable" && <p className="settings-note">{loginUnreadText(isZh, zh)}</p>}
      {failed && (
        <p className="settings-note" role="alert">
          {isZh ? zh`無法設定自動啟動。` : "Could not change startup setting."}
        </p>
      )}
    </>
  );
}

function TimeRow({
  label,
  value,
  disabled,
  onChange,
}: {
  label: string;
  value: string;
  disabled: boolean;
  onChange(value: string): void;
}) {
  return (
    <label className="settings-row">
      <span>{label}</span>
      <input
        type="time"
        value={value}
        disabled={disabled}
        onChange={(event) => {
          if (/^\d{2}:\d{2}$/.test(event.target.value)) onChange(event.target.value);
        }}
      />
    </label>
  );
}

export function DesktopSection({
  locale,
  settings,
  account,
}: {
  locale: string;
  settings: WorkspaceSettings;
  account: Account;
}) {
  const zh = chineseTextTag(locale);
  const isZh = locale.startsWith("zh");
  const frame = useFrame();
  const updateSettings = useSettingsUpdate(useFrameServices().store);
  const options = dailyNotificationOptions(account);
  const off = !settings.notifications;

  const setFlag = (key: "desktopMorningBriefEnabled" | "desktopMoodReminderEnabled", on: boolean) =>
    frame.updateAccount((current) => ({ ...current, [key]: on }));
  // The whole reminderPrefs object is rewritten with one member changed.
  const setPref = (key: string, value: unknown) => {
    const preferences = isObject(account.cloudPreferences) ? account.cloudPreferences : {};
    const prefs = isObject(preferences.reminderPrefs) ? preferences.reminderPrefs : {};
    frame.setCloudPreference("reminderPrefs", { ...prefs, [key]: value });
  };

  return (
    <SettingsSection name="desktop" title={isZh ? zh`桌面與提醒` : "Desktop and reminders"}>
      <SwitchRow
        label={notificationsLabel(isZh, zh)}
        checked={settings.notifications}
        onChange={(notifications) => updateSettings({ notifications })}
      />
      <SwitchRow
        label={isZh ? zh`每日晨間簡報` : "Daily morning brief"}
        checked={options.morning}
        disabled={off}
        onChange={(on) => setFlag("desktopMorningBriefEnabled", on)}
      />
      <TimeRow
        label={isZh ? zh`晨間簡報時間` : "Morning brief time"}
        value={options.morningBriefTime}
        disabled={off || !options.morning}
        onChange={(value) => setPref("morningBriefTime", value)}
      />
      <SwitchRow
        label={isZh ? zh`每日心情提醒` : "Daily mood reminder"}
        checked={options.mood}
        disabled={off}
        onChange={(on) => setFlag("desktopMoodReminderEnabled", on)}
      />
      <TimeRow
        label={isZh ? zh`心情提醒時間` : "Mood reminder time"}
        value={options.moodReminderTime}
        disabled={off || !options.mood}
        onChange={(value) => setPref("moodReminderTime", value)}
      />
      <SwitchRow
        label={isZh ? zh`多爾沃主動提醒` : "Dorvo nudges"}
        checked={options.dorvoNudgesEnabled}
        disabled={off}
        onChange={(on) => setPref("dorvoNudgesEnabled", on)}
      />
      <SwitchRow
        label={isZh ? zh`連續紀錄提醒` : "Streak reminders"}
        checked={options.streakReminderEnabled}
        disabled={off}
        onChange={(on) => setPref("streakReminderEnabled", on)}
      />
      {isDesktop && <LoginItemRow locale={locale} />}
    </SettingsSection>
  );
}
