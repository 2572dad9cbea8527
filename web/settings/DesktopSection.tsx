// Notifications, the daily reminders and their times, and opening at login.
import { useEffect, useState } from "react";
import { dailyNotificationOptions } from "../reminders/dailyOptions";
import { getAutostart, isDesktop, setAutostart } from "../shell/bridge";
import { useFrame } from "../frameContext/frameActions";
import { useFrameServices } from "../frameContext/frameServices";
import { chineseTextTag } from "../shell/localisation";
import { isObject } from "../tasks/structure/text";
import { useWidgetSwitch, type WidgetSwitch } from "../widget/widgetSwitch";
import type { Account, WorkspaceSettings } from "../tasks/workspaceTypes";
import { SettingsSection, SwitchRow } from "./SettingRows";
import { loginLabel, loginUnreadText, notificationsLabel } from "./platformTexts";
import { useSettingsUpdate } from "./useSettingsUpdate";
import { TimeField } from "../shell/components/dateFields";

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
        label={loginLabel(locale)}
        checked={state === true}
        disabled={typeof state !== "boolean"}
        onChange={change}
      />
      {state === "unavailable" && <p className="settings-note">{loginUnreadText(locale)}</p>}
      {failed && (
        <p className="settings-note" role="alert">
          {isZh ? zh`無法設定自動啟動。` : "Could not change startup setting."}
        </p>
      )}
    </>
  );
}

// The desktop widget's switch; the frame shows the banner when switching fails.
function WidgetRow({ widget, locale }: { widget: WidgetSwitch; locale: string }) {
  const zh = chineseTextTag(locale);
  return (
    <SwitchRow
      label={
        locale.startsWith("zh") ? zh`在桌面顯示今天的任務` : "Show today’s tasks on the desktop"
      }
      checked={widget.enabled === true}
      disabled={widget.enabled === null}
      onChange={(on) => void widget.setEnabled(on)}
    />
  );
}

function TimeRow({
  label,
  value,
  locale,
  disabled,
  onChange,
}: {
  label: string;
  value: string;
  locale: string;
  disabled: boolean;
  onChange(value: string): void;
}) {
  return (
    <label className="settings-row">
      <span>{label}</span>
      <TimeField
        locale={locale}
        value={value}
        disabled={disabled}
        onChange={(value) => {
          if (/^\d{2}:\d{2}$/.test(value)) onChange(value);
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
  const widget = useWidgetSwitch();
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
        label={notificationsLabel(locale)}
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
        locale={locale}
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
        locale={locale}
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
      {widget.gate && <WidgetRow widget={widget} locale={locale} />}
    </SettingsSection>
  );
}
