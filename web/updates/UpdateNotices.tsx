// The update banner of the today page and the update row of the settings page. Both are
// absent where the maker publishes no build for this platform.
import { Download, RefreshCw, X } from "lucide-react";
import { useEffect, useSyncExternalStore } from "react";
import { APP_VERSION } from "../cloud/appVersion";
import { PressButton } from "../shell/components/PressButton";
import { chineseTextTag } from "../shell/localisation";
import { useNow } from "../shell/time/useNow";
import { CHECK_EVERY_MS, updateStore, type UpdateStore } from "./updateStore";
import { updateStatus, type UpdatePlatform } from "./versionManifest";

interface UpdateViewProps {
  locale: string;
  /** Flushes the workspace and opens the download link. */
  onDownload: (url: string) => void;
  store?: UpdateStore;
}

// Checks when shown, when the window gains focus, when the page's visibility changes and
// every hour.
function useUpdateState(store: UpdateStore) {
  const state = useSyncExternalStore(store.subscribe, store.getSnapshot, store.getSnapshot);
  useEffect(() => {
    if (!store.start()) return;
    const check = () => void store.check();
    check();
    window.addEventListener("focus", check);
    document.addEventListener("visibilitychange", check);
    const timer = setInterval(check, CHECK_EVERY_MS);
    return () => {
      window.removeEventListener("focus", check);
      document.removeEventListener("visibilitychange", check);
      clearInterval(timer);
    };
  }, [store]);
  return state;
}

function texts(locale: string) {
  const zh = chineseTextTag(locale);
  const isZh = locale.startsWith("zh");
  return {
    title: (required: boolean, version: string) =>
      required
        ? isZh
          ? zh`請更新到 Vellacor ${version}`
          : `Please update to Vellacor ${version}`
        : isZh
          ? zh`Vellacor ${version} 已推出`
          : `Vellacor ${version} is available`,
    unsupported: (current: string) =>
      isZh ? zh`目前的 ${current} 版已停止支援。` : `Version ${current} is no longer supported. `,
    instructions: (platform: UpdatePlatform) =>
      platform === "macos"
        ? isZh
          ? zh`結束 Vellacor 後打開下載的 DMG，把 Vellacor 拖到「應用程式」取代舊版，任務與設定會保留。`
          : "Quit Vellacor, open the downloaded DMG and drag Vellacor to Applications to replace the old version. Your tasks and settings stay."
        : isZh
          ? zh`下載後直接安裝，任務與設定會保留。`
          : "Run the installer to update. Your tasks and settings stay.",
    download: isZh ? zh`下載更新` : "Download update",
    remindTomorrow: isZh ? zh`明天再提醒` : "Remind me tomorrow",
    checking: isZh ? zh`正在檢查更新…` : "Checking for updates…",
    ready: (version: string) =>
      isZh ? zh`有新版本 ${version} 可以下載。` : `Version ${version} is ready to download.`,
    failed: isZh
      ? zh`無法檢查更新，請確認網路後再試。`
      : "Couldn’t check for updates. Check your connection and try again.",
    upToDate: isZh ? zh`已是最新版本。` : "You’re up to date.",
    check: isZh ? zh`檢查更新` : "Check for updates",
  };
}

/** The today page's banner for a newer release. */
export function UpdateBanner({ locale, onDownload, store = updateStore }: UpdateViewProps) {
  const state = useUpdateState(store);
  const now = useNow();
  const status = updateStatus(APP_VERSION, state.release);
  if (!state.platform || status.kind === "current") return null;
  const snoozed =
    status.kind === "available" &&
    state.snooze?.version === status.version &&
    now < state.snooze.until;
  if (snoozed) return null;

  const t = texts(locale);
  const required = status.kind === "required";
  const body = required
    ? t.unsupported(APP_VERSION) + t.instructions(state.platform)
    : t.instructions(state.platform);
  return (
    <aside
      className={`desktop-remote-notice desktop-update-notice${required ? " is-warning" : ""}`}
      aria-label={t.title(required, status.version)}
    >
      <Download size={18} aria-hidden="true" className="desktop-remote-notice-icon" />
      <div className="desktop-update-notice-body">
        <strong>{t.title(required, status.version)}</strong>
        <p>{body}</p>
      </div>
      <PressButton className="button-primary" onClick={() => onDownload(status.url)}>
        {t.download}
      </PressButton>
      {!required && (
        <PressButton
          className="desktop-remote-notice-close"
          aria-label={t.remindTomorrow}
          title={t.remindTomorrow}
          onClick={() => store.snooze(status.version)}
        >
          <X size={16} aria-hidden="true" />
        </PressButton>
      )}
    </aside>
  );
}

/** The settings page's update row: the check's state and one button. */
export function UpdateCheck({ locale, onDownload, store = updateStore }: UpdateViewProps) {
  const state = useUpdateState(store);
  if (!state.platform) return null;
  const t = texts(locale);
  const status = updateStatus(APP_VERSION, state.release);
  const newer = status.kind === "current" ? null : status;
  const line = state.checking
    ? t.checking
    : newer
      ? t.ready(newer.version)
      : state.failed
        ? t.failed
        : state.release
          ? t.upToDate
          : "";
  return (
    <div className="desktop-update-row">
      <p className="desktop-update-status" role="status">
        {line}
      </p>
      {newer ? (
        <PressButton className="button-primary" onClick={() => onDownload(newer.url)}>
          <Download size={16} aria-hidden="true" />
          {t.download}
        </PressButton>
      ) : (
        <PressButton disabled={state.checking} onClick={() => void store.check(true)}>
          <RefreshCw size={16} aria-hidden="true" />
          {t.check}
        </PressButton>
      )}
    </div>
  );
}
