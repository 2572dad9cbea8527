import { describe, expect, it } from "vitest";
import type { TaskAttachment } from "../tasks/taskTypes";
import { cloudObjectPath, normalizeObjectPath, ownObjectPath } from "./cloudPaths";
import { isCloudQuotaFull, isOutsideWindow, readQuotaUsage, readSyncWindow } from "./cloudSpace";
import { photoEntry, USER } from "./testing/fakeSpace";

const UPPER = USER.toUpperCase();

describe("cloud object paths", () => {
  it.each<[string, Partial<TaskAttachment>, string | null]>([
    ["a JPEG photo", {}, `${USER}/a_1.jpg`],
    ["an m4a voice memo", { kind: "voice", mimeType: "audio/x-m4a" }, `${USER}/a_1.m4a`],
    ["a PDF", { mimeType: "application/pdf" }, null],
    ["a photo typed as audio", { mimeType: "audio/mpeg" }, null],
    ["an id with a dot", { id: "a.1" }, null],
    ["a fractional size", { byteSize: 1.5 }, null],
  ])("%s", (_, change, path) => {
    expect(cloudObjectPath(UPPER, { ...photoEntry("a_1", "t", 10), ...change })).toBe(path);
  });

  it.each([
    [`${UPPER}/x.JPG`, null],
    [`${UPPER}/x.jpg`, `${USER}/x.jpg`],
    [`${USER}/assistant_1.jpg`, `${USER}/assistant_1.jpg`],
    [`${USER}/sub/x.jpg`, null],
    ["x.jpg", null],
    [`${USER}/x.pdf`, null],
  ])("normalises %s to %s", (given, normalised) => {
    expect(normalizeObjectPath(given)).toBe(normalised);
  });

  it.each([
    [`/${USER}/diary_1.jpg`, `${USER}/diary_1.jpg`],
    [`${USER}/../other/a.jpg`, null],
    [`${USER}/a.jpg?download=1`, null],
    [`${USER}/a.jpg#x`, null],
    [`${USER}\\a.jpg`, null],
    [`${USER}/a\n.jpg`, null],
    [`${USER}//a.jpg`, null],
    ["7f1e2d3c-4b5a-4968-8776-655443322110/a.jpg", null],
    [USER, null],
  ])("sends %j as %j", (given, sent) => {
    expect(ownObjectPath(USER, given)).toBe(sent);
  });
});

describe("the space's usage and window", () => {
  it.each([
    [
      { used_bytes: 5, limit_bytes: 10, object_count: 2 },
      { usedBytes: 5, limitBytes: 10, objectCount: 2 },
    ],
    [[{ usedBytes: " 7 ", limitBytes: "10" }], { usedBytes: 7, limitBytes: 10, objectCount: 0 }],
    [{ used_bytes: 1 }, { usedBytes: 1, limitBytes: 524_288_000, objectCount: 0 }],
    [{ used_bytes: 1, limit_bytes: 0 }, undefined],
    [{ used_bytes: -1 }, undefined],
    [{ used_bytes: "1234567890123456" }, undefined],
    [[], undefined],
  ])("reads %j", (answer, usage) => {
    expect(readQuotaUsage(answer)).toEqual(usage);
  });

  it.each([
    [{ usedBytes: 0, limitBytes: 10, objectCount: 20_000 }, 0, true],
    [{ usedBytes: 10, limitBytes: 10, objectCount: 0 }, 0, true],
    [{ usedBytes: 9, limitBytes: 10, objectCount: 0 }, 1, false],
    [{ usedBytes: 9, limitBytes: 10, objectCount: 0 }, 2, true],
  ])("full(%j + %i) is %s", (usage, extra, full) => {
    expect(isCloudQuotaFull(usage, extra)).toBe(full);
  });

  it.each([
    [{ days: 180 }, 180],
    [{ days: "365" }, 365],
    [{ days: null, windowDays: 90 }, 90],
    [730, 730],
    [{ days: 30 }, null],
    [{ days: "" }, null],
    [null, null],
  ])("reads the window %j as %j", (payload, days) => {
    expect(readSyncWindow(payload)).toBe(days);
  });

  it("puts an attachment outside the window only by a time that parses", () => {
    const now = Date.parse("2026-05-04T00:00:00Z");
    expect(isOutsideWindow("2025-11-01T00:00:00Z", 180, now)).toBe(true);
    expect(isOutsideWindow("2025-12-01T00:00:00Z", 180, now)).toBe(false);
    expect(isOutsideWindow("yesterday", 180, now)).toBe(false);
    expect(isOutsideWindow("2020-01-01T00:00:00Z", null, now)).toBe(false);
  });
});
