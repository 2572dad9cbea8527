import { describe, expect, it } from "vitest";
import { createTask } from "../taskRecord";
import { reconcileCloudSyncSetting, type SyncSettingDecision } from "./cloudSyncSetting";
import { needsPush, pushMarks } from "./pushMarks";

describe("reconcileCloudSyncSetting", () => {
  const T9 = "2025-05-01T09:00:00.000Z";
  const T10 = "2025-05-01T10:00:00.000Z";

  it.each<
    [
      string,
      { enabled?: boolean; updatedAt?: string },
      Record<string, unknown>,
      SyncSettingDecision,
    ]
  >([
    ["never set, no remote value", {}, {}, { action: "none" }],
    [
      "never set, remote false at a known time",
      {},
      { cloudSyncEnabled: false, cloudSyncUpdatedAt: T9 },
      { action: "adopt-remote", enabled: false, updatedAt: T9 },
    ],
    [
      "never set, remote true without a time",
      { enabled: false },
      { cloudSyncEnabled: true },
      { action: "adopt-remote", enabled: true },
    ],
    [
      "never set, remote false without a time",
      {},
      { cloudSyncEnabled: false, cloudSyncUpdatedAt: "soon" },
      { action: "none" },
    ],
    [
      "never set, remote not a boolean",
      {},
      { cloudSyncEnabled: "yes", cloudSyncUpdatedAt: T9 },
      { action: "none" },
    ],
    [
      "local newer",
      { enabled: true, updatedAt: T10 },
      { cloudSyncEnabled: false, cloudSyncUpdatedAt: T9 },
      { action: "push-local" },
    ],
    [
      "remote newer",
      { enabled: true, updatedAt: T9 },
      { cloudSyncEnabled: false, cloudSyncUpdatedAt: T10 },
      { action: "adopt-remote", enabled: false, updatedAt: T10 },
    ],
    [
      "same time, other value",
      { enabled: true, updatedAt: T9 },
      { cloudSyncEnabled: false, cloudSyncUpdatedAt: T9 },
      { action: "adopt-remote", enabled: false, updatedAt: T9 },
    ],
    [
      "same time, same value",
      { enabled: true, updatedAt: T9 },
      { cloudSyncEnabled: true, cloudSyncUpdatedAt: T9 },
      { action: "none" },
    ],
    [
      "set locally, nothing remote",
      { enabled: false, updatedAt: T9 },
      {},
      { action: "push-local" },
    ],
  ])("%s", (_, local, remote, expected) => {
    expect(reconcileCloudSyncSetting(local, remote)).toEqual(expected);
  });
});

describe("push marks", () => {
  const task = createTask({
    title: "x",
    createdAt: "2025-05-01T00:00:00.000Z",
    updatedAt: "2025-05-02T00:00:00.000Z",
  });
  const older = { updated_at: "2025-05-01T12:00:00+00:00" };
  const newer = { updated_at: "2025-05-03T00:00:00.000Z" };

  it("pairs the task's and the row's times", () => {
    expect(pushMarks(task, older)).toEqual({
      local: Date.parse("2025-05-02T00:00:00.000Z"),
      remote: Date.parse("2025-05-01T12:00:00Z"),
    });
    expect(pushMarks({ ...task, updatedAt: undefined }, { updated_at: "bad" })).toEqual({
      local: Date.parse("2025-05-01T00:00:00.000Z"),
      remote: 0,
    });
  });

  it.each([
    ["no row", undefined, undefined, true],
    ["an older row", older, undefined, true],
    ["a newer row", newer, undefined, false],
    ["an older row already pushed", older, pushMarks(task, older), false],
    ["an older row pushed at another time", older, { local: 1, remote: 2 }, true],
  ])("%s: %s", (_, row, remembered, expected) => {
    expect(needsPush(row, task, remembered)).toBe(expected);
  });
});
