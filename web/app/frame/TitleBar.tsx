import { Minus, PictureInPicture2, Pin, Square, Sparkles, X } from "lucide-react";
import type { MouseEvent, PointerEvent, ReactNode } from "react";
import {
  closeWindow,
  isDesktop,
  isLinuxShell,
  isMacOS,
  minimizeWindow,
  platformName,
  startDragging,
  toggleMaximize,
} from "../../shell/bridge";
import { PressButton } from "../../shell/components/PressButton";
import { chineseTextTag } from "../../shell/localisation";

// Presses on these start no window drag.
const CONTROLS = "button, input, select, a";

function startsDrag(event: MouseEvent | PointerEvent): boolean {
  return (
    isDesktop &&
    event.button === 0 &&
    !(event.target instanceof Element && event.target.closest(CONTROLS))
  );
}

export function TitleBar({
  locale,
  alwaysOnTop,
  onToggleAlwaysOnTop,
  onCompanion,
}: {
  locale: string;
  alwaysOnTop: boolean;
  onToggleAlwaysOnTop: () => void;
  onCompanion: () => void;
}) {
  const zh = chineseTextTag(locale);
  const isZh = locale.startsWith("zh");
  const pick = (traditional: string, english: string) => (isZh ? traditional : english);
  const keepOnTop = pick(zh`置頂視窗`, "Keep on top");

  // On macOS a press drags the window and a double press maximises it; elsewhere a
  // pointer press drags it.
  const dragging = isMacOS
    ? {
        onMouseDown: (event: MouseEvent) => {
          if (!startsDrag(event)) return;
          void (event.detail === 2 ? toggleMaximize() : startDragging()).catch(() => {});
        },
      }
    : {
        onPointerDown: (event: PointerEvent) => {
          if (startsDrag(event)) void startDragging().catch(() => {});
        },
      };

  const windowButton = (label: string, icon: ReactNode, action: () => Promise<void>) => (
    <PressButton
      className="desktop-window-button"
      aria-label={label}
      title={label}
      disabled={!isDesktop}
      onClick={() => void action().catch(() => {})}
    >
      {icon}
    </PressButton>
  );

  return (
    <header
      className="workspace-titlebar"
      data-system-buttons={isMacOS && !isLinuxShell ? "overlay" : undefined}
      {...dragging}
    >
      <div className="workspace-brand">
        <Sparkles size={16} aria-hidden="true" />
        <span>{platformName ? `Vellacor ${platformName}` : "Vellacor"}</span>
      </div>
      <div className="desktop-titlebar-actions">
        <PressButton
          className="desktop-window-button"
          aria-label={pick(zh`多爾沃浮窗`, "Dorvo companion")}
          title={pick(zh`縮成多爾沃浮窗`, "Shrink to Dorvo companion")}
          onClick={onCompanion}
        >
          <PictureInPicture2 size={16} aria-hidden="true" />
        </PressButton>
        <PressButton
          className="desktop-window-button"
          aria-label={keepOnTop}
          title={keepOnTop}
          aria-pressed={alwaysOnTop}
          onClick={onToggleAlwaysOnTop}
        >
          <Pin size={16} aria-hidden="true" />
        </PressButton>
        {!isMacOS && (
          <>
            {windowButton(
              pick(zh`最小化`, "Minimize"),
              <Minus size={16} aria-hidden="true" />,
              minimizeWindow,
            )}
            {windowButton(
              pick(zh`最大化或還原`, "Maximize or restore"),
              <Square size={14} aria-hidden="true" />,
              toggleMaximize,
            )}
            {windowButton(
              pick(zh`收進系統匣`, "Hide to tray"),
              <X size={16} aria-hidden="true" />,
              closeWindow,
            )}
          </>
        )}
      </div>
    </header>
  );
}
