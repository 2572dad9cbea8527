// The display and storage tab: clock format, week start, recent range, visible sections, and
// the attachment clean-up settings with its "Clean Now" button.
import type { ReactNode } from "react";
import {
  readAttachmentGcConfig,
  RETENTION_DAYS,
  type AttachmentGcConfig,
  type RetentionDays,
} from "../attachments/attachmentGcConfig";
import { readAppViewPrefs, SECTION_KEYS, type AppViewPrefs, type SectionKey } from "./appViewPrefs";
import type { PickText } from "./toolsText";

export interface PrefsTabProps {
  text: PickText;
  locale: string;
  /** The stored display preferences and clean-up settings as they are now. */
  preferences: unknown;
  gcConfig: unknown;
  onPreferencesChange: (change: (stored: unknown) => unknown) => void;
  onGcChange: (change: (stored: unknown) => unknown) => void;
  onCleanNow: () => void;
  cleaning: boolean;
}

function Select(props: {
  label: string;
  value: string;
  options: [string, string][];
  onChange: (value: string) => void;
}) {
  return (
    <label>
      {props.label}
      <select value={props.value} onChange={(event) => props.onChange(event.target.value)}>
        {props.options.map(([value, label]) => (
          <option key={value} value={value}>
            {label}
          </option>
        ))}
      </select>
    </label>
  );
}

export function PrefsTab(props: PrefsTabProps): ReactNode {
  const { text } = props;
  const prefs = readAppViewPrefs(props.preferences);
  const gc = readAttachmentGcConfig(props.gcConfig);
  const sectionNames: Record<SectionKey, string> = {
    habits: text("習慣打卡", "Habits"),
    expenses: text("記帳", "Expenses"),
    period: text("生理期", "Period"),
    diary: text("日記", "Diary"),
    wishlist: text("心願單", "Wishlist"),
  };
  // Each change sets one member of the stored preferences as they are when written.
  const change = (edit: (current: AppViewPrefs) => AppViewPrefs) =>
    props.onPreferencesChange((stored) => edit(readAppViewPrefs(stored)));
  const set = (member: "timeFormat" | "weekStart" | "homeRecentRange") => (value: string) =>
    change((current) => ({ ...current, [member]: value }));
  const setVisible = (key: SectionKey, visible: boolean) =>
    change((current) => ({
      ...current,
      sectionVisibility: { ...current.sectionVisibility, [key]: visible },
    }));
  const changeGc = (field: Partial<AttachmentGcConfig>) =>
    props.onGcChange((stored) => ({ ...readAttachmentGcConfig(stored), ...field }));

  return (
    <div className="tool-section">
      <div className="prefs-grid">
        <Select
          label={text("時間格式", "Time Format")}
          value={prefs.timeFormat}
          options={[
            ["24h", "24h"],
            ["12h", "12h"],
          ]}
          onChange={set("timeFormat")}
        />
        <Select
          label={text("週起始日", "Week Start")}
          value={prefs.weekStart}
          options={[
            ["monday", text("週一", "Monday")],
            ["sunday", text("週日", "Sunday")],
          ]}
          onChange={set("weekStart")}
        />
        <Select
          label={text("首頁近期範圍", "Recent Range")}
          value={prefs.homeRecentRange}
          options={[
            ["today", text("今天", "Today")],
            ["week", text("本週", "Week")],
            ["month", text("本月", "Month")],
          ]}
          onChange={set("homeRecentRange")}
        />
      </div>
      <div className="section-vis-row">
        {SECTION_KEYS.map((key) => (
          <label key={key}>
            <input
              type="checkbox"
              checked={prefs.sectionVisibility[key]}
              onChange={(event) => setVisible(key, event.target.checked)}
            />
            {sectionNames[key]}
          </label>
        ))}
      </div>
      <div className="attachment-gc-box">
        <strong>{text("附件自動清理 (GC)", "Attachment GC")}</strong>
        <label>
          <input
            type="checkbox"
            checked={gc.autoEnabled}
            onChange={(event) => changeGc({ autoEnabled: event.target.checked })}
          />
          {text("自動清理", "Auto clean")}
        </label>
        <Select
          label={text("保留天數", "Retention")}
          value={String(gc.retentionDays)}
          options={RETENTION_DAYS.map((days) => [String(days), `${days}d`])}
          onChange={(value) => changeGc({ retentionDays: Number(value) as RetentionDays })}
        />
        <button type="button" disabled={props.cleaning} onClick={props.onCleanNow}>
          {text("立即清理", "Clean Now")}
        </button>
      </div>
    </div>
  );
}
