import { describe, expect, it } from "vitest";
import type { Account } from "../../tasks/workspaceTypes";
import { DesktopCloudError } from "../cloudError";
import { emptyMoodCache, type MoodRow } from "./syncCaches";
import { applyMoodState, fetchMoodRows, mergeMoodRows, moodStateOf } from "./moodSync";

const USER = "0b8a3f8e-3c1d-4c5e-9a7f-2d6c8e4b1a90";
const DAY = "2026-05-04";
const at = (hour: number) => `2026-05-04T${String(hour).padStart(2, "0")}:00:00.000Z`;

function account(mood?: string, hour?: number, clearedHour?: number): Account {
  return {
    tasks: [],
    deleted: {},
    chats: [],
    moodEntries:
      mood === undefined
        ? []
        : [
            {
              id: "m1",
              day: DAY,
              mood,
              note: "kept",
              createdAt: hour === undefined ? "?" : at(hour),
            },
          ],
    moodDeleted: clearedHour === undefined ? {} : { [DAY]: at(clearedHour) },
  };
}

const moodRow = (mood: string | null, hour: number, deleted = false): MoodRow => ({
  day: DAY,
  mood,
  updated_at: at(hour),
  deleted_at: deleted ? at(hour) : null,
});

describe("one mood per day, the later time wins", () => {
  it.each([
    [
      "the phone's later mood is adopted",
      account("sad", 9),
      [moodRow("happy", 10)],
      "happy",
      false,
    ],
    ["a later mood here is pushed", account("sad", 11), [moodRow("happy", 10)], "sad", true],
    [
      "equal times with different moods take the backend's",
      account("sad", 10),
      [moodRow("happy", 10)],
      "happy",
      false,
    ],
    [
      "equal times and moods change nothing",
      account("sad", 10),
      [moodRow("sad", 10)],
      "sad",
      false,
    ],
    [
      "a later remote clearing clears the day",
      account("sad", 9),
      [moodRow(null, 10, true)],
      undefined,
      false,
    ],
    [
      "an unknown remote mood clears the day",
      account("sad", 9),
      [moodRow("bored", 10)],
      undefined,
      false,
    ],
    [
      "a day without a time loses to any row",
      account("sad"),
      [moodRow("happy", 1)],
      "happy",
      false,
    ],
    ["a day only here is pushed", account("sad", 9), [], "sad", true],
  ])("%s", (_name, local, rows, mood, pushed) => {
    const merged = mergeMoodRows(moodStateOf(local), rows);
    const result = applyMoodState(local, merged.data, () => "new-id");
    expect(result.moodEntries.find((entry) => entry.day === DAY)?.mood).toBe(mood);
    expect(merged.toPush.length > 0).toBe(pushed);
  });

  it("pushes a cleared day as a row without mood, deleted at the clearing time", () => {
    const merged = mergeMoodRows(moodStateOf(account("sad", 9, 11)), [moodRow("sad", 9)]);
    expect(merged.toPush).toEqual([
      { day: DAY, mood: null, updated_at: at(11), deleted_at: at(11) },
    ]);
  });

  it("keeps the entry's id and note when it adopts a mood", () => {
    const local = account("sad", 9);
    const merged = mergeMoodRows(moodStateOf(local), [moodRow("happy", 10)]);
    expect(applyMoodState(local, merged.data, () => "new-id").moodEntries).toEqual([
      { id: "m1", day: DAY, mood: "happy", note: "kept", createdAt: at(10) },
    ]);
  });
});

describe("reading the mood table", () => {
  const rows = (count: number) =>
    Array.from({ length: count }, (_, index) => ({
      ...moodRow("happy", 9),
      day: `2025-01-${String((index % 28) + 1).padStart(2, "0")}`,
      synced_at: at(12),
    }));

  it("falls back to a full read when the incremental page is full", async () => {
    const cache = emptyMoodCache();
    const paths: string[] = [];
    const request = async (path: string) => {
      paths.push(decodeURIComponent(path));
      return path.includes("synced_at=gt.") ? rows(500) : rows(3);
    };
    await fetchMoodRows(request as never, () => {}, USER, cache, false);
    await fetchMoodRows(request as never, () => {}, USER, cache, false);
    expect(paths[1]).toContain("&synced_at=gt.2026-05-04T11:58:00.000Z");
    expect(paths[1]).toContain("&order=synced_at.asc,day.asc");
    expect(paths).toHaveLength(3);
    expect(paths[2]).not.toContain("synced_at=gt.");
  });

  it("reads without synced_at when the table lacks the column (400)", async () => {
    const cache = emptyMoodCache();
    const paths: string[] = [];
    const request = async (path: string) => {
      paths.push(path);
      if (path.includes("synced_at")) throw new DesktopCloudError("invalid", 400);
      return [moodRow("happy", 9), { ...moodRow("sad", 9), day: "2026-05-05" }];
    };
    const read = await fetchMoodRows(request as never, () => {}, USER, cache, false);
    expect(read.size).toBe(2);
    expect(cache.unsupported).toBe(true);
    paths.length = 0;
    await fetchMoodRows(request as never, () => {}, USER, cache, false);
    expect(paths.every((path) => !path.includes("synced_at"))).toBe(true);
  });
});
