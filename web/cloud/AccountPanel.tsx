// The account section at the top of the settings page: the profile card with the sign-in
// form (or the signed-in address and its sign-out), and the "Gender & period" card of the
// current account.
import { useEffect, useRef, useSyncExternalStore } from "react";
import { updateOwnerAccount } from "../frameContext/frameActions";
import { useStoreState } from "../frameContext/useStoreState";
import { chineseTextTag } from "../shell/localisation";
import { dayKey } from "../tasks/dates";
import type { WorkspaceStore } from "../tasks/store/workspaceStore";
import { PeriodCard } from "../trackers/period/PeriodCard";
import { cloudText } from "./cloudText";
import type { DesktopCloud } from "./desktopCloud";
import { SignInForm } from "./SignInForm";

export interface AccountPanelProps {
  cloud: DesktopCloud;
  store: WorkspaceStore;
  locale: string;
  /** Each change to a non-zero value brings the profile card into view. */
  profileFocus: number;
  periodHidden: boolean;
}

export function AccountPanel({
  cloud,
  store,
  locale,
  profileFocus,
  periodHidden,
}: AccountPanelProps) {
  const { data: workspace } = useStoreState(store);
  const cloudState = useSyncExternalStore(cloud.subscribe, cloud.getSnapshot, cloud.getSnapshot);
  const zh = locale.startsWith("zh") ? chineseTextTag(locale) : null;
  const profile = useRef<HTMLElement>(null);
  const account = workspace.accounts[workspace.owner];

  useEffect(() => {
    const card = profile.current;
    if (profileFocus === 0 || !card) return;
    card.focus({ preventScroll: true });
    const reduced = window.matchMedia?.("(prefers-reduced-motion: reduce)").matches;
    card.scrollIntoView?.({ block: "start", behavior: reduced ? "auto" : "smooth" });
  }, [profileFocus]);

  return (
    <section className="account-panel" aria-label={zh ? zh`帳號與雲端` : "Account and cloud"}>
      <h2>{zh ? zh`帳號與雲端` : "Account and cloud"}</h2>
      <section
        ref={profile}
        tabIndex={-1}
        className="profile-card profile-hero-card"
        aria-label={zh ? zh`個人檔案` : "Personal profile"}
      >
        {!cloudState.user && (
          <>
            <span className="pill">{cloudText(locale, "guestMode")}</span>
            <p className="cloud-muted">{cloudText(locale, "noLogin")}</p>
          </>
        )}
        {cloudState.ready && <SignInForm cloud={cloud} user={cloudState.user} locale={locale} />}
      </section>
      {!periodHidden && account && (
        <PeriodCard
          key={cloudState.user ? "user" : "guest"}
          account={account}
          locale={locale}
          today={dayKey()}
          onUpdateAccount={(change) => updateOwnerAccount(store, change)}
          confirm={(message) => window.confirm(message)}
        />
      )}
    </section>
  );
}
