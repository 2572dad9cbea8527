// The running focus of a task or checklist item and the history of finished focus sessions.
import { instantMs, isStrictInstant } from "../dates";
import type { FocusSession, RunningFocus } from "./structureTypes";
import { isObject } from "./text";

const MAX_SESSIONS = 100;

export function sanitizeFocus(value: unknown): RunningFocus | undefined {
  if (!isObject(value) || !isStrictInstant(value.startedAt)) return undefined;
  const focus: RunningFocus = { startedAt: value.startedAt };
  const start = instantMs(value.startedAt);
  if (!isStrictInstant(value.endsAt) || instantMs(value.endsAt) <= start) return focus;
  focus.endsAt = value.endsAt;
  const end = instantMs(value.endsAt);
  if (!isStrictInstant(value.timerChangedAt) || instantMs(value.timerChangedAt) < start) {
    return focus;
  }
  focus.timerChangedAt = value.timerChangedAt;
  if (isStrictInstant(value.pausedAt)) {
    const pausedAt = instantMs(value.pausedAt);
    if (pausedAt >= start && pausedAt < end) focus.pausedAt = value.pausedAt;
  }
  const paused = value.pausedDurationMs;
  if (Number.isInteger(paused) && (paused as number) > 0 && (paused as number) < end - start) {
    focus.pausedDurationMs = paused as number;
  }
  return focus;
}

/** Valid sessions, the earliest end per start time, sorted by start, the latest 100. */
export function sanitizeFocusHistory(value: unknown): FocusSession[] | undefined {
  if (!Array.isArray(value)) return undefined;
  const byStart = new Map<number, { session: FocusSession; end: number }>();
  for (const raw of value) {
    if (!isObject(raw) || !isStrictInstant(raw.startedAt) || !isStrictInstant(raw.endedAt)) {
      continue;
    }
    const start = instantMs(raw.startedAt);
    const end = instantMs(raw.endedAt);
    if (end <= start) continue;
    const known = byStart.get(start);
    if (!known || end < known.end) {
      byStart.set(start, { session: { startedAt: raw.startedAt, endedAt: raw.endedAt }, end });
    }
  }
  const sessions = [...byStart.entries()]
    .sort(([a], [b]) => a - b)
    .map(([, { session }]) => session)
    .slice(-MAX_SESSIONS);
  return sessions.length > 0 ? sessions : undefined;
}
