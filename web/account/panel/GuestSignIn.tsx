// The guest's profile card: the browser sign-in buttons and the e-mail form in its three
// modes (sign in, sign up, password reset by a mailed code).
import { LogIn, Phone, User } from "lucide-react";
import { useState, type FormEvent } from "react";
import { PressButton } from "../../shell/components/PressButton";
import { cloudText, type CloudTextKey } from "../../cloud/cloudText";
import type { DesktopCloud } from "../../cloud/desktopCloud";
import type { Run } from "./useRunner";

type Mode = "login" | "signup" | "reset";

export interface GuestSignInProps {
  cloud: DesktopCloud;
  locale: string;
  ready: boolean;
  busy: boolean;
  run: Run;
  notice: string;
  setNotice(text: string): void;
}

export function GuestSignIn({
  cloud,
  locale,
  ready,
  busy,
  run,
  notice,
  setNotice,
}: GuestSignInProps) {
  const text = (key: CloudTextKey) => cloudText(locale, key);
  const desktop = cloud.platform.isDesktop;
  const [mode, setMode] = useState<Mode>("login");
  const [codeSent, setCodeSent] = useState(false);
  const [browserSignIn, setBrowserSignIn] = useState(false);
  const [name, setName] = useState("");
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [code, setCode] = useState("");

  const switchMode = (next: Mode) => {
    setMode(next);
    if (next === "login") setCodeSent(false);
    setPassword("");
    setNotice("");
  };

  const signInWith = (provider: "google" | "apple") => {
    setBrowserSignIn(true);
    void run(() => cloud.oauth(provider)).finally(() => setBrowserSignIn(false));
  };

  const submit = (event: FormEvent) => {
    event.preventDefault();
    setNotice("");
    if (mode === "login") {
      void run(async () => {
        await cloud.login(email, password);
        setPassword("");
      });
    } else if (mode === "signup") {
      let signedIn = true;
      void run(async () => {
        signedIn = await cloud.signup(email, password, name);
      }).then((done) => {
        if (done && !signedIn) setNotice(text("confirmationSent"));
      });
    } else if (!codeSent) {
      void run(() => cloud.resetPassword(email), text("resetSent")).then((done) => {
        if (done) setCodeSent(true);
      });
    } else {
      void run(
        () => cloud.verifyPasswordReset(email, code, password),
        text("passwordChanged"),
      ).then((done) => {
        if (!done) return;
        setPassword("");
        setCode("");
        setCodeSent(false);
        setMode("login");
      });
    }
  };

  const submitLabel: CloudTextKey =
    mode === "login"
      ? "login"
      : mode === "signup"
        ? "signup"
        : codeSent
          ? "changePassword"
          : "reset";
  const others = (["login", "signup", "reset"] as const).filter((other) => other !== mode);
  const providersDisabled = busy || !ready || !desktop;

  return (
    <>
      <div className="profile-guest-header">
        <span className="profile-hero-avatar is-guest" aria-hidden="true">
          <User size={22} />
        </span>
        <div className="profile-hero-meta">
          <div className="profile-hero-badges">
            <span className="pill">{text("guestMode")}</span>
          </div>
          <p className="cloud-muted">{text("guestBannerWarning")}</p>
        </div>
      </div>
      <div className="cloud-connect-intro">
        <span className="cloud-connect-icon" aria-hidden="true">
          <Phone size={16} />
        </span>
        <h3>{text("connectPhone")}</h3>
      </div>
      <div className="cloud-auth-layout">
        <div className="cloud-auth-main">
          <div className="cloud-actions cloud-provider-actions">
            <PressButton disabled={providersDisabled} onClick={() => signInWith("google")}>
              {text("google")}
            </PressButton>
            <PressButton disabled={providersDisabled} onClick={() => signInWith("apple")}>
              {text("apple")}
            </PressButton>
            {browserSignIn && (
              <PressButton onClick={() => cloud.cancelOAuth()}>{text("cancel")}</PressButton>
            )}
          </div>
          <p className="cloud-muted cloud-auth-divider">{text("emailAlternative")}</p>
          <form className="cloud-form" onSubmit={submit}>
            {mode === "signup" && (
              <label className="tw-field">
                <span>{text("name")}</span>
                <input
                  value={name}
                  maxLength={30}
                  required
                  onChange={(e) => setName(e.target.value)}
                />
              </label>
            )}
            <label className="tw-field">
              <span>{text("email")}</span>
              <input
                type="email"
                autoComplete="username"
                value={email}
                required
                onChange={(e) => setEmail(e.target.value)}
              />
            </label>
            {mode !== "reset" && (
              <label className="tw-field">
                <span>{text("password")}</span>
                <input
                  type="password"
                  autoComplete={mode === "login" ? "current-password" : "new-password"}
                  minLength={mode === "login" ? 1 : 8}
                  value={password}
                  required
                  onChange={(e) => setPassword(e.target.value)}
                />
              </label>
            )}
            {mode === "reset" && codeSent && (
              <>
                <label className="tw-field">
                  <span>{text("newPassword")}</span>
                  <input
                    type="password"
                    autoComplete="new-password"
                    minLength={8}
                    value={password}
                    required
                    onChange={(e) => setPassword(e.target.value)}
                  />
                </label>
                <label className="tw-field">
                  <span>{text("resetCode")}</span>
                  <input
                    inputMode="numeric"
                    autoComplete="one-time-code"
                    pattern="\d{6}"
                    maxLength={6}
                    value={code}
                    required
                    onChange={(e) => setCode(e.target.value.replace(/\D/g, ""))}
                  />
                </label>
              </>
            )}
            <PressButton
              type="submit"
              className="button-primary cloud-primary"
              disabled={busy || !ready}
            >
              <LogIn size={15} aria-hidden="true" /> {busy ? text("working") : text(submitLabel)}
            </PressButton>
          </form>
          <div className="cloud-actions">
            {others.map((other) => (
              <PressButton key={other} disabled={busy} onClick={() => switchMode(other)}>
                {text(other)}
              </PressButton>
            ))}
          </div>
          <p className="cloud-feedback" role="status">
            {notice}
          </p>
          {!desktop && (
            <>
              <p className="cloud-muted">{text("oauthPreview")}</p>
              <p className="cloud-muted">{text("previewAuth")}</p>
            </>
          )}
        </div>
      </div>
    </>
  );
}
