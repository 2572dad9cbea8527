// The companion window's whole view: a drag strip, the mascot, one line and the way back.
import type { PointerEvent } from "react";
import { isDesktop, startDragging } from "../shell/bridge";
import { PressButton } from "../shell/components/PressButton";
import { chineseTextTag } from "../shell/localisation";
import { Mascot } from "../shell/mascot/Mascot";
import { formatElapsed } from "../shell/time/formatElapsed";
import type { FocusTimer } from "../tasks/workspaceTypes";
import { timerRemaining } from "./focusTimer";

export function CompanionView({
  timer,
  now,
  counts,
  locale,
  onOpen,
}: {
  /** The current owner's timer, or null. */
  timer: FocusTimer | null;
  now: number;
  counts: { left: number; done: number };
  locale: string;
  onOpen(): void;
}) {
  const zh = chineseTextTag(locale);
  const pick = (traditional: string, english: string) =>
    locale.startsWith("zh") ? traditional : english;
  const remaining = timer ? timerRemaining(timer, now) : 0;
  const mood = timer ? (remaining === 0 ? "alert" : "thinking") : "idle";
  const line = timer
    ? formatElapsed(remaining)
    : counts.left > 0
      ? pick(zh`今天還有 ${counts.left} 件`, `${counts.left} left today`)
      : counts.done > 0
        ? pick(zh`今天都完成了`, "All done today")
        : pick(zh`今天沒有安排`, "Nothing planned");

  const drag = (event: PointerEvent) => {
    if (isDesktop && event.button === 0) void startDragging().catch(() => {});
  };

  return (
    <div className="workspace-companion companion-view">
      <div
        className="workspace-companion-drag companion-drag"
        aria-label={pick(zh`拖曳移動`, "Drag to move")}
        onPointerDown={drag}
      >
        Vellacor
      </div>
      <Mascot mood={mood} />
      <div className="companion-line">{line}</div>
      <PressButton autoFocus className="companion-button" onClick={onOpen}>
        {pick(zh`打開 Vellacor`, "Open Vellacor")}
      </PressButton>
    </div>
  );
}
