// Language, theme and the lunar dates of the calendars.
import { useFrame } from "../frameContext/frameActions";
import { useFrameServices } from "../frameContext/frameServices";
import {
  SUPPORTED_LOCALES,
  chineseTextTag,
  languageAutonym,
  translate,
} from "../shell/localisation";
import type { Account, WorkspaceSettings } from "../tasks/workspaceTypes";
import { SettingsSection, SwitchRow } from "./SettingRows";
import { useSettingsUpdate } from "./useSettingsUpdate";

const THEMES: readonly WorkspaceSettings["theme"][] = ["system", "light", "dark"];

export function AppearanceSection({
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
  const themeLabels: Record<WorkspaceSettings["theme"], string> = {
    system: isZh ? zh`跟隨系統` : "System",
    light: isZh ? zh`淺色` : "Light",
    dark: isZh ? zh`深色` : "Dark",
  };
  return (
    <SettingsSection
      name="appearance"
      title={translate(locale, "settings.sectionAppearance", isZh ? zh`外觀` : "Appearance")}
    >
      <label className="settings-row">
        <span>{translate(locale, "settings.rows.language", isZh ? zh`介面語言` : "Language")}</span>
        <select
          value={settings.locale}
          onChange={(event) => updateSettings({ locale: event.target.value })}
        >
          {SUPPORTED_LOCALES.map((code) => (
            <option key={code} value={code}>
              {languageAutonym(code)}
            </option>
          ))}
        </select>
      </label>
      <div className="settings-row">
        <span id="settings-theme">
          {translate(locale, "settings.theme.title", isZh ? zh`主題` : "Theme")}
        </span>
        <div className="segmented" role="group" aria-labelledby="settings-theme">
          {THEMES.map((theme) => (
            <button
              key={theme}
              type="button"
              aria-pressed={settings.theme === theme}
              onClick={() => updateSettings({ theme })}
            >
              {themeLabels[theme]}
            </button>
          ))}
        </div>
      </div>
      <SwitchRow
        label={translate(locale, "anniversary.lunar", "")}
        checked={account.calendarLunarDates === true}
        onChange={(checked) =>
          frame.updateAccount((current) => ({ ...current, calendarLunarDates: checked }))
        }
      />
    </SettingsSection>
  );
}
