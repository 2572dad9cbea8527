// The settings page: the account, categories, appearance, desktop and reminder switches, the
// assistant's permissions, the data tools, feedback and the about section.
import { useState, useSyncExternalStore } from "react";
import { AccountPanel } from "../account/AccountPanel";
import { APP_VERSION } from "../cloud/appVersion";
import { FeedbackPanel } from "../account/FeedbackPanel";
import { useFrame } from "../frameContext/frameActions";
import { useFrameServices } from "../frameContext/frameServices";
import type { PageViewProps } from "../frameContext/pageViewProps";
import { useStoreState } from "../frameContext/useStoreState";
import { openUpdateDownload } from "../updates/updateDownload";
import { useTaskActions } from "../frameContext/taskActions";
import { chineseTextTag, translate } from "../shell/localisation";
import { applyCategoryChange } from "../tasks/categories/categoryChange";
import { CategoryEditor } from "../tasks/categories/CategoryEditor";
import { isObject } from "../tasks/structure/text";
import { AboutSection } from "./AboutSection";
import { AppearanceSection } from "./AppearanceSection";
import { DataSection } from "./DataSection";
import { DesktopSection } from "./DesktopSection";
import { PermissionsSection } from "./PermissionsSection";
import "./settingsPage.css";

function periodHidden(account: PageViewProps["account"]): boolean {
  const preferences = account.cloudPreferences;
  const prefs = isObject(preferences) ? preferences.appViewPrefs : undefined;
  return (
    isObject(prefs) && isObject(prefs.sectionVisibility) && prefs.sectionVisibility.period === false
  );
}

export function SettingsPage({ owner, account, locale, profileFocus = 0 }: PageViewProps) {
  const zh = chineseTextTag(locale);
  const isZh = locale.startsWith("zh");
  const { store, cloud } = useFrameServices();
  const { settings } = useStoreState(store).data;
  const { showStatus } = useTaskActions();
  const { updateAccount } = useFrame();
  const [feedbackOpen, setFeedbackOpen] = useState(false);
  const cloudState = useSyncExternalStore(cloud.subscribe, cloud.getSnapshot, cloud.getSnapshot);
  const cloudUserId = typeof cloudState.user?.id === "string" ? cloudState.user.id : null;
  const title = translate(locale, "tabs.settings", isZh ? zh`設定` : "Settings");
  return (
    <section className="workspace-page workspace-settings" aria-label={title}>
      <h1 className="workspace-page-title">{title}</h1>
      <AccountPanel
        key={owner}
        cloud={cloud}
        store={store}
        locale={locale}
        profileFocus={profileFocus}
        periodHidden={periodHidden(account)}
      />
      <CategoryEditor
        key={`categories:${owner}`}
        account={account}
        locale={locale}
        onChange={(change) =>
          updateAccount((stored) => applyCategoryChange(stored, change, new Date()))
        }
      />
      <AppearanceSection locale={locale} settings={settings} account={account} />
      <DesktopSection locale={locale} settings={settings} account={account} />
      <PermissionsSection locale={locale} settings={settings} />
      <DataSection locale={locale} account={account} setStatus={showStatus} />
      <section className="settings-section" data-section="feedback">
        <button
          type="button"
          aria-expanded={feedbackOpen}
          onClick={() => setFeedbackOpen(!feedbackOpen)}
        >
          {isZh ? zh`問題牆與建議` : "Feedback & Roadmap"}
        </button>
        {feedbackOpen && (
          <FeedbackPanel
            key={`${owner}:${cloudUserId ?? ""}`}
            cloud={cloud}
            locale={locale}
            userId={cloudUserId}
            version={APP_VERSION}
          />
        )}
      </section>
      <AboutSection
        locale={locale}
        onDownload={(url) => openUpdateDownload(store, url, locale, showStatus)}
      />
    </section>
  );
}

// The frame fetches the page as a chunk of its own and takes its default export.
export default SettingsPage;
