// The account section at the top of the settings page: the profile card (sign-in forms for a
// guest, the identity and its settings for a signed-in user), the gender and period card,
// and for a signed-in user the privacy card, the sync card, the attachment space and the
// account deletion; the AI consent switch always.
import { Cloud } from "lucide-react";
import { useEffect, useRef, useSyncExternalStore } from "react";
import { updateOwnerAccount } from "../frameContext/frameActions";
import { useStoreState } from "../frameContext/useStoreState";
import { dayKey } from "../tasks/dates";
import type { WorkspaceStore } from "../tasks/store/workspaceStore";
import { CloudAttachmentSpacePanel } from "../attachments/CloudAttachmentSpacePanel";
import { PeriodCard } from "../trackers/period/PeriodCard";
import { ConsentBlock } from "./panel/ConsentBlock";
import { DeleteAccount } from "./panel/DeleteAccount";
import { GuestSignIn } from "./panel/GuestSignIn";
import { PrivacyLinkedCard } from "./panel/PrivacyLinkedCard";
import { SignedInProfile } from "./panel/SignedInProfile";
import { SyncCard } from "./panel/SyncCard";
import { cloudSyncOn } from "./panel/syncStatus";
import { useRunner } from "./panel/useRunner";
import { cloudErrorText } from "../cloud/cloudErrorText";
import { cloudText } from "../cloud/cloudText";
import type { DesktopCloud } from "../cloud/desktopCloud";
import "./panel/accountPanel.css";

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
  const state = useSyncExternalStore(cloud.subscribe, cloud.getSnapshot, cloud.getSnapshot);
  const { busy, notice, error, run, setNotice } = useRunner(locale);
  const profile = useRef<HTMLElement>(null);
  const account = workspace.accounts[workspace.owner];
  const user = state.user;
  const userKey = user ? String(user.id) : "guest";
  const syncOn = cloudSyncOn(account);

  useEffect(() => {
    const card = profile.current;
    if (profileFocus === 0 || !card) return;
    card.focus({ preventScroll: true });
    const reduced = window.matchMedia?.("(prefers-reduced-motion: reduce)").matches;
    card.scrollIntoView?.({ block: "start", behavior: reduced ? "auto" : "smooth" });
  }, [profileFocus]);

  return (
    <section className="cloud-panel" aria-label={cloudText(locale, "account")}>
      <h2 className="cloud-section-heading">
        <Cloud size={18} aria-hidden="true" /> {cloudText(locale, "account")}
      </h2>
      <section
        key={`profile:${userKey}`}
        ref={profile}
        tabIndex={-1}
        className="settings-section profile-card profile-hero-card"
        aria-label={cloudText(locale, "profileSection")}
      >
        {user ? (
          <SignedInProfile cloud={cloud} user={user} locale={locale} busy={busy} run={run} />
        ) : (
          <GuestSignIn
            cloud={cloud}
            locale={locale}
            ready={state.ready}
            busy={busy}
            run={run}
            notice={notice}
            setNotice={setNotice}
          />
        )}
      </section>
      {!periodHidden && account && (
        <section className="settings-section">
          <PeriodCard
            key={`period:${userKey}`}
            account={account}
            locale={locale}
            today={dayKey()}
            onUpdateAccount={(change) => updateOwnerAccount(store, change)}
            confirm={(message) => window.confirm(message)}
          />
        </section>
      )}
      {user && (
        <>
          <PrivacyLinkedCard key={userKey} cloud={cloud} user={user} locale={locale} busy={busy} />
          <SyncCard
            cloud={cloud}
            state={state}
            syncOn={syncOn}
            locale={locale}
            busy={busy}
            run={run}
          />
          {syncOn && (
            <CloudAttachmentSpacePanel
              key={`space:${userKey}`}
              cloud={cloud}
              state={state}
              locale={locale}
              confirm={(question) => window.confirm(question)}
            />
          )}
          <DeleteAccount
            key={userKey}
            cloud={cloud}
            user={user}
            locale={locale}
            busy={busy}
            run={run}
          />
        </>
      )}
      <ConsentBlock cloud={cloud} consent={account?.aiConsent === true} locale={locale} />
      {user && (
        <p className="cloud-feedback" role="status">
          {notice}
        </p>
      )}
      <p className="cloud-error" role="alert">
        {error || (state.error ? cloudErrorText(locale, { code: state.error }) : "")}
      </p>
    </section>
  );
}
