import { describe, expect, it, vi } from "vitest";
import { createTask } from "../tasks/taskRecord";
import type { Task } from "../tasks/taskTypes";
import { createAccount } from "../tasks/workspace";
import type { Account } from "../tasks/workspaceTypes";
import { handleWidgetAction, type WidgetActionTargets } from "./widgetActions";

const daily = createTask({
  id: "daily",
  title: "Stretch",
  startTime: "2026-01-01T08:00",
  recurrenceFrequency: "daily",
});
const shared = createTask({ id: "shared", title: "Ours", assignmentId: "a1" });

function targets(tasks: Task[], companion = false) {
  let account: Account = { ...createAccount(), tasks };
  const status: string[] = [];
  const spies = {
    endTimerFor: vi.fn(),
    leaveCompanion: vi.fn(),
    closePalette: vi.fn(),
    requestOpen: vi.fn(),
  };
  const result: WidgetActionTargets = {
    tasks,
    companion,
    updateAccount: (change) => {
      account = change(account);
    },
    guardedAction: async (action) => {
      try {
        await action();
      } catch {
        status.push("failed");
      }
    },
    ...spies,
  };
  return { result, spies, status, account: () => account };
}

describe("handleWidgetAction", () => {
  it("completes an occurrence and ends a timer on it", async () => {
    const t = targets([daily]);
    handleWidgetAction({ kind: "toggle", taskId: "daily", date: "2026-01-05" }, t.result);
    await Promise.resolve();
    expect(t.account().tasks[0].completedDates).toEqual(["2026-01-05"]);
    expect(t.spies.endTimerFor).toHaveBeenCalledWith(daily, "2026-01-05");
  });

  it("ignores a task that is not in the account", () => {
    const t = targets([daily]);
    handleWidgetAction({ kind: "toggle", taskId: "gone", date: null }, t.result);
    expect(t.account().tasks[0]).toBe(daily);
    expect(t.spies.endTimerFor).not.toHaveBeenCalled();
  });

  it("leaves a shared task unchanged and reports it", async () => {
    const t = targets([shared]);
    handleWidgetAction({ kind: "toggle", taskId: "shared" }, t.result);
    await Promise.resolve();
    expect(t.account().tasks[0]).toBe(shared);
    expect(t.status).toEqual(["failed"]);
    expect(t.spies.endTimerFor).not.toHaveBeenCalled();
  });

  it.each<[string, { kind: "new" | "open"; taskId?: string }, boolean, unknown[] | null]>([
    ["open without a task in companion mode only returns", { kind: "open" }, true, null],
    [
      "open with a task leaves companion mode and opens it",
      { kind: "open", taskId: "daily" },
      true,
      ["daily"],
    ],
    ["new opens a new task", { kind: "new" }, false, [undefined]],
  ])("%s", (_, action, companion, opened) => {
    const t = targets([daily], companion);
    handleWidgetAction(action, t.result);
    expect(t.spies.leaveCompanion).toHaveBeenCalledTimes(companion ? 1 : 0);
    if (opened) expect(t.spies.requestOpen).toHaveBeenCalledWith(...opened);
    else expect(t.spies.requestOpen).not.toHaveBeenCalled();
    expect(t.spies.closePalette).toHaveBeenCalledTimes(opened ? 1 : 0);
  });
});
