// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act } from "react";
import { useFrameActions } from "../frameContext/frameActions";
import { useStoreState } from "../frameContext/useStoreState";
import { render, type Rendered } from "../shell/testing/render";
import { createWorkspaceStore, type WorkspaceStore } from "../tasks/store/workspaceStore";
import { createTask } from "../tasks/taskRecord";
import type { Task } from "../tasks/taskTypes";
import { createAccount, createWorkspace } from "../tasks/workspace";
import type { FocusTimer, Workspace } from "../tasks/workspaceTypes";
import { useFocusTimer, type FocusControls } from "./useFocusTimer";

const T0 = new Date(2026, 0, 5, 9, 0, 0).getTime();
let view: Rendered | undefined;
let store: WorkspaceStore;
let focus: FocusControls;
const setStatus = vi.fn();

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(T0);
  setStatus.mockReset();
});

afterEach(async () => {
  await view?.unmount();
  view = undefined;
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

const plain = createTask({ id: "plain", title: "Write", estimatedMinutes: 25 });
const daily = createTask({
  id: "daily",
  title: "Stretch",
  startTime: "2026-01-01T08:00",
  recurrenceFrequency: "daily",
  estimatedMinutes: 10,
});

async function show(tasks: Task[], timer: FocusTimer | null = null, extra?: Partial<Workspace>) {
  const workspace = createWorkspace("en");
  workspace.accounts.guest = { ...createAccount(), tasks };
  store = createWorkspaceStore({ ...workspace, timer, ...extra }, async () => {});
  function Harness() {
    const { data } = useStoreState(store);
    const actions = useFrameActions(
      store,
      "en",
      setStatus,
      () => {},
      () => {},
    );
    focus = useFocusTimer(store, data, "en", actions);
    return null;
  }
  view = await render(<Harness />);
}

const stored = () => store.getSnapshot().data;
const task = (id: string) => stored().accounts.guest.tasks.find((entry) => entry.id === id)!;
const run = (step: () => unknown) => act(async () => void (await step()));

describe("focus timer in the frame", () => {
  it("starts, pauses, resumes and ends", async () => {
    await show([plain]);
    await run(() => focus.start(plain));
    expect(stored().timer).toEqual({
      owner: "guest",
      taskId: "plain",
      durationMs: 1_500_000,
      remainingMs: 1_500_000,
      endsAt: T0 + 1_500_000,
    });
    vi.setSystemTime(T0 + 60_000);
    await run(() => focus.togglePause());
    expect(stored().timer).toMatchObject({ remainingMs: 1_440_000, endsAt: null });
    vi.setSystemTime(T0 + 120_000);
    await run(() => focus.togglePause());
    expect(stored().timer).toMatchObject({ endsAt: T0 + 1_560_000 });
    await run(() => focus.end());
    expect(stored().timer).toBeNull();
  });

  it("asks before replacing a running timer and keeps it when declined", async () => {
    await show([plain, daily]);
    await run(() => focus.start(plain));
    const confirm = vi.fn(() => false);
    vi.stubGlobal("confirm", confirm);
    await run(() => focus.start({ ...daily, id: "daily::2026-01-05" }));
    expect(confirm).toHaveBeenCalledWith("End the current timer and switch tasks?");
    expect(stored().timer?.taskId).toBe("plain");
    confirm.mockReturnValue(true);
    await run(() => focus.start({ ...daily, id: "daily::2026-01-05" }));
    expect(stored().timer).toMatchObject({ taskId: "daily", occurrenceDay: "2026-01-05" });
  });

  it.each<[string, FocusTimer]>([
    [
      "a finished timer",
      { owner: "guest", taskId: "plain", durationMs: 60_000, remainingMs: 60_000, endsAt: T0 - 1 },
    ],
    [
      "a paused timer",
      { owner: "guest", taskId: "plain", durationMs: 60_000, remainingMs: 5_000, endsAt: null },
    ],
    [
      "another owner's timer",
      { owner: "other", taskId: "x", durationMs: 60_000, remainingMs: 60_000, endsAt: T0 + 9_000 },
    ],
  ])("replaces %s without asking", async (_, timer) => {
    const other = { ...createAccount(), tasks: [createTask({ id: "x", title: "X" })] };
    await show([plain, daily], timer);
    await run(() =>
      store.update((document) => ({ ...document, accounts: { ...document.accounts, other } })),
    );
    const confirm = vi.fn(() => false);
    vi.stubGlobal("confirm", confirm);
    await run(() => focus.start(daily));
    expect(confirm).not.toHaveBeenCalled();
    expect(stored().timer).toMatchObject({ owner: "guest", taskId: "daily" });
  });

  it("neither shows nor drives another owner's timer", async () => {
    const timer: FocusTimer = {
      owner: "other",
      taskId: "x",
      durationMs: 60_000,
      remainingMs: 60_000,
      endsAt: T0 + 60_000,
    };
    const other = { ...createAccount(), tasks: [createTask({ id: "x", title: "X" })] };
    await show([plain], timer, {
      accounts: { guest: { ...createAccount(), tasks: [plain] }, other },
    });
    expect(focus.timer).toBeNull();
    await run(() => focus.togglePause());
    await run(() => focus.end());
    await run(() => focus.complete());
    expect(stored().timer).toBe(timer);
  });

  it("keeps a paused timer at 0 paused", async () => {
    const timer = {
      owner: "guest",
      taskId: "plain",
      durationMs: 60_000,
      remainingMs: 0,
      endsAt: null,
    };
    await show([plain], timer);
    await run(() => focus.togglePause());
    expect(stored().timer).toBe(timer);
  });

  it("completes the timer's occurrence and ends the timer", async () => {
    await show([plain, daily]);
    await run(() => focus.start({ ...daily, id: "daily::2026-01-04" }));
    await run(() => focus.complete());
    expect(task("daily").completedDates).toEqual(["2026-01-04"]);
    expect(stored().timer).toBeNull();
  });

  it.each<[string, Task, string]>([
    ["a task", { ...plain, isCompleted: true, completedDates: ["2026-01-04"] }, "plain"],
    ["an occurrence", { ...daily, completedDates: ["2026-01-05"] }, "daily::2026-01-05"],
  ])("never reopens %s completed elsewhere", async (_, done, id) => {
    await show([plain, daily]);
    await run(() => focus.start({ ...done, id }));
    await run(() =>
      store.update((document) => ({
        ...document,
        accounts: {
          guest: {
            ...document.accounts.guest,
            tasks: document.accounts.guest.tasks.map((entry) =>
              entry.id === done.id ? done : entry,
            ),
          },
        },
      })),
    );
    await run(() => focus.complete());
    expect(task(done.id)).toBe(done);
    expect(stored().timer).toBeNull();
  });

  it("keeps the timer and shows the failure when the task may not be completed", async () => {
    const shared = createTask({ id: "shared", title: "Ours", assignmentId: "a1" });
    await show([shared]);
    await run(() => focus.start(shared));
    await run(() => focus.complete());
    expect(setStatus).toHaveBeenLastCalledWith(
      expect.stringContaining("Could not complete the action."),
    );
    expect(stored().timer?.taskId).toBe("shared");
  });

  it("ends the timer for its task on the timer's day only", async () => {
    await show([daily]);
    await run(() => focus.start({ ...daily, id: "daily::2026-01-05" }));
    await run(() => focus.endFor(daily, "2026-01-06"));
    expect(stored().timer).not.toBeNull();
    await run(() => focus.endFor({ id: "daily::2026-01-05" }));
    expect(stored().timer).toBeNull();
  });
});
