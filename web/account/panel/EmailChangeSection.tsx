// The signed-in profile's e-mail change: the request mails both addresses, and the section
// watches for the confirmation each time the window gains focus.
import { RefreshCw } from "lucide-react";
import { useEffect, useRef, useState, type FormEvent } from "react";
import { PressButton } from "../../shell/components/PressButton";
import type { AuthUser } from "../../cloud/authSession";
import { cloudErrorText } from "../../cloud/cloudErrorText";
import { cloudText, type CloudTextKey } from "../../cloud/cloudText";
import type { DesktopCloud } from "../../cloud/desktopCloud";
import { emailChangeValid, pendingEmail, sameAddress } from "./emailChange";

export interface EmailChangeSectionProps {
  cloud: DesktopCloud;
  user: AuthUser;
  locale: string;
  busy: boolean;
}

export function EmailChangeSection({
  cloud,
  user,
  locale,
  busy: panelBusy,
}: EmailChangeSectionProps) {
  const text = (key: CloudTextKey) => cloudText(locale, key);
  const [typed, setTyped] = useState("");
  const [localPending, setLocalPending] = useState("");
  const [open, setOpen] = useState(false);
  const [busy, setBusy] = useState(false);
  const [notice, setNotice] = useState("");
  const [error, setError] = useState("");
  const requesting = useRef(false);
  const mounted = useRef(true);
  const shown = useRef(String(user.email ?? ""));
  const pending = pendingEmail(user, localPending);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const sameUser = (answer: AuthUser) => mounted.current && answer.id === user.id;

  const complete = (address: string) => {
    shown.current = address;
    setLocalPending("");
    setTyped("");
    setOpen(false);
    setNotice(text("emailChangeSuccess").replace("{email}", address));
  };

  useEffect(() => {
    if (!open && pending === "") return;
    const onFocus = () => {
      if (requesting.current) return;
      requesting.current = true;
      cloud
        .refreshAccountUser()
        .then((answer) => {
          if (!sameUser(answer) || answer.new_email) return;
          const address = String(answer.email ?? "");
          if (address !== shown.current) complete(address);
        })
        .catch(() => {})
        .finally(() => {
          requesting.current = false;
        });
    };
    window.addEventListener("focus", onFocus);
    return () => window.removeEventListener("focus", onFocus);
  });

  const act = async (kind: "submit" | "check") => {
    if (requesting.current || panelBusy) return;
    if (kind === "submit" && !emailChangeValid(typed, user.email)) return;
    requesting.current = true;
    setBusy(true);
    setNotice("");
    setError("");
    const address = typed.trim();
    try {
      const answer =
        kind === "submit"
          ? await cloud.requestEmailChange(address)
          : await cloud.refreshAccountUser();
      if (!sameUser(answer)) return;
      const email = String(answer.email ?? "");
      const done =
        !answer.new_email &&
        (kind === "submit"
          ? sameAddress(email, address)
          : !sameAddress(email, shown.current) || sameAddress(email, pending));
      if (done) return complete(email);
      if (kind === "submit") {
        setLocalPending(address);
        setTyped("");
        setOpen(false);
      }
      setNotice(text(kind === "submit" ? "emailChangeInstructions" : "emailChangeUnchanged"));
    } catch (failure) {
      if (mounted.current) setError(cloudErrorText(locale, failure));
    } finally {
      requesting.current = false;
      if (mounted.current) setBusy(false);
    }
  };

  const disabled = busy || panelBusy;
  const submit = (event: FormEvent) => {
    event.preventDefault();
    void act("submit");
  };

  return (
    <section className="cloud-email-change" aria-label={text("emailChange")}>
      {pending !== "" && (
        <p className="cloud-email-pending">
          {text("emailChangePending").replace("{email}", pending)}
        </p>
      )}
      {open ? (
        <>
          <p id="email-change-preserve" className="cloud-muted">
            {text("emailChangePreserve")}
          </p>
          <p id="email-change-instructions" className="cloud-muted">
            {text("emailChangeInstructions")}
          </p>
          <form className="cloud-inline-form" onSubmit={submit}>
            <label className="tw-field">
              <span>{text("emailChangeNew")}</span>
              <input
                type="email"
                maxLength={254}
                autoCapitalize="off"
                spellCheck={false}
                aria-describedby="email-change-preserve email-change-instructions"
                value={typed}
                onChange={(event) => setTyped(event.target.value)}
              />
            </label>
            <PressButton
              type="submit"
              className="button-primary cloud-primary"
              disabled={disabled || !emailChangeValid(typed, user.email)}
            >
              {busy ? text("working") : text("emailChangeSubmit")}
            </PressButton>
            <PressButton
              onClick={() => {
                setOpen(false);
                setTyped("");
                setError("");
              }}
            >
              {text("cancel")}
            </PressButton>
          </form>
        </>
      ) : (
        <PressButton
          disabled={disabled}
          onClick={() => {
            setOpen(true);
            setNotice("");
            setError("");
          }}
        >
          {text("emailChange")}
        </PressButton>
      )}
      {(open || pending !== "") && (
        <PressButton
          className="cloud-email-check"
          disabled={disabled}
          onClick={() => void act("check")}
        >
          <RefreshCw size={14} aria-hidden="true" /> {text("emailChangeCheck")}
        </PressButton>
      )}
      <p className="cloud-feedback" role="status">
        {notice}
      </p>
      <p className="cloud-error" role="alert">
        {error}
      </p>
    </section>
  );
}
