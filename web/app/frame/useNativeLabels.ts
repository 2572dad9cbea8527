// The tray's and the application menu's texts in the page's language, sent when the frame
// mounts and whenever the locale changes. The native side keeps its labels on a failure.
import { useEffect } from "react";
import { isDesktop, setMenuLabels, setTrayLabels } from "../../shell/bridge";
import { chineseTextTag } from "../../shell/localisation";
import { menuLabels } from "../../shell/localisation/menuLabels";

/** Open, quit, the tooltip and the widget item, in the order the tray takes them. */
export function trayLabels(locale: string): [string, string, string, string] {
  const zh = chineseTextTag(locale);
  return locale.startsWith("zh")
    ? [zh`開啟 Vellacor`, zh`完全退出 Vellacor`, zh`Vellacor · 提醒持續運作`, zh`桌面小組件`]
    : ["Open Vellacor", "Quit Vellacor", "Vellacor · Reminders active", "Desktop widget"];
}

export function useNativeLabels(locale: string) {
  useEffect(() => {
    if (!isDesktop) return;
    setTrayLabels(...trayLabels(locale)).catch(() => {});
    setMenuLabels({ ...menuLabels(locale) }).catch(() => {});
  }, [locale]);
}
