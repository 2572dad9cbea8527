// The focus footer under the page: progress, the task, the time left and the controls.
import { Check, Pause, Play, Square, Timer } from "lucide-react";
import type { CSSProperties } from "react";
import { PressButton } from "../shell/components/PressButton";
import { chineseTextTag } from "../shell/localisation";
import { formatElapsed } from "../shell/time/formatElapsed";
import type { FocusTimer } from "../tasks/workspaceTypes";
import { timerProgress, timerRemaining } from "./focusTimer";

export function FocusFooter({
  timer,
  title,
  now,
  locale,
  onTogglePause,
  onEnd,
  onComplete,
}: {
  timer: FocusTimer;
  /** The timer's task title; undefined when the task no longer exists. */
  title: string | undefined;
  now: number;
  locale: string;
  onTogglePause(): void;
  onEnd(): void;
  onComplete(): void;
}) {
  const zh = chineseTextTag(locale);
  const pick = (traditional: string, english: string) =>
    locale.startsWith("zh") ? traditional : english;
  const remaining = timerRemaining(timer, now);
  const finished = remaining === 0;
  const paused = timer.endsAt === null;
  const status = finished
    ? pick(zh`倒數已結束`, "Timer finished")
    : paused
      ? pick(zh`倒數已暫停`, "Timer paused")
      : pick(zh`正在倒數`, "Timer running");
  const style = { "--focus-progress": timerProgress(timer, now) } as CSSProperties;

  return (
    <footer
      className="workspace-focus"
      data-expired={finished}
      aria-label={pick(zh`專注倒數`, "Focus timer")}
      style={style}
    >
      <div className="workspace-focus-label">
        <Timer size={18} aria-hidden="true" />
        <span>{title}</span>
        <span className="visually-hidden">{status}</span>
      </div>
      <span className="workspace-focus-time" aria-hidden="true">
        {formatElapsed(remaining)}
      </span>
      <div className="workspace-focus-controls">
        <PressButton disabled={finished} onClick={onTogglePause}>
          {paused ? <Play size={16} aria-hidden="true" /> : <Pause size={16} aria-hidden="true" />}
          {paused ? pick(zh`繼續倒數`, "Resume timer") : pick(zh`暫停倒數`, "Pause timer")}
        </PressButton>
        <PressButton onClick={onEnd}>
          <Square size={14} aria-hidden="true" />
          {pick(zh`結束倒數`, "End timer")}
        </PressButton>
        {title !== undefined && (
          <PressButton onClick={onComplete}>
            <Check size={16} aria-hidden="true" />
            {pick(zh`完成`, "Complete")}
          </PressButton>
        )}
      </div>
    </footer>
  );
}
