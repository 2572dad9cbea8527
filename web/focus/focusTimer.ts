// The focus timer: one countdown over a task's estimated minutes, kept in the workspace.
import { parseOccurrenceId } from "../tasks/occurrences/taskDays";
import type { Task } from "../tasks/taskTypes";
import type { FocusTimer } from "../tasks/workspaceTypes";

const MINUTE_MS = 60_000;

/** The time left: as paused, or up to the end while running; never below 0. */
export function timerRemaining(timer: FocusTimer, now: number): number {
  if (timer.endsAt === null) return Math.max(0, timer.remainingMs);
  return Math.max(0, timer.endsAt - now);
}

export function isTimerRunning(timer: FocusTimer): boolean {
  return timer.endsAt !== null;
}

/** The share done as a CSS percentage, between "0%" and "100%". */
export function timerProgress(timer: FocusTimer, now: number): string {
  const done = 100 - (timerRemaining(timer, now) / Math.max(1, timer.durationMs)) * 100;
  return `${Math.min(100, Math.max(0, done))}%`;
}

/** A new running timer for a task or an occurrence: its estimate, at least one minute. */
export function startTimer(
  task: Pick<Task, "id" | "estimatedMinutes">,
  owner: string,
  now: number,
) {
  const { taskId, day } = parseOccurrenceId(task.id);
  const minutes = Number.isFinite(task.estimatedMinutes) ? task.estimatedMinutes : 0;
  const durationMs = Math.max(1, minutes) * MINUTE_MS;
  const timer: FocusTimer = {
    owner,
    taskId,
    durationMs,
    remainingMs: durationMs,
    endsAt: now + durationMs,
  };
  if (day !== undefined) timer.occurrenceDay = day;
  return timer;
}

/** Pauses a running timer and resumes a paused one. */
export function togglePause(timer: FocusTimer, now: number): FocusTimer {
  if (timer.endsAt === null) return { ...timer, endsAt: now + timer.remainingMs };
  return { ...timer, remainingMs: Math.max(0, timer.endsAt - now), endsAt: null };
}

/**
 * Whether the timer belongs to a task or occurrence: the same series, and the same day when
 * both the timer and the task (or the day given) name one.
 */
export function timerMatchesTask(
  timer: FocusTimer | null,
  task: { id: string },
  day?: string,
): boolean {
  if (!timer) return false;
  const parsed = parseOccurrenceId(task.id);
  const compared = day ?? parsed.day;
  if (timer.taskId !== parsed.taskId) return false;
  return (
    compared === undefined || timer.occurrenceDay === undefined || timer.occurrenceDay === compared
  );
}
