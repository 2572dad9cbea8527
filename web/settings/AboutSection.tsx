// The version, the update row, the help and privacy links, and quitting the program.
import { useState } from "react";
import { APP_VERSION } from "../cloud/appVersion";
import { PressButton } from "../shell/components/PressButton";
import { isDesktop, openExternal, quitDesktop } from "../shell/bridge";
import { MAKER_SITE } from "../shell/deployment";
import { chineseTextTag } from "../shell/localisation";
import { UpdateCheck } from "../updates/UpdateNotices";

export function AboutSection({
  locale,
  onDownload,
}: {
  locale: string;
  /** Opens an update's download page, after the workspace is saved. */
  onDownload: (url: string) => void;
}) {
  const zh = chineseTextTag(locale);
  const isZh = locale.startsWith("zh");
  const [quitFailed, setQuitFailed] = useState(false);
  const [linkFailed, setLinkFailed] = useState(false);
  const open = (path: string) => {
    setLinkFailed(false);
    openExternal(`https://${MAKER_SITE}${path}`).catch(() => setLinkFailed(true));
  };
  const quit = () => {
    setQuitFailed(false);
    quitDesktop().catch(() => setQuitFailed(true));
  };
  const title = `Vellacor ${APP_VERSION}`;
  return (
    <section className="settings-section" data-section="about" aria-label={title}>
      <h2>{title}</h2>
      <div className="settings-actions">
        <PressButton onClick={() => open("/support")}>
          {isZh ? zh`使用說明與支援` : "Help and support"}
        </PressButton>
        <PressButton onClick={() => open("/privacy")}>
          {isZh ? zh`隱私政策` : "Privacy policy"}
        </PressButton>
        {isDesktop && (
          <PressButton onClick={quit}>{isZh ? zh`完全退出 Vellacor` : "Quit Vellacor"}</PressButton>
        )}
      </div>
      {linkFailed && (
        <p className="settings-note" role="alert">
          {isZh ? zh`無法開啟連結。` : "Could not open the link."}
        </p>
      )}
      <UpdateCheck locale={locale} onDownload={onDownload} />
      {quitFailed && (
        <p className="settings-note" role="alert">
          {isZh
            ? zh`資料尚未保存，請重試後再退出。`
            : "Changes could not be saved. Retry before quitting."}
        </p>
      )}
    </section>
  );
}
