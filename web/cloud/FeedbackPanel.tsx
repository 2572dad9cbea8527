// The question wall and problem reports. Both need a signed-in user; nobody can sign in in
// this version, so the panel says so.
import { cloudText } from "./cloudText";
import type { DesktopCloud } from "./desktopCloud";

export function FeedbackPanel({
  locale,
}: {
  cloud: DesktopCloud;
  locale: string;
  userId: string | null;
  version: string;
}) {
  return (
    <div className="settings-feedback">
      <p>{cloudText(locale, "noLogin")}</p>
    </div>
  );
}
