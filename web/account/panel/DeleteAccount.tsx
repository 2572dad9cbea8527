// Account deletion, folded away and confirmed by typing DELETE.
import { useState } from "react";
import { PressButton } from "../../shell/components/PressButton";
import type { AuthUser } from "../../cloud/authSession";
import { hasAppleIdentity } from "../../cloud/cloudHelpers";
import { cloudText } from "../../cloud/cloudText";
import type { DesktopCloud } from "../../cloud/desktopCloud";
import { deleteConfirmed } from "./syncStatus";
import type { Run } from "./useRunner";

export interface DeleteAccountProps {
  cloud: DesktopCloud;
  user: AuthUser;
  locale: string;
  busy: boolean;
  run: Run;
}

export function DeleteAccount({ cloud, user, locale, busy, run }: DeleteAccountProps) {
  const [typed, setTyped] = useState("");
  return (
    <details className="settings-section cloud-delete">
      <summary>{cloudText(locale, "deleteAccount")}</summary>
      <p className="cloud-muted">{cloudText(locale, "deleteHint")}</p>
      {hasAppleIdentity(user) && (
        <p className="cloud-muted">{cloudText(locale, "appleDeleteHint")}</p>
      )}
      <label className="tw-field">
        <span>{cloudText(locale, "typeDelete")}</span>
        <input
          autoComplete="off"
          value={typed}
          onChange={(event) => setTyped(event.target.value)}
        />
      </label>
      <div className="settings-actions">
        <PressButton
          className="button-danger cloud-danger"
          disabled={busy || !deleteConfirmed(typed)}
          onClick={() => void run(() => cloud.deleteAccount())}
        >
          {cloudText(locale, "deleteAccount")}
        </PressButton>
      </div>
    </details>
  );
}
