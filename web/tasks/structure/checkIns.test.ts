import { describe, expect, it } from "vitest";
import { sanitizeCheckIns } from "./checkIns";

function entriesAt(count: number, startMs: number, stepMs = 60_000) {
  return Array.from({ length: count }, (_, i) => ({
    id: `c${i}`,
    at: new Date(startMs + i * stepMs).toISOString(),
  }));
}

const start = Date.UTC(2025, 0, 1, 12);

describe("sanitizeCheckIns", () => {
  it("is present only when enabled", () => {
    expect(sanitizeCheckIns({ enabled: false, entries: entriesAt(1, start) })).toBeUndefined();
    expect(sanitizeCheckIns({ enabled: true })).toEqual({ enabled: true, entries: [] });
  });

  it("archives exactly one of 2,001 entries with distinct times", () => {
    const journal = sanitizeCheckIns({ enabled: true, entries: entriesAt(2001, start) });
    expect(journal?.entries).toHaveLength(2000);
    expect(journal?.entries[0].id).toBe("c1");
    expect(journal?.archived).toEqual({
      before: "2025-01-01T12:00:00.000Z",
      count: 1,
      days: { "2025-01-01": 1 },
    });
  });

  it("archives both of the two oldest entries when they share a time", () => {
    const entries = entriesAt(2001, start);
    entries[1].at = entries[0].at;
    const journal = sanitizeCheckIns({ enabled: true, entries });
    expect(journal?.entries).toHaveLength(1999);
    expect(journal?.archived?.count).toBe(2);
    expect(sanitizeCheckIns(journal)).toEqual(journal);
  });

  it("drops entries recorded before the archive and adds new archive counts to the stored ones", () => {
    const journal = sanitizeCheckIns({
      enabled: true,
      archived: { before: "2025-01-01T12:00:00Z", count: 3, days: { "2024-12-31": 2 } },
      entries: [
        { id: "old", at: "2025-01-01T11:00:00Z" },
        { id: "late", at: "2025-01-01T11:00:00Z", recordedAt: "2025-01-01T13:00:00Z" },
      ],
    });
    expect(journal?.entries.map((entry) => entry.id)).toEqual(["late"]);
    expect(journal?.archived).toEqual({
      before: "2025-01-01T12:00:00Z",
      count: 3,
      days: { "2024-12-31": 2 },
    });
  });

  it("keeps the later edit of one id and never lets an unedited copy replace an entry", () => {
    const journal = sanitizeCheckIns({
      enabled: true,
      entries: [
        { id: "a", at: "2025-01-01T10:00:00Z", editedAt: "2025-01-02T10:00:00Z" },
        { id: "a", at: "2025-01-01T11:00:00Z" },
        { id: "a", at: "2025-01-01T09:00:00Z", editedAt: "2025-01-03T10:00:00Z" },
        { id: "b", at: "2025-01-01T08:00:00Z", editedAt: "2025-01-02T10:00:00Z" },
        { id: "b", at: "2025-01-01T08:30:00Z", editedAt: "2025-01-02T10:00:00Z" },
      ],
    });
    expect(journal?.entries.map((entry) => [entry.id, entry.at])).toEqual([
      ["b", "2025-01-01T08:30:00Z"],
      ["a", "2025-01-01T09:00:00Z"],
    ]);
  });

  it("keeps removed ids once at their latest position and drops their entries and photos", () => {
    const photo = (id: string) => ({
      id,
      kind: "photo",
      relativePath: `desktop/guest/t1/${id}`,
      fileName: "p.jpg",
      mimeType: "image/jpeg",
      byteSize: 10,
      createdAt: "2025-01-01T10:00:00Z",
    });
    const journal = sanitizeCheckIns({
      enabled: true,
      removed: ["x", "y", "x"],
      entries: [
        { id: "x", at: "2025-01-01T10:00:00Z" },
        { id: "z", at: "2025-01-01T11:00:00Z" },
      ],
      attachments: [photo("x"), photo("z"), { ...photo("z"), fileName: "second.jpg" }, photo("w")],
    });
    expect(journal?.removed).toEqual(["y", "x"]);
    expect(journal?.entries.map((entry) => entry.id)).toEqual(["z"]);
    expect(journal?.attachments?.map((a) => [a.id, a.fileName])).toEqual([["z", "p.jpg"]]);
  });
});
