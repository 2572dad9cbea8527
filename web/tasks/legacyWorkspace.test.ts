import { describe, expect, it } from "vitest";
import {
  DesktopModelError,
  migrateLegacyWorkspace,
  validateLegacySnapshot,
} from "./legacyWorkspace";
import { createWorkspace } from "./workspace";

function legacyTask(id: string, members: Record<string, unknown> = {}) {
  return {
    id,
    title: "Tidy desk",
    completed: false,
    estimatedMinutes: 25,
    createdAt: 1_700_000_000_000,
    updatedAt: 1_700_000_060_000,
    ...members,
  };
}

function snapshot(members: Record<string, unknown> = {}) {
  return {
    version: 1,
    tasks: [legacyTask("a"), legacyTask("b", { title: "Read", completed: true })],
    timer: null,
    settings: { locale: "en", alwaysOnTop: true },
    ...members,
  };
}

function codeOf(value: unknown): string {
  try {
    validateLegacySnapshot(value);
    return "valid";
  } catch (error) {
    return error instanceof DesktopModelError ? error.code : `other: ${(error as Error).message}`;
  }
}

const timer = {
  taskId: "a",
  durationMs: 1_500_000,
  remainingMs: 600_000,
  endsAt: 1_700_000_900_000,
};

describe("validateLegacySnapshot", () => {
  it.each<[string, unknown, string]>([
    ["text", "snapshot", "invalid-data"],
    ["version 2", snapshot({ version: 2 }), "unsupported-version"],
    [
      "501 tasks",
      snapshot({ tasks: Array.from({ length: 501 }, (_, i) => legacyTask(`t${i}`)) }),
      "invalid-data",
    ],
    [
      "a title with a leading space",
      snapshot({ tasks: [legacyTask("a", { title: " Tidy" })] }),
      "invalid-data",
    ],
    [
      "a title of 121 characters",
      snapshot({ tasks: [legacyTask("a", { title: "x".repeat(121) })] }),
      "title",
    ],
    ["a blank title", snapshot({ tasks: [legacyTask("a", { title: "  " })] }), "title"],
    ["181 minutes", snapshot({ tasks: [legacyTask("a", { estimatedMinutes: 181 })] }), "minutes"],
    ["an id with spaces around it", snapshot({ tasks: [legacyTask(" a")] }), "invalid-data"],
    ["one id twice", snapshot({ tasks: [legacyTask("a"), legacyTask("a")] }), "invalid-data"],
    [
      "an update before the creation",
      snapshot({ tasks: [legacyTask("a", { updatedAt: 1_699_999_999_999 })] }),
      "invalid-data",
    ],
    [
      "a French locale",
      snapshot({ settings: { locale: "fr", alwaysOnTop: false } }),
      "invalid-data",
    ],
    ["a timer on a finished task", snapshot({ timer: { ...timer, taskId: "b" } }), "invalid-data"],
    [
      "a timer longer than its task",
      snapshot({ timer: { ...timer, durationMs: 1_560_000 } }),
      "invalid-data",
    ],
    [
      "a timer ending after the task's update plus its length",
      snapshot({ timer: { ...timer, endsAt: 1_700_001_560_001 } }),
      "invalid-data",
    ],
    ["a running timer", snapshot({ timer }), "valid"],
    ["a paused timer", snapshot({ timer: { ...timer, endsAt: null } }), "valid"],
  ])("%s gives %s", (_, value, code) => {
    expect(codeOf(value)).toBe(code);
  });

  it("holds only the members it knows", () => {
    const checked = validateLegacySnapshot({
      ...snapshot({ extra: 1 }),
      tasks: [{ ...legacyTask("a"), color: "red" }],
    });
    expect(checked).toEqual({
      version: 1,
      tasks: [legacyTask("a")],
      timer: null,
      settings: { locale: "en", alwaysOnTop: true },
    });
  });
});

describe("migrateLegacyWorkspace", () => {
  it("moves both legacy tasks into the guest account with ISO times", () => {
    const workspace = migrateLegacyWorkspace(validateLegacySnapshot(snapshot({ timer })), "zh-TW");
    expect(workspace.settings).toMatchObject({ locale: "en", alwaysOnTop: false });
    expect(workspace.timer).toBeNull();
    expect(workspace.accounts.guest.tasks).toEqual([
      expect.objectContaining({
        id: "a",
        title: "Tidy desk",
        isCompleted: false,
        estimatedMinutes: 25,
        createdAt: "2023-11-14T22:13:20.000Z",
        updatedAt: "2023-11-14T22:14:20.000Z",
      }),
      expect.objectContaining({ id: "b", title: "Read", isCompleted: true }),
    ]);
  });

  it("gives the default document for the locale without a snapshot", () => {
    expect(migrateLegacyWorkspace(null, "en")).toEqual(createWorkspace("en"));
  });

  it("refuses a snapshot that is not version 1", () => {
    expect(() => migrateLegacyWorkspace({ ...snapshot(), version: 2 } as never, "en")).toThrow(
      "invalid-legacy",
    );
  });
});
