// @vitest-environment jsdom
import { useFocusTimer } from "../focus/useFocusTimer";
import { useStoreState } from "./useStoreState";
import { act, useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { createWorkspaceStore, type WorkspaceStore } from "../tasks/store/workspaceStore";
import { createTask } from "../tasks/taskRecord";
import type { Task } from "../tasks/taskTypes";
import { exportTasks } from "../tasks/files/taskExport";
import { trashSnapshots } from "../tasks/trash/trash";
import { createWorkspace } from "../tasks/workspace";
import type { Workspace } from "../tasks/workspaceTypes";
import { render, type Rendered } from "../shell/testing/render";
import { useFrameActions } from "./frameActions";
import { useFrameTaskActions, type FrameTaskActions } from "./taskActions";

let view: Rendered | undefined;
afterEach(async () => {
  await view?.unmount();
  view = undefined;
});

const meeting = createTask({
  id: "meeting",
  title: "Team meeting",
  startTime: "2025-03-17T10:00:00",
  endTime: "2025-03-17T11:00:00",
  estimatedMinutes: 60,
});

function workspaceWith(...tasks: Task[]): Workspace {
  const document = createWorkspace("en");
  return { ...document, accounts: { guest: { ...document.accounts.guest, tasks } } };
}

interface Harness {
  store: WorkspaceStore;
  actions: () => FrameTaskActions;
  status: () => string;
}

async function mount(document: Workspace, confirm: (question: string) => boolean) {
  const store = createWorkspaceStore(document, async () => {});
  let actions!: FrameTaskActions;
  let status = "";
  function Frame() {
    const [text, setStatus] = useState("");
    status = text;
    const frame = useFrameActions(
      store,
      "en",
      setStatus,
      () => {},
      () => {},
    );
    const focus = useFocusTimer(store, useStoreState(store).data, "en", frame);
    actions = useFrameTaskActions({
      store,
      locale: "en",
      frame,
      status: text,
      setStatus,
      navigate: () => {},
      focus,
      confirm,
    });
    return null;
  }
  view = await render(<Frame />);
  return { store, actions: () => actions, status: () => status } satisfies Harness;
}

const tasksOf = (store: WorkspaceStore) => store.getSnapshot().data.accounts.guest.tasks;

describe("saving with the overlap question", () => {
  const clash = createTask({
    id: "call",
    title: "Call",
    startTime: "2025-03-17T10:30:00",
    endTime: "2025-03-17T10:45:00",
  });

  it("asks with the clashing titles and stops with an AbortError when declined", async () => {
    const confirm = vi.fn(() => false);
    const frame = await mount(workspaceWith(meeting), confirm);
    const saving = frame.actions().onSave(clash);
    await expect(saving).rejects.toMatchObject({
      name: "AbortError",
      message: "Overlap not confirmed",
    });
    expect(confirm).toHaveBeenCalledWith(
      "This time overlaps another task. Save anyway?\n\n• Team meeting",
    );
    expect(tasksOf(frame.store).map((task) => task.id)).toEqual(["meeting"]);
  });

  it("saves when confirmed, and without a question when nothing clashes", async () => {
    const confirm = vi.fn(() => true);
    const frame = await mount(workspaceWith(meeting), confirm);
    await frame.actions().onSave(clash);
    await frame.actions().onSave(createTask({ id: "free", title: "Free" }));
    expect(confirm).toHaveBeenCalledTimes(1);
    expect(tasksOf(frame.store).map((task) => task.id)).toEqual(["meeting", "call", "free"]);
  });
});

describe("deleting with undo", () => {
  it("offers the undo, which brings the task back under a new id and leaves a restorable trash row", async () => {
    const frame = await mount(workspaceWith(meeting), () => true);
    await act(() => frame.actions().onDelete(meeting));
    expect(tasksOf(frame.store)).toEqual([]);
    expect(frame.status()).toBe("Deleted. You can undo.");
    expect(frame.actions().trashItems.map((item) => item.title)).toEqual(["Team meeting"]);
    await act(() => frame.actions().undo!());
    const [back] = tasksOf(frame.store);
    expect(back.title).toBe("Team meeting");
    expect(back.id).not.toBe("meeting");
    expect(frame.status()).toBe("");
    expect(frame.actions().undo).toBeUndefined();
    const snapshots = trashSnapshots(frame.store.getSnapshot().data.accounts.guest);
    expect(frame.actions().trashItems.map((item) => item.title)).toEqual(["Team meeting"]);
    expect(snapshots.meeting?.task.title).toBe("Team meeting");
  });

  it("drops the focus timer of a deleted task", async () => {
    const frame = await mount(workspaceWith(meeting), () => true);
    await act(async () => frame.actions().onFocus(meeting));
    expect(frame.store.getSnapshot().data.timer).toMatchObject({
      taskId: "meeting",
      durationMs: 3_600_000,
    });
    await act(() => frame.actions().onDelete(meeting));
    expect(frame.store.getSnapshot().data.timer).toBeNull();
  });

  it("restores a trash item once, and purges another for good", async () => {
    const other = createTask({ id: "other", title: "Other" });
    const frame = await mount(workspaceWith(meeting, other), () => true);
    await act(() => frame.actions().onDeleteMany([meeting, other]));
    await act(() => frame.actions().onRestoreTrashItem("meeting"));
    await act(() => frame.actions().onPurgeTrashItem("other"));
    expect(tasksOf(frame.store).map((task) => task.title)).toEqual(["Team meeting"]);
    expect(frame.actions().trashItems.map((item) => [item.id, item.title])).toEqual([
      ["meeting", "meeting"],
    ]);
  });
});

describe("importing", () => {
  it("drops the preview on cancel", async () => {
    const frame = await mount(workspaceWith(), () => true);
    const text = exportTasks([createTask({ title: "Imported" })], "csv");
    await act(() => frame.actions().importFile(new File([text], "tasks.csv")));
    await act(async () => frame.actions().cancelImport());
    expect(frame.actions().importPreview).toBeNull();
    expect(tasksOf(frame.store)).toEqual([]);
  });

  it("adds nothing until confirmed, then adds the file's tasks", async () => {
    const frame = await mount(workspaceWith(meeting), () => true);
    const text = exportTasks([createTask({ title: "Imported" })], "json");
    await act(() => frame.actions().importFile(new File([text], "tasks.json")));
    expect(frame.actions().importPreview?.tasks.map((task) => task.title)).toEqual(["Imported"]);
    expect(tasksOf(frame.store)).toHaveLength(1);
    await act(() => frame.actions().confirmImport());
    expect(tasksOf(frame.store).map((task) => task.title)).toEqual(["Team meeting", "Imported"]);
    expect(frame.actions().importPreview).toBeNull();
  });
});

describe("the assistant's tool actions", () => {
  it.each([
    [
      "an expense with a title and an amount changes the account",
      "add_expense",
      { title: "Lunch", amount: 12, currency: "USD" },
      "changed",
    ],
    ["an expense without a title opens the expenses page", "add_expense", { amount: 12 }, "opened"],
    ["a memo without a title does nothing", "add_memo", {}, "unchanged"],
  ] as const)("%s", async (_name, type, payload, outcome) => {
    const frame = await mount(workspaceWith(), () => true);
    let answer: unknown;
    await act(async () => {
      answer = await frame.actions().onToolAction(type, payload);
    });
    expect(answer).toBe(outcome);
  });

  it("answers a failure, which the status line shows", async () => {
    const frame = await mount(workspaceWith(), () => true);
    const throwing = {
      get title(): string {
        throw new Error("unreadable");
      },
    };
    let answer: unknown;
    await act(async () => {
      answer = await frame.actions().onToolAction("add_memo", throwing);
    });
    expect(answer).toBe("failed");
    expect(frame.status()).toMatch(/Could not complete the action/);
  });
});
