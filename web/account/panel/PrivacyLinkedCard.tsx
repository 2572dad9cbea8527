// The signed-in user's privacy card: the switch that hides them from friends' online lists
// (when the backend keeps that setting) and the account's sign-in methods.
import { Link, RefreshCw, Shield } from "lucide-react";
import { useEffect, useState } from "react";
import { PressButton } from "../../shell/components/PressButton";
import { translate } from "../../shell/localisation";
import type { AuthUser } from "../../cloud/authSession";
import { cloudErrorText } from "../../cloud/cloudErrorText";
import { cloudText, type CloudTextKey } from "../../cloud/cloudText";
import type { DesktopCloud } from "../../cloud/desktopCloud";
import { signInMethods, type SignInMethodId } from "./signInMethods";

type Presence =
  | { kind: "loading" }
  | { kind: "error" }
  | { kind: "unsupported" }
  | { kind: "normal"; hidden: boolean };

const LABELS: Record<SignInMethodId, CloudTextKey> = {
  google: "providerGoogle",
  apple: "providerApple",
  wechat: "providerWeChat",
  email: "providerEmail",
};

export interface PrivacyLinkedCardProps {
  cloud: DesktopCloud;
  user: AuthUser;
  locale: string;
  busy: boolean;
}

export function PrivacyLinkedCard({ cloud, user, locale, busy }: PrivacyLinkedCardProps) {
  const text = (key: CloudTextKey) => cloudText(locale, key);
  const [presence, setPresence] = useState<Presence>({ kind: "loading" });
  const [saving, setSaving] = useState(false);
  const [switchError, setSwitchError] = useState("");
  const [attempt, setAttempt] = useState(0);

  useEffect(() => {
    let live = true;
    cloud.getPresencePrivacy().then(
      (answer) => {
        if (live)
          setPresence(
            answer.supported ? { kind: "normal", hidden: answer.hidden } : { kind: "unsupported" },
          );
      },
      () => {
        if (live) setPresence({ kind: "error" });
      },
    );
    return () => {
      live = false;
    };
  }, [cloud, attempt]);

  const change = async (hidden: boolean) => {
    if (saving || presence.kind !== "normal") return;
    const before = presence.hidden;
    setPresence({ kind: "normal", hidden });
    setSwitchError("");
    setSaving(true);
    try {
      const answer = await cloud.setPresenceHidden(hidden);
      setPresence({ kind: "normal", hidden: answer });
    } catch (failure) {
      setPresence({ kind: "normal", hidden: before });
      setSwitchError(cloudErrorText(locale, failure));
    } finally {
      setSaving(false);
    }
  };

  return (
    <section
      className="settings-section profile-card privacy-linked-card"
      aria-label={text("privacyAndLinked")}
    >
      <h2 className="profile-card-heading">
        <Shield size={16} aria-hidden="true" /> {text("privacyAndLinked")}
      </h2>
      {presence.kind === "loading" && (
        <div className="privacy-presence-loading" aria-busy="true">
          <p className="cloud-muted">{text("presenceLoading")}</p>
        </div>
      )}
      {presence.kind === "error" && (
        <div className="privacy-presence-error">
          <p className="cloud-error" role="alert">
            {text("presenceLoadFailed")}
          </p>
          <PressButton
            onClick={() => {
              setPresence({ kind: "loading" });
              setSwitchError("");
              setAttempt((n) => n + 1);
            }}
          >
            <RefreshCw size={14} aria-hidden="true" /> {text("retry")}
          </PressButton>
        </div>
      )}
      {presence.kind === "normal" && (
        <div className="privacy-presence-block">
          <label
            className="settings-row cloud-switch"
            title={translate(
              locale,
              "friendSharing.hideOnlineDesc",
              "Appear offline in friend lists and shared tasks.",
            )}
          >
            <span>
              {translate(
                locale,
                "friendSharing.hideOnlineTitle",
                "Hide online status from friends",
              )}
            </span>
            <input
              type="checkbox"
              role="switch"
              className="workspace-toggle"
              checked={presence.hidden}
              disabled={saving || busy}
              onChange={(event) => void change(event.target.checked)}
            />
          </label>
          {switchError && (
            <p className="cloud-error" role="alert">
              {switchError}
            </p>
          )}
        </div>
      )}
      <div className="privacy-linked-section">
        <div className="privacy-linked-header">
          <Link size={15} aria-hidden="true" /> <span>{text("linkedAccountsTitle")}</span>
        </div>
        <ul className="privacy-linked-grid" aria-label={text("linkedAccountsTitle")}>
          {signInMethods(user).map((method) => (
            <li
              key={method.id}
              className={`provider-pill ${method.linked ? "is-linked" : "is-unlinked"}`}
            >
              <span className="provider-pill-name">{text(LABELS[method.id])}</span>
              <span className="provider-pill-status">
                {text(
                  method.current
                    ? "statusCurrent"
                    : method.linked
                      ? "statusLinked"
                      : "statusUnlinked",
                )}
              </span>
            </li>
          ))}
        </ul>
      </div>
    </section>
  );
}
