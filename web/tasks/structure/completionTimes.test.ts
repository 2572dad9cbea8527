import { describe, expect, it } from "vitest";
import { createTask } from "../taskRecord";
import type { Task } from "../taskTypes";
import {
  completionInstant,
  rebuildCompletionTimes,
  sanitizeCompletionTimes,
} from "./completionTimes";

const at = new Date(2025, 2, 3, 10, 0);
const earlier = "2025-03-01T09:00:00.000Z";

function series(completedDates: string[], completionTimes?: Record<string, string>): Task {
  return createTask({
    id: "s1",
    title: "Walk",
    recurrenceFrequency: "daily",
    completedDates,
    ...(completionTimes ? { structure: { completionTimes } } : {}),
  });
}

describe("rebuildCompletionTimes", () => {
  it("stamps the day completed today with the change's instant", () => {
    const next = rebuildCompletionTimes(series([]), series(["2025-03-03"]), { at });
    expect(next.structure?.completionTimes).toEqual({ "2025-03-03": at.toISOString() });
  });

  it("stamps another day only with an explicit instant", () => {
    const plain = rebuildCompletionTimes(series([]), series(["2025-03-01"]), { at });
    expect(plain.structure).toBeUndefined();
    const explicit = rebuildCompletionTimes(series([]), series(["2025-03-01"]), {
      at,
      explicit: { "2025-03-01": earlier },
    });
    expect(explicit.structure?.completionTimes).toEqual({ "2025-03-01": earlier });
  });

  it("keeps the times of known days unless corrected, and drops days no longer completed", () => {
    const previous = series(["2025-03-01", "2025-03-02"], {
      "2025-03-01": earlier,
      "2025-03-02": "2025-03-02T09:00:00.000Z",
    });
    const next = rebuildCompletionTimes(previous, series(["2025-03-01", "2025-03-02"]), {
      at,
      corrected: { "2025-03-02": "2025-03-02T20:00:00+08:00" },
    });
    expect(next.structure?.completionTimes).toEqual({
      "2025-03-01": earlier,
      "2025-03-02": "2025-03-02T12:00:00.000Z",
    });
    const cleared = rebuildCompletionTimes(previous, series([]), { at });
    expect(cleared.structure).toBeUndefined();
  });

  it("gives a one-off task completed again a fresh time instead of the stale one", () => {
    const previous = createTask({
      title: "Call",
      isCompleted: false,
      structure: { completionTimes: { "2025-03-03": earlier }, memo: { enabled: true } },
    });
    const next = { ...previous, isCompleted: true, completedDates: ["2025-03-03"] };
    expect(rebuildCompletionTimes(previous, next, { at }).structure).toEqual({
      completionTimes: { "2025-03-03": at.toISOString() },
      memo: { enabled: true },
    });
  });

  it("answers the very same task when nothing changes", () => {
    const next = series(["2025-03-01"], { "2025-03-01": earlier });
    expect(rebuildCompletionTimes(next, next, { at })).toBe(next);
  });
});

describe("completion times", () => {
  it("keeps real days with strict stamps, as UTC, the latest 400", () => {
    const times: Record<string, string> = { "2025-02-30": earlier, "2025-03-01": "bad" };
    for (let i = 0; i < 401; i += 1) {
      const day = new Date(Date.UTC(2024, 0, 1 + i)).toISOString().slice(0, 10);
      times[day] = `${day}T08:00:00+08:00`;
    }
    const kept = sanitizeCompletionTimes(times) ?? {};
    expect(Object.keys(kept)).toHaveLength(400);
    expect(kept["2024-01-01"]).toBeUndefined();
    expect(kept["2024-01-02"]).toBe("2024-01-02T00:00:00.000Z");
  });

  it("finds the completion instant of an occurrence day, else of the latest completed day", () => {
    const times = { "2025-03-01": earlier, "2025-03-02": "2025-03-02T09:00:00.000Z" };
    const task = { ...series(["2025-03-01", "2025-03-02"], times), isCompleted: true };
    expect(completionInstant(task)).toBe("2025-03-02T09:00:00.000Z");
    expect(completionInstant({ ...task, id: "s1::2025-03-01" })).toBe(earlier);
    expect(completionInstant({ ...task, isCompleted: false })).toBeUndefined();
  });
});
