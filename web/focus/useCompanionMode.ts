// Companion mode: the main window shrunk to a small window kept above the others. The frame
// switches its view only once the window has changed.
import { useCallback, useState } from "react";
import { isDesktop, setCompanionMode, setWorkspaceMode } from "../shell/bridge";
import { chineseTextTag } from "../shell/localisation";

export function resizeFailureText(locale: string): string {
  return locale.startsWith("zh")
    ? chineseTextTag(locale)`無法調整視窗，請重試。`
    : "Could not resize the window.";
}

export function useCompanionMode(
  alwaysOnTop: boolean,
  locale: string,
  setStatus: (text: string) => void,
) {
  const [companion, setCompanion] = useState(false);

  const switchTo = useCallback(
    async (on: boolean) => {
      if (isDesktop) {
        try {
          await (on ? setCompanionMode() : setWorkspaceMode(alwaysOnTop));
        } catch {
          setStatus(resizeFailureText(locale));
          return;
        }
      }
      setCompanion(on);
    },
    [alwaysOnTop, locale, setStatus],
  );

  const enter = useCallback(() => switchTo(true), [switchTo]);
  const leave = useCallback(() => switchTo(false), [switchTo]);
  return { companion, enter, leave };
}
