import { describe, expect, it } from "vitest";
import {
  collaborationModeOf,
  INVALID_SHARED_SNAPSHOT,
  sanitizeSharedSnapshot,
  SHARED_SNAPSHOT_EXCLUDED_FIELDS,
} from "./sharedSnapshot";

function nested(depth: number): Record<string, unknown> {
  let value: Record<string, unknown> = { leaf: true };
  for (let level = 1; level < depth; level += 1) value = { inner: value };
  return { title: "deep", structure: value };
}

describe("sanitizeSharedSnapshot", () => {
  it("removes every field that belongs to the sharer alone", () => {
    const task: Record<string, unknown> = { title: "Water plants", note: "balcony", priority: 70 };
    for (const field of SHARED_SNAPSHOT_EXCLUDED_FIELDS) task[field] = "x";
    expect(sanitizeSharedSnapshot(task)).toEqual({
      title: "Water plants",
      note: "balcony",
      priority: 70,
    });
  });

  it.each([
    ["help", "help"],
    ["together", "together"],
    ["alone", undefined],
    [3, undefined],
  ])("keeps collaborationMode %s as %s", (mode, kept) => {
    expect(sanitizeSharedSnapshot({ collaborationMode: mode }).collaborationMode).toBe(kept);
  });

  it("drops the alarm, and the structure it leaves empty", () => {
    expect(sanitizeSharedSnapshot({ structure: { alarm: { enabled: true } } })).toEqual({});
    expect(
      sanitizeSharedSnapshot({ structure: { alarm: { enabled: true }, kind: "goal" } }).structure,
    ).toEqual({ kind: "goal" });
  });

  it("cleans the tasks of exceptions and revisions, and drops an invalid rule", () => {
    const clean = sanitizeSharedSnapshot({
      recurrenceRule: { frequency: "sometimes" },
      recurrenceState: {
        exceptions: { "2026-05-04": { task: { title: "moved", id: "x", isCompleted: true } } },
        revisions: [{ from: "2026-05-10", task: { title: "later", attachments: [] } }],
      },
    });
    expect(clean.recurrenceRule).toBeUndefined();
    expect(clean.recurrenceState).toEqual({
      exceptions: { "2026-05-04": { task: { title: "moved" } } },
      revisions: [{ from: "2026-05-10", task: { title: "later" } }],
    });
  });

  it.each([
    [8, true],
    [9, false],
  ])("a snapshot nested %i levels deep is accepted: %s", (depth, accepted) => {
    // The snapshot itself is the first level, its structure the second.
    const snapshot = nested(depth - 1);
    if (accepted) expect(sanitizeSharedSnapshot(snapshot).title).toBe("deep");
    else expect(() => sanitizeSharedSnapshot(snapshot)).toThrow(INVALID_SHARED_SNAPSHOT);
  });

  it.each([null, "text", 4, []])("makes %j an empty object", (value) => {
    expect(sanitizeSharedSnapshot(value)).toEqual({});
  });

  it("reads the mode as help only when it says help", () => {
    expect(collaborationModeOf({ collaborationMode: "help" })).toBe("help");
    expect(collaborationModeOf({ collaborationMode: "HELP" })).toBe("together");
    expect(collaborationModeOf(null)).toBe("together");
  });
});
