// @vitest-environment jsdom
// The application frame inside the desktop shell: what it sends to the native side and what
// it does with the native events.
import { act } from "react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { Task } from "../../tasks/taskTypes";
import type { Workspace } from "../../tasks/workspaceTypes";
import { installFakeShell, settle, type FakeShell } from "../../shell/testing/fakeShell";
import { fakeMatchMedia, render, type Rendered } from "../../shell/testing/render";

type Modules = {
  frame: typeof import("./ApplicationFrame");
  cloud: typeof import("../../cloud/desktopCloud");
  store: typeof import("../../tasks/store/workspaceStore");
  workspace: typeof import("../../tasks/workspace");
  taskRecord: typeof import("../../tasks/taskRecord");
  localisation: typeof import("../../shell/localisation");
};

let modules: Modules;
let shell: FakeShell;
let view: Rendered | undefined;
let store: import("../../tasks/store/workspaceStore").WorkspaceStore;

// The frame's modules are loaded once, inside the shell.
beforeAll(async () => {
  installFakeShell();
  vi.resetModules();
  modules = {
    frame: await import("./ApplicationFrame"),
    cloud: await import("../../cloud/desktopCloud"),
    store: await import("../../tasks/store/workspaceStore"),
    workspace: await import("../../tasks/workspace"),
    taskRecord: await import("../../tasks/taskRecord"),
    localisation: await import("../../shell/localisation"),
  };
  await Promise.all([
    modules.localisation.loadLocale("en"),
    modules.localisation.loadLocale("zh-TW"),
    import("../../tasks/pages/TaskPagesView"),
    import("./PagePlaceholder"),
  ]);
}, 60_000);

beforeEach(() => {
  shell = installFakeShell();
  shell.answer("get_autostart", () => true);
  shell.answer("window_is_maximized", () => false);
  shell.answer("window_inner_size", () => ({ width: 1180, height: 780, scaleFactor: 1 }));
  shell.answer("window_work_area", () => null);
  vi.stubGlobal("matchMedia", fakeMatchMedia().matchMedia);
});

afterEach(async () => {
  await view?.unmount();
  view = undefined;
  document.body.innerHTML = "";
  vi.unstubAllGlobals();
});

async function show(members: { locale?: string; notifications?: boolean; tasks?: Task[] } = {}) {
  const workspace: Workspace = modules.workspace.createWorkspace(members.locale ?? "en");
  workspace.settings.notifications = members.notifications ?? true;
  workspace.accounts.guest.tasks = members.tasks ?? [];
  store = modules.store.createWorkspaceStore(workspace, async () => {});
  const cloud = new modules.cloud.DesktopCloud(store);
  view = await render(<modules.frame.ApplicationFrame store={store} cloud={cloud} />);
  await act(() => settle());
}

const argsOf = (command: string) =>
  shell.calls.filter((call) => call.command === command).map((call) => call.args);
const statusText = () => view!.container.querySelector(".workspace-status-text")?.textContent;
const shownPage = () => view!.container.querySelector<HTMLElement>(".workspace-main")?.dataset.page;
const setSettings = (change: Partial<Workspace["settings"]>) =>
  act(async () => {
    store.update((document) => ({ ...document, settings: { ...document.settings, ...change } }));
    await settle();
  });
const emit = (event: string, payload?: unknown) =>
  act(async () => {
    shell.emit(event, payload);
    await settle();
  });
const click = (label: string) =>
  act(async () => {
    [...view!.container.querySelectorAll<HTMLElement>("button")]
      .find((element) => element.textContent === label || element.ariaLabel === label)!
      .click();
    await settle();
    await settle();
  });

// Each test mounts the whole frame, which takes a few seconds on a busy machine.
describe("desktop wiring", { timeout: 20_000 }, () => {
  it("labels tray and menu in the page's language on mount and on every change", async () => {
    await show({ locale: "zh-TW" });
    expect(argsOf("set_tray_labels")).toEqual([
      {
        open: "開啟 Vellacor",
        quit: "完全退出 Vellacor",
        tooltip: "Vellacor · 提醒持續運作",
        widget: "桌面小組件",
      },
    ]);
    expect(argsOf("set_menu_labels")).toMatchObject([{ labels: { edit: "編輯", ok: "好" } }]);
    await setSettings({ locale: "en" });
    expect(argsOf("set_tray_labels")[1]).toEqual({
      open: "Open Vellacor",
      quit: "Quit Vellacor",
      tooltip: "Vellacor · Reminders active",
      widget: "Desktop widget",
    });
    expect(argsOf("set_menu_labels")[1]).toMatchObject({ labels: { edit: "Edit", ok: "OK" } });
  });

  it("sends the reminder list once per change and an empty list once notifications are off", async () => {
    const start = new Date(Date.now() + 3 * 60_000);
    start.setSeconds(0, 0);
    const task = modules.taskRecord.createTask({
      id: "call",
      title: "Call the bank",
      startTime: start.toISOString(),
      notificationLeadMinutes: 2,
      createdAt: new Date(Date.now() - 3_600_000).toISOString(),
      updatedAt: new Date(Date.now() - 3_600_000).toISOString(),
    });
    await show({ tasks: [task] });
    const at = start.getTime() - 120_000;
    // The list's builder arrives as a chunk of its own.
    await vi.waitFor(() => expect(argsOf("set_reminders")).toHaveLength(1));
    const sent = argsOf("set_reminders");
    expect(sent[0].ownerId).toBe("guest");
    expect(sent[0].reminders).toContainEqual({
      id: `call:start:${at}`,
      title: "Call the bank",
      body: "",
      at,
    });
    await setSettings({ theme: "dark" });
    expect(argsOf("set_reminders")).toHaveLength(1);
    await setSettings({ notifications: false });
    await setSettings({ theme: "light" });
    expect(argsOf("set_reminders").slice(1)).toEqual([{ ownerId: "guest", reminders: [] }]);
  });

  it("reports a list the native side refused", async () => {
    shell.answer("set_reminders", () => Promise.reject(new Error("Reminder list is too large.")));
    await show();
    expect(statusText()).toBe("Could not schedule reminders. Please retry.");
  });

  it("words a delivery failure for Linux", async () => {
    await show();
    await emit("desktop-reminder-error", "macOS could not display a reminder.");
    expect(statusText()).toBe(
      "Desktop notifications could not be shown. Check that a notification service is running and that Vellacor may show notifications.",
    );
  });

  it.each<[string, unknown, string]>([
    ["a saved file", { name: "tasks.json", success: true }, "Saved tasks.json"],
    [
      "a failure",
      { name: "tasks.json", success: false },
      "The file could not be saved. Please retry.",
    ],
    [
      "a success without a name",
      { name: null, success: true },
      "The file could not be saved. Please retry.",
    ],
  ])("tells of %s", async (_, payload, text) => {
    await show();
    await emit("desktop-download-finished", payload);
    expect(statusText()).toBe(text);
  });

  it("shows the settings page from the menu", async () => {
    await show();
    await emit("desktop-open-settings");
    expect(shownPage()).toBe("settings");
  });

  it("reads the login item once and never touches the widget here", async () => {
    await show();
    await setSettings({ theme: "dark" });
    expect(argsOf("get_autostart")).toHaveLength(1);
    expect(shell.commands().filter((command) => command.includes("desktop_widget"))).toEqual([]);
  });
});

describe("companion mode in the shell", { timeout: 20_000 }, () => {
  it("shrinks the window, keeps it above, and gives back the workspace size and setting", async () => {
    await show();
    await click("Dorvo companion");
    expect(view!.container.querySelector(".workspace-companion")).not.toBeNull();
    expect(argsOf("window_set_size")).toEqual([{ width: 180, height: 210 }]);
    expect(argsOf("window_set_always_on_top")).toEqual([{ onTop: true }]);
    await click("Open Vellacor");
    expect(view!.container.querySelector(".desktop-workspace")).not.toBeNull();
    expect(argsOf("window_set_min_size").at(-1)).toEqual({ width: 760, height: 540 });
    expect(argsOf("window_set_size").at(-1)).toEqual({ width: 1180, height: 780 });
    expect(argsOf("window_set_always_on_top").at(-1)).toEqual({ onTop: false });
  });

  it("stays in the workspace when the window cannot shrink", async () => {
    shell.answer("window_set_size", () => Promise.reject(new Error("no window")));
    await show();
    await click("Dorvo companion");
    expect(view!.container.querySelector(".workspace-companion")).toBeNull();
    expect(statusText()).toBe("Could not resize the window.");
  });
});
