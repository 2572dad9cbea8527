import { describe, expect, it } from "vitest";
import type { FocusTimer } from "../tasks/workspaceTypes";
import {
  startTimer,
  timerMatchesTask,
  timerProgress,
  timerRemaining,
  togglePause,
} from "./focusTimer";

const T0 = Date.UTC(2026, 0, 5, 9, 0, 0);

const timer = (members: Partial<FocusTimer> = {}): FocusTimer => ({
  owner: "guest",
  taskId: "t",
  durationMs: 60_000,
  remainingMs: 60_000,
  endsAt: T0 + 60_000,
  ...members,
});

describe("startTimer", () => {
  it.each<[string, { id: string; estimatedMinutes: number }, Partial<FocusTimer>]>([
    ["an estimate of 0 as one minute", { id: "t", estimatedMinutes: 0 }, { durationMs: 60_000 }],
    [
      "a negative estimate as one minute",
      { id: "t", estimatedMinutes: -5 },
      { durationMs: 60_000 },
    ],
    ["the estimate in minutes", { id: "t", estimatedMinutes: 25 }, { durationMs: 1_500_000 }],
    [
      "an occurrence by its series and day",
      { id: "s::2026-01-05", estimatedMinutes: 2 },
      { taskId: "s", occurrenceDay: "2026-01-05", durationMs: 120_000 },
    ],
  ])("takes %s", (_, task, expected) => {
    const started = startTimer(task, "guest", T0);
    const durationMs = expected.durationMs!;
    expect(started).toEqual({
      owner: "guest",
      taskId: "t",
      remainingMs: durationMs,
      endsAt: T0 + durationMs,
      ...expected,
    });
    if (!expected.occurrenceDay) expect(started).not.toHaveProperty("occurrenceDay");
  });
});

describe("pause and resume", () => {
  it("paused at 00:30 and resumed a minute later ends 30 seconds after the resume", () => {
    const running = timer();
    const paused = togglePause(running, T0 + 30_000);
    expect(paused).toMatchObject({ remainingMs: 30_000, endsAt: null });
    expect(timerRemaining(paused, T0 + 90_000)).toBe(30_000);
    const resumed = togglePause(paused, T0 + 90_000);
    expect(resumed.endsAt).toBe(T0 + 120_000);
    expect(timerRemaining(resumed, T0 + 100_000)).toBe(20_000);
  });

  it("pauses a timer past its end at 0", () => {
    expect(togglePause(timer(), T0 + 90_000)).toMatchObject({ remainingMs: 0, endsAt: null });
  });
});

describe("time left and progress", () => {
  it.each<[string, FocusTimer, number, number, string]>([
    ["a fresh timer", timer(), T0, 60_000, "0%"],
    ["halfway", timer(), T0 + 30_000, 30_000, "50%"],
    ["past the end", timer(), T0 + 70_000, 0, "100%"],
    ["a paused timer", timer({ endsAt: null, remainingMs: 15_000 }), T0 + 999_000, 15_000, "75%"],
    ["a zero duration", timer({ durationMs: 0, remainingMs: 0, endsAt: null }), T0, 0, "100%"],
    ["more left than its length", timer({ endsAt: T0 + 90_000 }), T0, 90_000, "0%"],
  ])("%s", (_, value, now, remaining, progress) => {
    expect(timerRemaining(value, now)).toBe(remaining);
    expect(timerProgress(value, now)).toBe(progress);
  });
});

describe("timerMatchesTask", () => {
  const onDay = timer({ taskId: "s", occurrenceDay: "2026-01-05" });
  it.each<[string, FocusTimer | null, string, string | undefined, boolean]>([
    ["no timer", null, "s", undefined, false],
    ["the same plain task", timer(), "t", undefined, true],
    ["another task", timer(), "u", undefined, false],
    [
      "a series id that only starts the same",
      timer({ taskId: "s" }),
      "ss::2026-01-05",
      undefined,
      false,
    ],
    ["the occurrence of the timer's day", onDay, "s::2026-01-05", undefined, true],
    ["another occurrence", onDay, "s::2026-01-06", undefined, false],
    ["the series with the timer's day given", onDay, "s", "2026-01-05", true],
    ["the series with another day given", onDay, "s", "2026-01-06", false],
    ["the series without a day", onDay, "s", undefined, true],
    [
      "an occurrence of a timer without a day",
      timer({ taskId: "s" }),
      "s::2026-01-09",
      undefined,
      true,
    ],
  ])("%s", (_, value, id, day, expected) => {
    expect(timerMatchesTask(value, { id }, day)).toBe(expected);
  });
});
