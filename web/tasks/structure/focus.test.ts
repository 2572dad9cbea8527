import { describe, expect, it } from "vitest";
import { sanitizeFocus, sanitizeFocusHistory } from "./focus";

describe("sanitizeFocus", () => {
  it("keeps a pause only inside a timed focus that has a timer change", () => {
    const focus = {
      startedAt: "2025-01-01T10:00:00Z",
      endsAt: "2025-01-01T10:25:00Z",
      timerChangedAt: "2025-01-01T10:05:00Z",
      pausedAt: "2025-01-01T10:10:00Z",
      pausedDurationMs: 60_000,
    };
    expect(sanitizeFocus(focus)).toEqual(focus);
    expect(sanitizeFocus({ ...focus, timerChangedAt: undefined })).toEqual({
      startedAt: focus.startedAt,
      endsAt: focus.endsAt,
    });
    expect(
      sanitizeFocus({ ...focus, pausedAt: focus.endsAt, pausedDurationMs: 25 * 60_000 }),
    ).toEqual({
      startedAt: focus.startedAt,
      endsAt: focus.endsAt,
      timerChangedAt: focus.timerChangedAt,
    });
    expect(sanitizeFocus({ ...focus, endsAt: focus.startedAt })).toEqual({
      startedAt: focus.startedAt,
    });
    expect(sanitizeFocus({ startedAt: "2025-01-01T10:00:00" })).toBeUndefined();
  });
});

describe("sanitizeFocusHistory", () => {
  it("keeps the earliest end per start, sorted by start, the latest 100", () => {
    const sessions = Array.from({ length: 101 }, (_, i) => ({
      startedAt: new Date(Date.UTC(2025, 0, 1, 0, i * 2)).toISOString(),
      endedAt: new Date(Date.UTC(2025, 0, 1, 0, i * 2 + 1)).toISOString(),
    })).reverse();
    sessions.push({ startedAt: sessions[0].startedAt, endedAt: "2025-01-02T00:00:00.000Z" });
    sessions.push({ startedAt: "2025-01-03T00:00:00Z", endedAt: "2025-01-03T00:00:00Z" });
    const kept = sanitizeFocusHistory(sessions) ?? [];
    expect(kept).toHaveLength(100);
    expect(kept[0].startedAt).toBe("2025-01-01T00:02:00.000Z");
    expect(kept[99]).toEqual(sessions[0]);
  });
});
