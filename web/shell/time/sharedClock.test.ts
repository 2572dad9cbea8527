// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

type Clock = typeof import("./sharedClock");

const START = Date.UTC(2025, 0, 6, 8, 0, 0);
let clock: Clock;

beforeEach(async () => {
  vi.useFakeTimers({ now: START });
  vi.resetModules();
  clock = await import("./sharedClock");
});

afterEach(() => {
  vi.useRealTimers();
});

describe("shared clock", () => {
  it("refreshes once a minute without a deadline ahead", async () => {
    const notify = vi.fn();
    const stop = clock.subscribeNow(null, notify);
    vi.advanceTimersByTime(59_999);
    expect(notify).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(notify).toHaveBeenCalledTimes(1);
    expect(clock.nowSnapshot()).toBe(START + 60_000);
    stop();
  });

  it("moves every view on when one joins after the minute has passed, and only then", () => {
    const first = vi.fn();
    const stopFirst = clock.subscribeNow(null, first);
    vi.setSystemTime(START + 59_000);
    const stopSecond = clock.subscribeNow(null, () => {});
    expect(first).not.toHaveBeenCalled();
    expect(clock.nowSnapshot()).toBe(START);
    vi.setSystemTime(START + 61_000);
    const stopThird = clock.subscribeNow(null, () => {});
    expect(first).toHaveBeenCalledTimes(1);
    expect(clock.nowSnapshot()).toBe(START + 61_000);
    stopThird();
    stopSecond();
    stopFirst();
  });

  it("ticks every second for all views while one watches a deadline ahead", () => {
    const plain = vi.fn();
    const timer = vi.fn();
    const stopPlain = clock.subscribeNow(null, plain);
    const stopTimer = clock.subscribeNow(START + 10 * 60_000, timer);
    plain.mockClear();
    vi.advanceTimersByTime(3_000);
    expect(plain).toHaveBeenCalledTimes(3);
    expect(timer).toHaveBeenCalledTimes(4);

    // From the tick that reaches the deadline on, the clock ticks once a minute again.
    vi.advanceTimersByTime(10 * 60_000 - 3_000);
    expect(clock.nowSnapshot()).toBe(START + 10 * 60_000);
    plain.mockClear();
    vi.advanceTimersByTime(59_999);
    expect(plain).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(plain).toHaveBeenCalledTimes(1);
    stopTimer();
    stopPlain();
  });

  it("slows down again when the view with the deadline leaves", () => {
    const plain = vi.fn();
    const stopPlain = clock.subscribeNow(null, plain);
    const stopTimer = clock.subscribeNow(START + 60 * 60_000, () => {});
    stopTimer();
    plain.mockClear();
    vi.advanceTimersByTime(30_000);
    expect(plain).not.toHaveBeenCalled();
    stopPlain();
  });

  it("refreshes at once when the window gains focus or the page shows again", () => {
    const notify = vi.fn();
    const stop = clock.subscribeNow(null, notify);
    vi.setSystemTime(START + 5_000);
    window.dispatchEvent(new Event("focus"));
    expect(clock.nowSnapshot()).toBe(START + 5_000);
    vi.setSystemTime(START + 7_000);
    document.dispatchEvent(new Event("visibilitychange"));
    expect(clock.nowSnapshot()).toBe(START + 7_000);
    expect(notify).toHaveBeenCalledTimes(2);
    stop();
  });

  it("stops its timer and its listeners when the last view leaves", () => {
    const notify = vi.fn();
    const stop = clock.subscribeNow(START + 5_000, notify);
    stop();
    expect(vi.getTimerCount()).toBe(0);
    window.dispatchEvent(new Event("focus"));
    vi.advanceTimersByTime(120_000);
    expect(notify).toHaveBeenCalledTimes(1);
  });
});
