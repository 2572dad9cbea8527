import { describe, expect, it, vi } from "vitest";
import { createBackupJournal } from "../cloud/backupJournal";
import { createWorkspaceStore } from "../tasks/store/workspaceStore";
import { createTask } from "../tasks/taskRecord";
import { createAccount, createWorkspace } from "../tasks/workspace";
import type { Workspace } from "../tasks/workspaceTypes";
import { clearLocalData, clearedWorkspace } from "./clearLocalData";

const USER = "supabase:u1";

function workspace(owner = "guest"): Workspace {
  const document = createWorkspace("en");
  const filled = {
    ...createAccount(),
    tasks: [createTask({ id: "t", title: "Keep?" })],
    cloudSyncEnabled: false,
    cloudSyncUpdatedAt: "2025-01-01T00:00:00.000Z",
  };
  return {
    ...document,
    owner,
    accounts: { guest: filled, [USER]: { ...filled } },
    timer: { owner, taskId: "t", durationMs: 60_000, remainingMs: 60_000, endsAt: null },
    settings: {
      ...document.settings,
      aiConsent: true,
      assistantPermissions: { add: true, edit: true, complete: true, delete: true, confirm: false },
    },
  };
}

describe("clearedWorkspace", () => {
  it("gives a signed-in account an empty backup journal and keeps its sync switch", () => {
    const next = clearedWorkspace(workspace(USER), USER);
    expect(next.accounts[USER]).toEqual({
      ...createAccount(),
      accountBackup: createBackupJournal(),
      cloudSyncEnabled: false,
      cloudSyncUpdatedAt: "2025-01-01T00:00:00.000Z",
    });
    expect(next.timer).toBeNull();
    expect(next.settings.aiConsent).toBe(false);
    expect(next.settings.assistantPermissions).toEqual({
      add: false,
      edit: false,
      complete: false,
      delete: false,
      confirm: true,
    });
  });

  it("gives a guest a plain empty account and leaves other owners alone", () => {
    const next = clearedWorkspace(workspace("guest"), "guest");
    expect(next.accounts.guest.accountBackup).toBeUndefined();
    expect(next.accounts.guest.tasks).toEqual([]);
    expect(next.accounts[USER].tasks).toHaveLength(1);
  });

  it("keeps the settings and the timer when clearing an owner that is not current", () => {
    const document = workspace("guest");
    const next = clearedWorkspace(document, USER);
    expect(next.settings).toBe(document.settings);
    expect(next.timer).toBe(document.timer);
  });
});

describe("clearLocalData", () => {
  it("leaves the account untouched when the purge fails", async () => {
    const store = createWorkspaceStore(workspace(), async () => {});
    const purge = vi.fn(async () => {
      throw new Error("disk");
    });
    expect(await clearLocalData(store, "guest", purge)).toBe(false);
    expect(store.getSnapshot().data.accounts.guest.tasks).toHaveLength(1);
  });

  it("counts a failed write as a failure", async () => {
    const store = createWorkspaceStore(workspace(), async () => {
      throw new Error("write");
    });
    expect(await clearLocalData(store, "guest", async () => {})).toBe(false);
  });

  it("purges before it empties the account, then stores it", async () => {
    const writes: Workspace[] = [];
    const store = createWorkspaceStore(workspace(), async (document) => {
      writes.push(document as Workspace);
    });
    const purge = vi.fn(async () => {
      expect(store.getSnapshot().data.accounts.guest.tasks).toHaveLength(1);
    });
    expect(await clearLocalData(store, "guest", purge)).toBe(true);
    expect(purge).toHaveBeenCalledWith("guest");
    expect(writes.at(-1)?.accounts.guest.tasks).toEqual([]);
  });
});
