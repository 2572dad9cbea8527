// The settings page until its own sections exist: the account panel of the current owner.
import type { PageViewProps } from "../shell/frame/pageViews";
import { useFrameServices } from "../shell/frame/frameServices";
import { AccountPanel } from "./AccountPanel";

export default function AccountSettingsPage({ owner, account, locale, label }: PageViewProps) {
  const { store, cloud } = useFrameServices();
  const preferences = account.cloudPreferences as
    { appViewPrefs?: { sectionVisibility?: { period?: unknown } } } | undefined;
  return (
    <section className="workspace-page" aria-label={label}>
      <h1 className="workspace-page-title">{label}</h1>
      <AccountPanel
        key={owner}
        cloud={cloud}
        store={store}
        locale={locale}
        profileFocus={0}
        periodHidden={preferences?.appViewPrefs?.sectionVisibility?.period === false}
      />
    </section>
  );
}
