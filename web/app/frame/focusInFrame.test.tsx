// @vitest-environment jsdom
// The focus footer and the companion view as the application frame shows them in the
// browser preview, where window operations do nothing.
import { act } from "react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { DesktopCloud } from "../../cloud/desktopCloud";
import { ApplicationFrame } from "./ApplicationFrame";
import { loadLocale } from "../../shell/localisation";
import { fakeMatchMedia, render, type Rendered } from "../../shell/testing/render";
import { dayKey } from "../../tasks/dates";
import { createWorkspaceStore, type WorkspaceStore } from "../../tasks/store/workspaceStore";
import { createTask } from "../../tasks/taskRecord";
import type { Task } from "../../tasks/taskTypes";
import { createAccount, createWorkspace } from "../../tasks/workspace";
import type { FocusTimer } from "../../tasks/workspaceTypes";
import { FocusFooter } from "../../focus/FocusFooter";

const T0 = new Date(2026, 0, 5, 9, 0, 0).getTime();
const TODAY = dayKey(new Date(T0));
let view: Rendered;
let store: WorkspaceStore;

beforeAll(
  () =>
    Promise.all([loadLocale("en"), loadLocale("zh-CN"), import("../../tasks/pages/TaskPagesView")]),
  60_000,
);

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(T0);
  vi.stubGlobal("matchMedia", fakeMatchMedia().matchMedia);
});

afterEach(async () => {
  await view?.unmount();
  document.body.innerHTML = "";
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

const write = createTask({ id: "write", title: "Write", estimatedMinutes: 2 });

async function show(tasks: Task[], timer: FocusTimer | null, locale = "en") {
  const workspace = createWorkspace(locale);
  workspace.accounts.guest = { ...createAccount(), tasks };
  store = createWorkspaceStore({ ...workspace, timer }, async () => {});
  const cloud = new DesktopCloud(store);
  view = await render(<ApplicationFrame store={store} cloud={cloud} />);
  await act(() => cloud.initialize());
}

const $ = (selector: string) => view.container.querySelector<HTMLElement>(selector);
const button = (name: string) =>
  [...view.container.querySelectorAll<HTMLElement>("button")].find(
    (element) => element.textContent === name || element.getAttribute("aria-label") === name,
  );
const click = (element: HTMLElement | undefined | null) =>
  act(async () => {
    element!.click();
  });

const press = (key: string) =>
  act(async () => {
    document.dispatchEvent(
      new KeyboardEvent("keydown", { key, ctrlKey: true, bubbles: true, cancelable: true }),
    );
  });

const running = (members: Partial<FocusTimer> = {}): FocusTimer => ({
  owner: "guest",
  taskId: "write",
  durationMs: 120_000,
  remainingMs: 120_000,
  endsAt: T0 + 90_000,
  ...members,
});

// Each test mounts the whole frame, which takes a few seconds on a busy machine.
describe("focus footer", { timeout: 20_000 }, () => {
  it("shows the task, the state, the time left and the progress, and follows the controls", async () => {
    await show([write], running());
    const footer = $(".workspace-focus")!;
    expect(footer.getAttribute("aria-label")).toBe("Focus timer");
    expect(footer.style.getPropertyValue("--focus-progress")).toBe("25%");
    expect(footer.dataset.expired).toBe("false");
    expect($(".workspace-focus-label")!.textContent).toBe("WriteTimer running");
    expect($(".workspace-focus-time")!.textContent).toBe("01:30");
    await click(button("Pause timer"));
    expect($(".workspace-focus-label")!.textContent).toBe("WriteTimer paused");
    expect(store.getSnapshot().data.timer).toMatchObject({ endsAt: null, remainingMs: 90_000 });
    await click(button("Resume timer"));
    expect($(".workspace-focus-label")!.textContent).toBe("WriteTimer running");
    await click(button("End timer"));
    expect($(".workspace-focus")).toBeNull();
    expect(store.getSnapshot().data.timer).toBeNull();
  });

  it("reads finished and disables the pause at 0", async () => {
    await show([write], running({ endsAt: null, remainingMs: 0 }));
    expect($(".workspace-focus")!.dataset.expired).toBe("true");
    expect($(".workspace-focus-label")!.textContent).toBe("WriteTimer finished");
    expect(button("Resume timer")!.hasAttribute("disabled")).toBe(true);
  });

  it("completes the task from the footer", async () => {
    await show([write], running());
    await click(button("Complete"));
    expect(store.getSnapshot().data.accounts.guest.tasks[0].isCompleted).toBe(true);
    expect($(".workspace-focus")).toBeNull();
  });

  it("is not shown for another owner's timer", async () => {
    await show([write], running({ owner: "someone" }));
    expect($(".workspace-focus")).toBeNull();
  });

  it("offers no completion once the timer's task is gone", async () => {
    view = await render(
      <FocusFooter
        timer={running()}
        title={undefined}
        now={T0}
        locale="zh-CN"
        onTogglePause={() => {}}
        onEnd={() => {}}
        onComplete={() => {}}
      />,
    );
    expect([...view.container.querySelectorAll("button")].map((b) => b.textContent)).toEqual([
      "暂停倒数",
      "结束倒数",
    ]);
  });
});

describe("companion view", { timeout: 20_000 }, () => {
  const openTask = createTask({ id: "open", title: "Open", startTime: `${TODAY}T10:00` });
  const doneTask = { ...openTask, id: "done", isCompleted: true, completedDates: [TODAY] };

  it.each<[string, Task[], FocusTimer | null, string, string]>([
    ["a running timer", [write], running(), "01:30", "thinking"],
    ["a finished timer", [write], running({ endsAt: T0 - 1 }), "00:00", "alert"],
    ["something left", [openTask, doneTask], null, "1 left today", "idle"],
    ["all done", [doneTask], null, "All done today", "idle"],
    ["nothing planned", [], null, "Nothing planned", "idle"],
  ])("with %s shows its line and mascot", async (_, tasks, timer, line, mood) => {
    await show(tasks, timer);
    await click(button("Dorvo companion"));
    expect($(".desktop-workspace")).toBeNull();
    expect($(".companion-line")!.textContent).toBe(line);
    expect($(`.workspace-companion .mascot--${mood}`)).not.toBeNull();
  });

  it("focuses its way back, which restores the workspace", async () => {
    await show([], null);
    await click(button("Dorvo companion"));
    expect($(".workspace-companion-drag")!.getAttribute("aria-label")).toBe("Drag to move");
    const open = button("Open Vellacor")!;
    expect(document.activeElement).toBe(open);
    await click(open);
    expect($(".workspace-companion")).toBeNull();
    expect($(".desktop-workspace")).not.toBeNull();
  });

  it("ignores the new-task shortcut", async () => {
    await show([], null);
    await press("8");
    await click(button("Dorvo companion"));
    await press("n");
    await click(button("Open Vellacor"));
    expect($(".workspace-main")!.dataset.page).toBe("settings");
  });
});
