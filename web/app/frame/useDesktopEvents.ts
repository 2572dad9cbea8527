// The native events that concern the frame: the menu's settings item and finished downloads.
import { isDesktop, isMacOS } from "../../shell/bridge";
import { chineseTextTag } from "../../shell/localisation";
import { useNativeEvent } from "../../shell/bridge/useNativeEvent";

export interface DownloadFinished {
  name: string | null;
  success: boolean;
}

export function downloadText(locale: string, { name, success }: DownloadFinished): string {
  const zh = chineseTextTag(locale);
  const isZh = locale.startsWith("zh");
  if (success && name) return isZh ? zh`已儲存：${name}` : `Saved ${name}`;
  return isZh ? zh`檔案未能儲存，請重試。` : "The file could not be saved. Please retry.";
}

export function useDesktopEvents(
  locale: string,
  openSettings: () => void,
  setStatus: (text: string) => void,
) {
  const active = isDesktop && isMacOS;
  useNativeEvent("desktop-open-settings", openSettings, active);
  useNativeEvent<DownloadFinished>(
    "desktop-download-finished",
    (payload) => setStatus(downloadText(locale, payload)),
    active,
  );
}
