import { describe, expect, it } from "vitest";
import {
  diaryEntryToRow,
  markDiarySynced,
  mergeDiaryRows,
  normalizeDiaryJournal,
  setDiaryEntry,
  unsyncedDiaryEntries,
  visibleDiaryEntries,
  type DiaryJournal,
} from "./diaryJournal";

const T1 = "2025-03-01T10:00:00.000Z";
const T2 = "2025-03-02T10:00:00.000Z";
const photo = {
  id: "p1",
  fileName: "a.jpg",
  mimeType: "image/jpeg",
  localUri: "attachments-v1/p1",
};
const empty: DiaryJournal = { entries: {} };

describe("setDiaryEntry", () => {
  it.each([
    ["an empty text", "", undefined, { text: "", deletedAt: T1 }],
    ["only spaces", "   ", undefined, { text: "", deletedAt: T1 }],
    ["a leading space, kept as typed", " hi", undefined, { text: " hi" }],
    ["photos without text", "", [photo], { text: "", photos: [photo] }],
  ])("stores %s", (_name, text, photos, expected) => {
    const entry = setDiaryEntry(empty, "2025-03-01", text, T1, photos).entries["2025-03-01"];
    expect(entry).toMatchObject({ dateKey: "2025-03-01", updatedAt: T1, ...expected });
    if (!("deletedAt" in expected)) expect(entry.deletedAt).toBeUndefined();
  });

  it("keeps the photos when none are given, drops the sync mark and ignores a bad day", () => {
    const synced = {
      entries: {
        "2025-03-01": {
          dateKey: "2025-03-01",
          text: "a",
          photos: [photo],
          updatedAt: T1,
          lastSyncedAt: T1,
        },
      },
    };
    const next = setDiaryEntry(synced, "2025-03-01", "b", T2).entries["2025-03-01"];
    expect(next).toEqual({ dateKey: "2025-03-01", text: "b", photos: [photo], updatedAt: T2 });
    expect(setDiaryEntry(synced, "March 1", "x", T2)).toBe(synced);
  });

  it("refuses a text over 100,000 characters instead of cutting it", () => {
    expect(() => setDiaryEntry(empty, "2025-03-01", "x".repeat(100_001), T1)).toThrow(
      "diary-text-too-long",
    );
    expect(
      setDiaryEntry(empty, "2025-03-01", "x".repeat(100_000), T1).entries["2025-03-01"].text,
    ).toHaveLength(100_000);
  });
});

describe("rows", () => {
  it("sends a cleared day as a deletion and cuts an over-long text", () => {
    const cleared = setDiaryEntry(empty, "2025-03-01", "", T1).entries["2025-03-01"];
    expect(diaryEntryToRow("u", cleared)).toEqual({
      user_id: "u",
      day: "2025-03-01",
      body: null,
      updated_at: T1,
      deleted_at: T1,
    });
    const long = { dateKey: "2025-03-02", text: "y".repeat(150_000), updatedAt: T1 };
    expect(diaryEntryToRow("u", long).body).toHaveLength(100_000);
  });

  it.each([
    [
      "same version replaces, keeping local photos",
      { day: "2025-03-01", body: "remote", updated_at: T1 },
      { text: "remote", photos: [photo], lastSyncedAt: T1 },
    ],
    [
      "older version is ignored",
      { day: "2025-03-01", body: "remote", updated_at: "2025-02-01T00:00:00Z" },
      { text: "local" },
    ],
    [
      "content of an older writer",
      { entry_date: "2025-03-01", content: "old form", updated_at: T2 },
      { text: "old form" },
    ],
    [
      "neither body nor content is a deletion",
      { day: "2025-03-01", body: null, updated_at: T2 },
      { text: "", deletedAt: T2 },
    ],
  ])("merge: %s", (_name, row, expected) => {
    const local = {
      entries: {
        "2025-03-01": { dateKey: "2025-03-01", text: "local", photos: [photo], updatedAt: T1 },
      },
    };
    const merged = mergeDiaryRows(local, [row]);
    expect(merged.entries["2025-03-01"]).toMatchObject(expected);
    if ("deletedAt" in expected) expect(merged.entries["2025-03-01"].photos).toBeUndefined();
  });

  it("keeps a photo-only entry when its own deletion row comes back", () => {
    const local = setDiaryEntry(empty, "2025-03-01", "", T1, [photo]);
    const row = diaryEntryToRow("u", local.entries["2025-03-01"]);
    const merged = mergeDiaryRows(local, [{ ...row, synced_at: T2 }]);
    expect(merged.entries["2025-03-01"]).toMatchObject({ photos: [photo], lastSyncedAt: T1 });
    expect(merged.entries["2025-03-01"].deletedAt).toBeUndefined();
    expect(merged.lastCloudCursor).toBe(T2);
  });

  it("skips rows without a day and tracks what is unsynced", () => {
    const journal = mergeDiaryRows(setDiaryEntry(empty, "2025-03-03", "new", T2), [
      { day: "bad", body: "x", updated_at: T1 },
    ]);
    expect(Object.keys(journal.entries)).toEqual(["2025-03-03"]);
    expect(unsyncedDiaryEntries(journal).map((entry) => entry.dateKey)).toEqual(["2025-03-03"]);
    const marked = markDiarySynced(journal, ["2025-03-03"], T2);
    expect(unsyncedDiaryEntries(marked)).toEqual([]);
    expect(marked.lastCloudCursor).toBe(T2);
    expect(markDiarySynced(journal, [], T2)).toBe(journal);
  });
});

describe("reading journals", () => {
  it("reads an older journal keyed by day and lists visible entries newest first", () => {
    const journal = normalizeDiaryJournal({
      "2025-03-01": { text: "one" },
      "2025-03-02": { text: "", deletedAt: T1 },
      "2025-03-03": { text: "three", updatedAt: T2 },
      junk: { text: "x" },
    });
    expect(journal.entries["2025-03-01"].updatedAt).toBe("1970-01-01T00:00:00.000Z");
    expect(visibleDiaryEntries(journal).map((entry) => entry.dateKey)).toEqual([
      "2025-03-03",
      "2025-03-01",
    ]);
    expect(normalizeDiaryJournal(null)).toEqual({ entries: {} });
  });
});
