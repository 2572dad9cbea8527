// The maker's notice as a banner on the today page. Its text is remote input and is only
// ever shown as text.
import { Info, TriangleAlert, X } from "lucide-react";
import { useEffect, useSyncExternalStore } from "react";
import { PressButton } from "../../shell/components/PressButton";
import { translate } from "../../shell/localisation";
import { useNow } from "../../shell/time/useNow";
import { isNoticeShown, noticeText } from "./noticeManifest";
import { noticeStore, type NoticeStore } from "./noticeStore";

export function RemoteNotice({
  locale,
  store = noticeStore,
}: {
  locale: string;
  store?: NoticeStore;
}) {
  const { notice, dismissed } = useSyncExternalStore(
    store.subscribe,
    store.getSnapshot,
    store.getSnapshot,
  );
  // The time window is looked at again at least once a minute.
  const now = useNow();

  useEffect(() => {
    store.loadDismissed();
    const refresh = () => void store.refresh();
    refresh();
    window.addEventListener("focus", refresh);
    document.addEventListener("visibilitychange", refresh);
    return () => {
      window.removeEventListener("focus", refresh);
      document.removeEventListener("visibilitychange", refresh);
    };
  }, [store]);

  if (!isNoticeShown(notice, now, store.platform, dismissed)) return null;
  const text = noticeText(notice, locale);
  if (text === null) return null;
  const Icon = notice.level === "info" ? Info : TriangleAlert;
  const dismissLabel = translate(locale, "voiceUi.dismissA11y", "Dismiss");
  return (
    <div className={`desktop-remote-notice is-${notice.level}`} role="status">
      <Icon size={18} aria-hidden="true" className="desktop-remote-notice-icon" />
      <p className="desktop-remote-notice-text">{text}</p>
      {notice.dismissible && (
        <PressButton
          className="desktop-remote-notice-close"
          aria-label={dismissLabel}
          title={dismissLabel}
          onClick={() => store.dismiss(notice.id)}
        >
          <X size={16} aria-hidden="true" />
        </PressButton>
      )}
    </div>
  );
}
