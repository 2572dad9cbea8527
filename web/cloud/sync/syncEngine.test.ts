import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createTask } from "../../tasks/taskRecord";
import type { Account } from "../../tasks/workspaceTypes";
import { DesktopCloudError } from "../cloudError";
import { ownerKey } from "../cloudHelpers";
import { on, USER_ID, type FakeCloud } from "../testing/fakeCloud";
import { signedInSync } from "../testing/fakeSync";
import type { ActivityTarget } from "./syncEngine";
import type { SyncPass } from "./syncContext";

const OWNER = ownerKey(USER_ID);

function editTasks(fake: FakeCloud): void {
  fake.store.update((workspace) => {
    const account = workspace.accounts[OWNER];
    const next: Account = { ...account, tasks: [...account.tasks, createTask({ title: "t" })] };
    return { ...workspace, accounts: { ...workspace.accounts, [OWNER]: next } };
  });
}

function activityTarget(visible = true, focused = true) {
  const window = new EventTarget();
  const document = Object.assign(new EventTarget(), {
    visibilityState: visible ? "visible" : "hidden",
    hasFocus: () => focused,
  });
  return { window, document } as unknown as ActivityTarget & {
    window: EventTarget;
    document: EventTarget;
  };
}

/** A client whose runs are counted and end when the test says so. */
async function countedRuns(passes: SyncPass[] = []) {
  const fake = await signedInSync({ now: () => Date.now(), syncPasses: passes });
  const runs: { forced: boolean; finish: () => void }[] = [];
  vi.spyOn(fake.cloud.syncEngine, "performSync").mockImplementation(
    (forced) =>
      new Promise<void>((resolve) => {
        runs.push({ forced, finish: resolve });
      }),
  );
  return { fake, runs };
}

beforeEach(() => {
  vi.useFakeTimers({ now: Date.parse("2026-05-04T09:00:00Z") });
});

afterEach(() => {
  vi.useRealTimers();
});

describe("when runs start", () => {
  it("serves ten quick edits with one run 500 ms after the first", async () => {
    const { fake, runs } = await countedRuns();
    for (let index = 0; index < 10; index += 1) {
      editTasks(fake);
      await vi.advanceTimersByTimeAsync(10);
    }
    await vi.advanceTimersByTimeAsync(399);
    expect(runs).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(runs).toHaveLength(1);
    expect(runs[0].forced).toBe(false);
  });

  it("starts a run 250 ms after input that follows six idle minutes, and not again at once", async () => {
    const { fake, runs } = await countedRuns();
    const target = activityTarget();
    fake.cloud.startScheduler(target);
    target.document.dispatchEvent(new Event("pointermove"));
    await vi.advanceTimersByTimeAsync(1_000);
    expect(runs).toHaveLength(0); // active: input alone starts nothing

    vi.setSystemTime(Date.now() + 6 * 60_000);
    target.document.dispatchEvent(new Event("pointermove"));
    await vi.advanceTimersByTimeAsync(249);
    expect(runs).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(runs).toHaveLength(1);
    runs[0].finish();
    await vi.advanceTimersByTimeAsync(1_000);
    target.document.dispatchEvent(new Event("pointermove"));
    await vi.advanceTimersByTimeAsync(1_000);
    expect(runs).toHaveLength(1);
    fake.cloud.dispose();
  });

  it("starts nothing from the scheduler while the window is hidden, but an edit still runs", async () => {
    const { fake, runs } = await countedRuns();
    fake.cloud.startScheduler(activityTarget(false));
    await vi.advanceTimersByTimeAsync(3 * 60_000);
    expect(runs).toHaveLength(0);
    editTasks(fake);
    await vi.advanceTimersByTimeAsync(500);
    expect(runs).toHaveLength(1);
    fake.cloud.dispose();
  });

  it("starts a run on every scheduler tick while the user is active", async () => {
    const { fake, runs } = await countedRuns();
    const target = activityTarget();
    fake.cloud.startScheduler(target);
    await vi.advanceTimersByTimeAsync(60_250);
    expect(runs).toHaveLength(1);
    fake.cloud.dispose();
  });
});

describe("ending the account's work", () => {
  it("forgets a pending start and the refused tasks, keeps what the assistant pass learned", async () => {
    const { fake, runs } = await countedRuns();
    fake.cloud.syncEngine.caches.assistant = { userId: USER_ID, active: true };
    fake.cloud.publish({ refusedTasks: ["Too strange"] });
    editTasks(fake);
    fake.cloud.cancelRequests();
    expect(fake.cloud.getSnapshot().refusedTasks).toEqual([]);
    await vi.advanceTimersByTimeAsync(5_000);
    expect(runs).toHaveLength(0);
    expect(fake.cloud.syncEngine.caches.assistant).toEqual({ userId: USER_ID, active: true });
    expect(fake.cloud.syncEngine.localChanged).toBe(false);
  });
});

describe("one run at a time", () => {
  it("follows a run with exactly one more run however many edits came meanwhile", async () => {
    const { fake, runs } = await countedRuns();
    const first = fake.cloud.sync(false);
    editTasks(fake);
    editTasks(fake);
    await vi.advanceTimersByTimeAsync(2_000);
    expect(runs).toHaveLength(1);
    runs[0].finish();
    await first;
    await vi.advanceTimersByTimeAsync(500);
    expect(runs).toHaveLength(2);
    runs[1].finish();
    await vi.advanceTimersByTimeAsync(5_000);
    expect(runs).toHaveLength(2);
  });

  it("runs a forced request after the automatic run, and only once when pressed twice", async () => {
    const { fake, runs } = await countedRuns();
    const automatic = fake.cloud.sync(false);
    const joined = fake.cloud.sync(false);
    const forced = fake.cloud.sync();
    const again = fake.cloud.sync();
    await vi.advanceTimersByTimeAsync(0);
    expect(runs.map((run) => run.forced)).toEqual([false]);
    runs[0].finish();
    await Promise.all([automatic, joined]);
    await vi.advanceTimersByTimeAsync(0);
    expect(runs.map((run) => run.forced)).toEqual([false, true]);
    const third = fake.cloud.sync();
    runs[1].finish();
    await Promise.all([forced, again, third]);
    expect(runs).toHaveLength(2);
  });
});

describe("the run", () => {
  const ranAfter: string[] = [];
  const record = (name: string): SyncPass => ({
    name,
    failure: "end",
    run: async () => {
      ranAfter.push(name);
    },
  });
  const failing = (failure: SyncPass["failure"], error: unknown): SyncPass => ({
    name: "failing",
    failure,
    run: async () => {
      throw error;
    },
  });

  it.each([
    ["end", new DesktopCloudError("network"), "error", "network", []],
    ["defer", new DesktopCloudError("conflict"), "error", "conflict", ["later"]],
    ["defer", new Error("odd"), "error", "network", ["later"]],
    ["report", new DesktopCloudError("server", 503), "error", "server", ["later"]],
    ["report", new DesktopCloudError("format"), "error", "format", ["later"]],
    ["report", new DesktopCloudError("auth", 401), "idle", null, ["later"]],
    ["end", new DesktopCloudError("accountChanged"), "syncing", null, []],
  ] as const)(
    "a %s pass failing with %s ends the run %s (%s)",
    async (failure, error, sync, code, after) => {
      ranAfter.length = 0;
      const fake = await signedInSync({ syncPasses: [failing(failure, error), record("later")] });
      const outcome = await fake.cloud.sync().then(
        () => "resolved",
        (thrown: DesktopCloudError) => thrown.code,
      );
      expect(fake.cloud.getSnapshot()).toMatchObject({ sync, error: code });
      expect(outcome).toBe(sync === "error" ? code : "resolved");
      expect(ranAfter).toEqual(after);
      if (sync === "idle") expect(fake.cloud.getSnapshot().lastSync).not.toBeNull();
    },
  );

  it("adopts a newer remote switch-off before anything else and ends disabled", async () => {
    ranAfter.length = 0;
    const fake = await signedInSync({ syncPasses: [record("tasks")] });
    fake.route(
      on(
        "GET",
        `/rest/v1/user_preferences?select=payload,category_metadata,updated_at&user_id=eq.${USER_ID}`,
        () => ({
          status: 200,
          body: [
            {
              payload: { cloudSyncEnabled: false, cloudSyncUpdatedAt: "2099-01-01T00:00:00.000Z" },
              category_metadata: null,
              updated_at: "2026-05-01T00:00:00.000Z",
            },
          ],
        }),
      ),
    );
    await fake.cloud.sync();
    expect(fake.cloud.getSnapshot()).toMatchObject({ sync: "disabled", error: null });
    expect(fake.store.getSnapshot().data.accounts[OWNER].cloudSyncEnabled).toBe(false);
    expect(ranAfter).toEqual([]);
  });

  it("ends quietly as disabled when sync is switched off during the run", async () => {
    let switchOff: () => Promise<void> = async () => {};
    const fake = await signedInSync({
      syncPasses: [
        { name: "slow", failure: "end", run: (context) => switchOff().then(context.guard) },
      ],
    });
    switchOff = () => fake.cloud.setCloudSync(false);
    await fake.cloud.sync();
    expect(fake.cloud.getSnapshot()).toMatchObject({ sync: "disabled", error: null });
  });

  it("pushes a local switch that is newer than the row, guarded by the row's version", async () => {
    const fake = await signedInSync({ syncPasses: [] });
    fake.store.update((workspace) => ({
      ...workspace,
      accounts: {
        ...workspace.accounts,
        [OWNER]: {
          ...workspace.accounts[OWNER],
          cloudSyncEnabled: true,
          cloudSyncUpdatedAt: "2026-05-04T08:00:00.000Z",
        },
      },
    }));
    const row = {
      payload: {
        theme: "dark",
        cloudSyncEnabled: false,
        cloudSyncUpdatedAt: "2026-05-01T00:00:00.000Z",
      },
      category_metadata: null,
      updated_at: "2026-05-02T00:00:00.000Z",
    };
    let patched: unknown;
    fake.route((request) => {
      if (!request.url.includes("/rest/v1/user_preferences")) return undefined;
      if (request.method === "GET") return { status: 200, body: [row] };
      patched = request;
      return { status: 200, body: [{ ...row, ...(request.body as object) }] };
    });
    await fake.cloud.sync();
    const request = patched as { url: string; method: string; body: { payload: unknown } };
    expect(request.method).toBe("PATCH");
    expect(decodeURIComponent(request.url)).toContain("updated_at=eq.2026-05-02T00:00:00.000Z");
    expect(request.body.payload).toEqual({
      theme: "dark",
      cloudSyncEnabled: true,
      cloudSyncUpdatedAt: "2026-05-04T08:00:00.000Z",
    });
  });
});

describe("foreground polls", () => {
  it("run at once and every interval while active, never twice within five seconds", async () => {
    const { fake } = await countedRuns();
    fake.cloud.startScheduler(activityTarget());
    const task = vi.fn(async () => {});
    const stop = fake.cloud.pollWhileActive(task, 30_000);
    await vi.advanceTimersByTimeAsync(0);
    expect(task).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(30_000);
    expect(task).toHaveBeenCalledTimes(2);
    stop();
    await vi.advanceTimersByTimeAsync(60_000);
    expect(task).toHaveBeenCalledTimes(2);
    fake.cloud.dispose();
  });
});
