// The AI consent switch of the current account, with its summary and the full text.
import { ShieldCheck } from "lucide-react";
import { cloudText } from "../../cloud/cloudText";
import type { DesktopCloud } from "../../cloud/desktopCloud";

export function ConsentBlock({
  cloud,
  consent,
  locale,
}: {
  cloud: DesktopCloud;
  consent: boolean;
  locale: string;
}) {
  return (
    <section className="settings-section cloud-consent" aria-label={cloudText(locale, "consent")}>
      <label className="settings-row cloud-switch">
        <span>
          <ShieldCheck size={15} aria-hidden="true" /> {cloudText(locale, "consent")}
        </span>
        <input
          type="checkbox"
          role="switch"
          className="workspace-toggle"
          checked={consent}
          onChange={(event) => cloud.setAIConsent(event.target.checked)}
        />
      </label>
      <p className="cloud-muted">{cloudText(locale, "consentSummary")}</p>
      <details className="cloud-consent-details">
        <summary>{cloudText(locale, "consentDetails")}</summary>
        <p className="cloud-muted">{cloudText(locale, "consentHint")}</p>
      </details>
    </section>
  );
}
