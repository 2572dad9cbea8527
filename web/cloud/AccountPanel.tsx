// The account section at the top of the settings page. Nobody can sign in in this version,
// so it shows the guest's signed-out state: the account is kept on this computer only.
import { useEffect, useRef } from "react";
import { chineseTextTag } from "../shell/localisation";
import type { WorkspaceStore } from "../tasks/store/workspaceStore";
import { cloudText } from "./cloudText";
import type { DesktopCloud } from "./desktopCloud";

export function AccountPanel({
  locale,
  focusCounter,
}: {
  cloud: DesktopCloud;
  store: WorkspaceStore;
  locale: string;
  focusCounter: number;
  periodHidden: boolean;
}) {
  const zh = chineseTextTag(locale);
  const isZh = locale.startsWith("zh");
  const profileRef = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (focusCounter === 0 || !profileRef.current) return;
    profileRef.current.focus({ preventScroll: true });
    const reduced = window.matchMedia?.("(prefers-reduced-motion: reduce)").matches;
    profileRef.current.scrollIntoView?.({ block: "start", behavior: reduced ? "auto" : "smooth" });
  }, [focusCounter]);
  return (
    <section
      className="settings-section"
      data-section="account"
      aria-label={isZh ? zh`帳號` : "Account"}
    >
      <div ref={profileRef} tabIndex={-1} className="settings-profile">
        <h2>{isZh ? zh`訪客` : "Guest"}</h2>
        <p>{cloudText(locale, "noLogin")}</p>
      </div>
    </section>
  );
}
