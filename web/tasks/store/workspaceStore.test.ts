import { describe, expect, it, vi } from "vitest";
import { createTask } from "../taskRecord";
import { createAccount, createWorkspace } from "../workspace";
import type { Workspace } from "../workspaceTypes";
import { createWorkspaceStore, type WorkspaceStore, type WorkspaceWriter } from "./workspaceStore";

// A writer whose writes the test settles one by one.
function manualWriter() {
  const pending: { document: Workspace; resolve: () => void; reject: (e: Error) => void }[] = [];
  const writer: WorkspaceWriter = (document) =>
    new Promise<void>((resolve, reject) => pending.push({ document, resolve, reject }));
  return { writer: vi.fn(writer), pending };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

function withTitle(title: string) {
  return (document: Workspace): Workspace => ({
    ...document,
    accounts: {
      ...document.accounts,
      guest: { ...document.accounts.guest, tasks: [createTask({ id: "t", title })] },
    },
  });
}

const titleOf = (document: Workspace) => document.accounts.guest.tasks[0]?.title;

describe("workspace store", () => {
  it("writes nothing and notifies nobody for a change that answers the same document", async () => {
    const writer = vi.fn(async () => {});
    const store = createWorkspaceStore(createWorkspace(), writer);
    const listener = vi.fn();
    store.subscribe(listener);
    const before = store.getSnapshot();
    store.update((document) => document);
    expect(await store.flush()).toBe(true);
    expect(writer).not.toHaveBeenCalled();
    expect(listener).not.toHaveBeenCalled();
    expect(store.getSnapshot()).toBe(before);
    expect(store.getSnapshot().status).toBe("saved");
  });

  it("writes a burst of updates in one synchronous run once, with the newest document", async () => {
    const writer = vi.fn(async (_: Workspace) => {});
    const store = createWorkspaceStore(createWorkspace(), writer);
    store.update(withTitle("one"));
    store.update(withTitle("two"));
    store.update(withTitle("three"));
    expect(store.getSnapshot().status).toBe("saving");
    expect(await store.flush()).toBe(true);
    expect(writer).toHaveBeenCalledTimes(1);
    expect(titleOf(writer.mock.calls[0][0])).toBe("three");
    expect(store.getSnapshot().status).toBe("saved");
    expect(store.isDirty()).toBe(false);
  });

  it("folds updates made during a write into exactly one more write, and is saved only after it", async () => {
    const { writer, pending } = manualWriter();
    const store = createWorkspaceStore(createWorkspace(), writer);
    const statuses: string[] = [];
    store.subscribe(() => statuses.push(store.getSnapshot().status));
    store.update(withTitle("first"));
    await settle();
    expect(pending).toHaveLength(1);
    store.update(withTitle("second"));
    store.update(withTitle("third"));
    pending[0].resolve();
    await settle();
    expect(store.getSnapshot().status).toBe("saving");
    expect(pending).toHaveLength(2);
    expect(titleOf(pending[1].document)).toBe("third");
    pending[1].resolve();
    expect(await store.flush()).toBe(true);
    expect(writer).toHaveBeenCalledTimes(2);
    expect(statuses.at(-1)).toBe("saved");
    expect(statuses.slice(0, -1)).not.toContain("saved");
  });

  it("answers a clean flush at once without writing or notifying", async () => {
    const writer = vi.fn(async () => {});
    const store = createWorkspaceStore(createWorkspace(), writer);
    const listener = vi.fn();
    store.subscribe(listener);
    expect(await store.flush()).toBe(true);
    expect(writer).not.toHaveBeenCalled();
    expect(listener).not.toHaveBeenCalled();
  });

  it.each([
    ["rejects", () => Promise.reject(new Error("disk full"))],
    [
      "throws synchronously",
      () => {
        throw new Error("disk full");
      },
    ],
  ])(
    "keeps the data and reports an error when the writer %s, and recovers on the next update",
    async (_, failure) => {
      const writer = vi.fn<WorkspaceWriter>(failure as WorkspaceWriter);
      const store = createWorkspaceStore(createWorkspace(), writer);
      store.update(withTitle("kept"));
      expect(await store.flush()).toBe(false);
      expect(store.getSnapshot().status).toBe("error");
      expect(store.isDirty()).toBe(true);
      expect(titleOf(store.getSnapshot().data)).toBe("kept");
      expect(await store.flush()).toBe(false);

      writer.mockImplementation(async () => {});
      store.update(withTitle("newest"));
      expect(await store.flush()).toBe(true);
      expect(titleOf(writer.mock.lastCall![0])).toBe("newest");
      expect(store.getSnapshot().status).toBe("saved");
      expect(store.isDirty()).toBe(false);
    },
  );

  it("answers false to every flush that waited for a failing write", async () => {
    const { writer, pending } = manualWriter();
    const store = createWorkspaceStore(createWorkspace(), writer);
    store.update(withTitle("a"));
    const waiting = [store.flush(), store.flush()];
    await settle();
    pending[0].reject(new Error("disk full"));
    expect(await Promise.all(waiting)).toEqual([false, false]);
    expect(writer).toHaveBeenCalledTimes(1);
  });

  it("refuses a document without an account for its owner and keeps the snapshot", async () => {
    const writer = vi.fn(async () => {});
    const store = createWorkspaceStore(createWorkspace(), writer);
    const before = store.getSnapshot();
    expect(() => store.update((document) => ({ ...document, owner: "nobody" }))).toThrow(
      "missing-account",
    );
    expect(store.getSnapshot()).toBe(before);
    expect(store.isDirty()).toBe(false);
    expect(await store.flush()).toBe(true);
    expect(writer).not.toHaveBeenCalled();
  });

  it("passes errors of the change function to the caller and stays unchanged", () => {
    const store = createWorkspaceStore(createWorkspace(), async () => {});
    const before = store.getSnapshot();
    expect(() =>
      store.update(() => {
        throw new Error("invalid-task");
      }),
    ).toThrow("invalid-task");
    expect(store.getSnapshot()).toBe(before);
  });

  it("drops a timer whose task is gone", async () => {
    const document = createWorkspace();
    document.accounts.guest.tasks = [createTask({ id: "t", title: "Focus" })];
    document.timer = {
      owner: "guest",
      taskId: "t",
      durationMs: 60_000,
      remainingMs: 60_000,
      endsAt: null,
    };
    const store = createWorkspaceStore(document, async () => {});
    store.update((current) => ({
      ...current,
      accounts: { guest: { ...current.accounts.guest, tasks: [] } },
    }));
    expect(store.getSnapshot().data.timer).toBeNull();
  });

  it("removes a listener with the function subscribe answers", () => {
    const store = createWorkspaceStore(createWorkspace(), async () => {});
    const listener = vi.fn();
    const stop = store.subscribe(listener);
    stop();
    store.update(withTitle("x"));
    expect(listener).not.toHaveBeenCalled();
  });
});

describe("a listener that throws", () => {
  it.each<[string, (store: WorkspaceStore) => Promise<unknown>]>([
    ["an update", async (store) => store.update(withTitle("kept"))],
    ["a switch of owner", (store) => store.switchOwner("supabase:u1")],
  ])("never keeps %s from being written or the others from hearing of it", async (_, change) => {
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    const writer = vi.fn(async (_: Workspace) => {});
    const store = createWorkspaceStore(createWorkspace(), writer);
    const statuses: string[] = [];
    store.subscribe(() => {
      throw new Error("view failed");
    });
    store.subscribe(() => statuses.push(store.getSnapshot().status));
    await change(store);
    expect(await store.flush()).toBe(true);
    expect(writer).toHaveBeenCalledTimes(1);
    expect(writer.mock.calls[0][0]).toBe(store.getSnapshot().data);
    expect(store.getSnapshot().status).toBe("saved");
    expect(store.isDirty()).toBe(false);
    expect(statuses.at(-1)).toBe("saved");
    expect(errors).toHaveBeenCalled();
    errors.mockRestore();
  });
});

describe("switching the owner", () => {
  it("creates an empty account for a new owner, clears the timer, takes its settings and writes", async () => {
    const writer = vi.fn(async (_: Workspace) => {});
    const document = createWorkspace();
    document.settings.aiConsent = true;
    document.accounts.guest.tasks = [createTask({ id: "t", title: "Focus" })];
    document.timer = {
      owner: "guest",
      taskId: "t",
      durationMs: 60_000,
      remainingMs: 60_000,
      endsAt: null,
    };
    const store = createWorkspaceStore(document, writer);
    await store.switchOwner("supabase:u1");
    const switched = store.getSnapshot().data;
    expect(switched.owner).toBe("supabase:u1");
    expect(switched.timer).toBeNull();
    expect(switched.accounts["supabase:u1"]).toEqual(createAccount());
    expect(switched.accounts.guest.tasks).toHaveLength(1);
    expect(switched.settings.aiConsent).toBe(false);
    expect(switched.settings.cloudSyncEnabled).toBe(true);
    expect(switched.settings.assistantPermissions).toEqual({
      add: false,
      edit: false,
      complete: false,
      delete: false,
      confirm: true,
    });
    expect(writer).toHaveBeenCalledTimes(1);
    expect(writer.mock.calls[0][0]).toBe(switched);
    expect(store.getSnapshot().status).toBe("saved");
  });

  it("takes the settings of an existing account", async () => {
    const document = createWorkspace();
    const permissions = { add: true, edit: true, complete: false, delete: false, confirm: false };
    document.accounts["supabase:u2"] = {
      ...createAccount(),
      aiConsent: true,
      cloudSyncEnabled: false,
      assistantPermissions: permissions,
    };
    const store = createWorkspaceStore(document, async () => {});
    await store.switchOwner("supabase:u2");
    const { settings } = store.getSnapshot().data;
    expect(settings.aiConsent).toBe(true);
    expect(settings.cloudSyncEnabled).toBe(false);
    expect(settings.assistantPermissions).toEqual(permissions);
  });

  it("refuses to switch while earlier changes cannot be stored", async () => {
    const writer = vi.fn<WorkspaceWriter>(async () => {
      throw new Error("disk full");
    });
    const store = createWorkspaceStore(createWorkspace(), writer);
    store.update(withTitle("unsaved"));
    await expect(store.switchOwner("supabase:u1")).rejects.toThrow("save-before-switch");
    expect(store.getSnapshot().data.owner).toBe("guest");
  });

  it("keeps the new owner in memory when the switch itself cannot be stored", async () => {
    const writer = vi.fn<WorkspaceWriter>(async () => {
      throw new Error("disk full");
    });
    const store = createWorkspaceStore(createWorkspace(), writer);
    await expect(store.switchOwner("supabase:u1")).rejects.toThrow("save-after-switch");
    expect(store.getSnapshot().data.owner).toBe("supabase:u1");
    expect(store.getSnapshot().status).toBe("error");
    expect(store.isDirty()).toBe(true);
  });
});
