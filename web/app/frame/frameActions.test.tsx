// @vitest-environment jsdom
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { createWorkspaceStore, type WorkspaceStore } from "../../tasks/store/workspaceStore";
import { createTask } from "../../tasks/taskRecord";
import { createWorkspace } from "../../tasks/workspace";
import { render, type Rendered } from "../../shell/testing/render";
import { useFrameActions } from "../../frameContext/frameActions";
import { greeting } from "./greeting";
import type { Page } from "../../frameContext/pages";
import { NEW_TASK_EVENT, OPEN_TASK_EVENT, useOpenRequest } from "../../frameContext/useOpenRequest";

let view: Rendered | undefined;

afterEach(async () => {
  await view?.unmount();
  view = undefined;
});

async function actionsFor(store: WorkspaceStore, setStatus = vi.fn()) {
  let actions!: ReturnType<typeof useFrameActions>;
  function Harness() {
    actions = useFrameActions(
      store,
      "en",
      setStatus,
      () => {},
      () => {},
    );
    return null;
  }
  view = await render(<Harness />);
  return actions;
}

describe("frame actions", () => {
  it("replaces the current owner's account, and writes nothing when the change changes nothing", async () => {
    const writer = vi.fn(async () => {});
    const store = createWorkspaceStore(createWorkspace(), writer);
    const actions = await actionsFor(store);
    actions.updateAccount((account) => account);
    expect(store.isDirty()).toBe(false);
    actions.updateAccount((account) => ({
      ...account,
      tasks: [createTask({ id: "a", title: "A" })],
    }));
    expect(store.getSnapshot().data.accounts.guest.tasks.map((task) => task.id)).toEqual(["a"]);
    await store.flush();
    expect(writer).toHaveBeenCalledTimes(1);
  });

  it("sets one cloud preference and keeps the others", async () => {
    const workspace = createWorkspace();
    workspace.accounts.guest.cloudPreferences = { wishlist: [], lifeClock: { on: true } };
    const store = createWorkspaceStore(workspace, async () => {});
    const actions = await actionsFor(store);
    actions.setCloudPreference("lifeClock", { on: false });
    expect(store.getSnapshot().data.accounts.guest.cloudPreferences).toEqual({
      wishlist: [],
      lifeClock: { on: false },
    });
  });

  it.each([
    [
      "throws",
      () => {
        throw new Error("invalid-task");
      },
    ],
    ["rejects", () => Promise.reject(new Error("shared-task-readonly"))],
  ])("clears the status line and shows the failure text when the action %s", async (_, action) => {
    const setStatus = vi.fn();
    const actions = await actionsFor(
      createWorkspaceStore(createWorkspace(), async () => {}),
      setStatus,
    );
    await actions.guardedAction(action);
    expect(setStatus.mock.calls).toEqual([
      [""],
      ["Could not complete the action. Check dates and details. Manage shared tasks from Friends."],
    ]);
  });

  it("only clears the status line when the action succeeds", async () => {
    const setStatus = vi.fn();
    const actions = await actionsFor(
      createWorkspaceStore(createWorkspace(), async () => {}),
      setStatus,
    );
    await actions.guardedAction(() => {});
    expect(setStatus.mock.calls).toEqual([[""]]);
  });
});

describe("open requests", () => {
  async function harness(initial: { page: Page; owner: string }) {
    let open!: ReturnType<typeof useOpenRequest>;
    const pages: Page[] = [];
    function Harness(props: { page: Page; owner: string }) {
      open = useOpenRequest(props.page, props.owner, (page) => pages.push(page));
      return null;
    }
    view = await render(<Harness {...initial} />);
    const events: { type: string; detail: unknown }[] = [];
    const record = (event: Event) =>
      events.push({ type: event.type, detail: (event as CustomEvent).detail });
    window.addEventListener(OPEN_TASK_EVENT, record);
    window.addEventListener(NEW_TASK_EVENT, record);
    return {
      open: (...args: Parameters<typeof open>) => act(async () => open(...args)),
      rerender: (props: { page: Page; owner: string }) => view!.rerender(<Harness {...props} />),
      events,
      pages,
      stop() {
        window.removeEventListener(OPEN_TASK_EVENT, record);
        window.removeEventListener(NEW_TASK_EVENT, record);
      },
    };
  }

  it("asks a task page to open the task, or a new task", async () => {
    const frame = await harness({ page: "today", owner: "guest" });
    await frame.open("today", { owner: "guest", taskId: "t1" });
    await frame.open("today", { owner: "guest" });
    expect(frame.events).toEqual([
      { type: OPEN_TASK_EVENT, detail: { id: "t1" } },
      { type: NEW_TASK_EVENT, detail: null },
    ]);
    expect(frame.pages).toEqual(["today", "today"]);
    frame.stop();
  });

  it("waits for a task page, and drops a request made for another owner", async () => {
    const frame = await harness({ page: "settings", owner: "guest" });
    await frame.open("settings", { owner: "guest", taskId: "t1" });
    expect(frame.events).toEqual([]);
    await frame.rerender({ page: "settings", owner: "supabase:u1" });
    await frame.rerender({ page: "calendar", owner: "supabase:u1" });
    await frame.rerender({ page: "today", owner: "guest" });
    expect(frame.events).toEqual([]);
    frame.stop();
  });
});

describe("greeting", () => {
  it.each([
    [0, "Good evening"],
    [4, "Good evening"],
    [5, "Good morning"],
    [11, "Good morning"],
    [12, "Good afternoon"],
    [17, "Good afternoon"],
    [18, "Good evening"],
    [23, "Good evening"],
  ])("at %s o'clock reads %s", (hour, text) => {
    expect(greeting("en", hour)).toBe(text);
  });
});
