// The signed-in profile card: avatar, visible e-mail and player id with its copy button,
// sign-out, the e-mail change and the display-name form.
import { Check, Copy, LogOut } from "lucide-react";
import { useEffect, useState, type FormEvent } from "react";
import { PressButton } from "../../shell/components/PressButton";
import type { AuthUser } from "../../cloud/authSession";
import { cloudText, type CloudTextKey } from "../../cloud/cloudText";
import type { DesktopCloud } from "../../cloud/desktopCloud";
import { EmailChangeSection } from "./EmailChangeSection";
import { avatarInitials, displayName, playerId } from "./identity";
import { visibleEmail } from "./signInMethods";
import type { Run } from "./useRunner";

export interface SignedInProfileProps {
  cloud: DesktopCloud;
  user: AuthUser;
  locale: string;
  busy: boolean;
  run: Run;
}

const COPIED_MS = 2000;

export function SignedInProfile({ cloud, user, locale, busy, run }: SignedInProfileProps) {
  const text = (key: CloudTextKey) => cloudText(locale, key);
  const id = playerId(String(user.id));
  const email = visibleEmail(user.email);
  const name = displayName(user);
  const [copiedFor, setCopiedFor] = useState<string | null>(null);
  const [copyFailed, setCopyFailed] = useState(false);
  const [typedName, setTypedName] = useState<string | null>(null);
  const copied = copiedFor === user.id;

  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopiedFor(null), COPIED_MS);
    return () => clearTimeout(timer);
  }, [copied]);

  const copy = async () => {
    setCopyFailed(false);
    try {
      if (!navigator.clipboard) throw new Error("no clipboard");
      await navigator.clipboard.writeText(id);
      setCopiedFor(user.id);
    } catch {
      setCopyFailed(true);
    }
  };

  const saveName = (event: FormEvent) => {
    event.preventDefault();
    void run(() => cloud.updateProfile(typedName ?? name), text("nameSaved")).then((done) => {
      if (done) setTypedName(null);
    });
  };

  return (
    <>
      <div className="cloud-account-row">
        <div className="profile-hero-identity">
          <span className="profile-hero-avatar" aria-hidden="true">
            {avatarInitials(name || email || id)}
          </span>
          <div className="profile-hero-meta">
            {email ? (
              <strong>{email}</strong>
            ) : (
              <span className="cloud-muted">{text("noVisibleEmail")}</span>
            )}
            <div className="profile-id-row">
              <span>{text("playerIdLabel")}:</span>
              <code className="profile-player-id">{id}</code>
              <PressButton
                className="profile-copy-btn"
                aria-label={text("copyPlayerId")}
                onClick={() => void copy()}
              >
                {copied ? (
                  <Check size={14} aria-hidden="true" />
                ) : (
                  <Copy size={14} aria-hidden="true" />
                )}{" "}
                {copied ? text("copiedBadge") : text("copy")}
              </PressButton>
              <span className="sr-only" role="status">
                {copied ? text("copiedBadge") : ""}
              </span>
            </div>
            {copyFailed && (
              <p className="cloud-error" role="alert">
                {text("copyFailed")}
              </p>
            )}
          </div>
        </div>
        <PressButton disabled={busy} onClick={() => void run(() => cloud.logout())}>
          <LogOut size={15} aria-hidden="true" /> {text("logout")}
        </PressButton>
      </div>
      <EmailChangeSection key={user.id} cloud={cloud} user={user} locale={locale} busy={busy} />
      <form className="cloud-inline-form" onSubmit={saveName}>
        <label className="tw-field">
          <span>{text("name")}</span>
          <input
            required
            maxLength={30}
            value={typedName ?? name}
            onChange={(event) => setTypedName(event.target.value)}
          />
        </label>
        <PressButton type="submit" className="cloud-primary" disabled={busy}>
          {text("profile")}
        </PressButton>
      </form>
    </>
  );
}
