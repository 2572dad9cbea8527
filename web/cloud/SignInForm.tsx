// The account panel's sign-in: a password sign-in and sign-up while nobody is signed in, and
// the signed-in address with its sign-out. One action runs at a time; a failure shows the
// text of its code.
import { useState, type FormEvent } from "react";
import { PressButton } from "../shell/components/PressButton";
import type { AuthUser } from "./authSession";
import { cloudErrorText } from "./cloudErrorText";
import { cloudText } from "./cloudText";
import type { DesktopCloud } from "./desktopCloud";
import "./accountForm.css";

export interface SignInFormProps {
  cloud: DesktopCloud;
  user: AuthUser | null;
  locale: string;
}

export function SignInForm({ cloud, user, locale }: SignInFormProps) {
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [busy, setBusy] = useState(false);
  const [message, setMessage] = useState<{ text: string; error: boolean } | null>(null);
  const text = (key: Parameters<typeof cloudText>[1]) => cloudText(locale, key);

  async function run(action: () => Promise<string | null>) {
    if (busy) return;
    setBusy(true);
    setMessage(null);
    try {
      const done = await action();
      if (done) setMessage({ text: done, error: false });
    } catch (error) {
      setMessage({ text: cloudErrorText(locale, error), error: true });
    } finally {
      setBusy(false);
    }
  }

  const signIn = (event: FormEvent) => {
    event.preventDefault();
    void run(async () => {
      await cloud.login(email, password);
      setPassword("");
      return null;
    });
  };
  const signUp = () =>
    void run(async () => {
      const signedIn = await cloud.signup(email, password, "");
      setPassword("");
      return signedIn ? null : text("confirmationSent");
    });

  const status = message && (
    <p className={message.error ? "account-form-error" : "cloud-muted"} role="status">
      {message.text}
    </p>
  );

  if (user) {
    return (
      <div className="account-form">
        <p className="account-form-user">{String(user.email ?? "")}</p>
        <PressButton
          disabled={busy}
          onClick={() => void run(async () => (await cloud.logout(), null))}
        >
          {busy ? text("working") : text("logout")}
        </PressButton>
        {status}
      </div>
    );
  }
  return (
    <form className="account-form" onSubmit={signIn}>
      <label className="tw-field">
        <span>{text("email")}</span>
        <input
          type="email"
          autoComplete="username"
          value={email}
          onChange={(event) => setEmail(event.target.value)}
          required
        />
      </label>
      <label className="tw-field">
        <span>{text("password")}</span>
        <input
          type="password"
          autoComplete="current-password"
          value={password}
          onChange={(event) => setPassword(event.target.value)}
          required
        />
      </label>
      <div className="account-form-buttons">
        <PressButton type="submit" className="button-primary" disabled={busy}>
          {busy ? text("working") : text("login")}
        </PressButton>
        <PressButton
          type="button"
          disabled={busy || email === "" || password === ""}
          onClick={signUp}
        >
          {text("signup")}
        </PressButton>
      </div>
      {status}
    </form>
  );
}
