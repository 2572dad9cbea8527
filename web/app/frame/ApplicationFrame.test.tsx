// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { DesktopCloud } from "../../cloud/desktopCloud";
import { dayKey } from "../../tasks/dates";
import { createWorkspaceStore, type WorkspaceStore } from "../../tasks/store/workspaceStore";
import { createTask } from "../../tasks/taskRecord";
import { createWorkspace } from "../../tasks/workspace";
import type { Workspace } from "../../tasks/workspaceTypes";
import { loadLocale } from "../../shell/localisation";
import { fakeMatchMedia, render, type Rendered } from "../../shell/testing/render";
import { ApplicationFrame } from "./ApplicationFrame";

let view: Rendered;
let store: WorkspaceStore;
let writer: ReturnType<typeof vi.fn<(document: Workspace) => Promise<void>>>;

// The page views' chunks are fetched once here, so no test waits for their first import.
beforeAll(
  () =>
    Promise.all([
      loadLocale("en"),
      import("./PagePlaceholder"),
      import("../../tasks/pages/TaskPagesView"),
      import("../../money/ExpensesPage"),
    ]),
  60_000,
);

beforeEach(() => {
  vi.stubGlobal("matchMedia", fakeMatchMedia().matchMedia);
  writer = vi.fn(async () => {});
});

afterEach(async () => {
  await view?.unmount();
  document.body.innerHTML = "";
  vi.unstubAllGlobals();
});

async function show(workspace: Workspace = createWorkspace("en")) {
  store = createWorkspaceStore(workspace, writer);
  const cloud = new DesktopCloud(store);
  view = await render(<ApplicationFrame store={store} cloud={cloud} />);
  await act(() => cloud.initialize());
}

const $ = (selector: string) => view.container.querySelector<HTMLElement>(selector);
const shownPage = () => $('.sidebar-nav-button[aria-current="page"]')?.dataset.page;
const navButtons = () => view.container.querySelectorAll<HTMLElement>(".sidebar-nav-button");

async function press(key: string, modifiers: KeyboardEventInit = { ctrlKey: true }) {
  const event = new KeyboardEvent("keydown", {
    key,
    bubbles: true,
    cancelable: true,
    ...modifiers,
  });
  await act(async () => {
    document.dispatchEvent(event);
  });
  return event;
}

describe("application frame", () => {
  it("lists every page in order and starts on today", async () => {
    await show();
    expect([...navButtons()].map((button) => button.dataset.page)).toEqual([
      "today",
      "calendar",
      "goals",
      "assistant",
      "friends",
      "history",
      "moods",
      "settings",
      "parcels",
      "expenses",
      "tools",
    ]);
    expect(shownPage()).toBe("today");
    expect(document.title).toBe("Vellacor · Today");
    expect(navButtons()[8].title).toBe("Parcels to pick up (Ctrl+9)");
    expect(navButtons()[8].getAttribute("aria-keyshortcuts")).toBe("Control+9");
    expect(navButtons()[9].title).toBe("");
  });

  it("shows each page's view once its chunk has arrived", async () => {
    await show();
    // The chunk is fetched once; on a busy machine the first import takes a while.
    const shows = (title: string) =>
      vi.waitFor(() => expect($(".workspace-page-title")?.textContent).toBe(title), {
        timeout: 10_000,
      });
    await shows("Today");
    await press("8");
    await shows("Settings");
    expect(view.container.querySelectorAll(".workspace-page")).toHaveLength(1);
  }, 30_000);

  it.each([
    ["1", { ctrlKey: true }, "today"],
    ["2", { ctrlKey: true }, "calendar"],
    ["4", { metaKey: true }, "assistant"],
    ["9", { ctrlKey: true }, "parcels"],
  ])("shows the page of Ctrl+%s", async (key, modifiers, page) => {
    await show();
    await press("8");
    const event = await press(key, modifiers);
    expect(shownPage()).toBe(page);
    expect(event.defaultPrevented).toBe(true);
  });

  it.each([
    ["0", { ctrlKey: true }],
    ["1", { ctrlKey: true, shiftKey: true }],
    ["1", { ctrlKey: true, altKey: true }],
    ["1", {}],
  ])("ignores %s with %o", async (key, modifiers) => {
    await show();
    await press("8");
    const event = await press(key, modifiers);
    expect(shownPage()).toBe("settings");
    expect(event.defaultPrevented).toBe(false);
  });

  it.each([
    ["an element marked modal", '<div role="dialog" aria-modal="true"></div>'],
    ["an open dialog", "<dialog open></dialog>"],
  ])("does nothing on Ctrl+1 to Ctrl+9 while %s is shown", async (_, html) => {
    await show();
    await press("8");
    document.body.insertAdjacentHTML("beforeend", html);
    const event = await press("1");
    expect(shownPage()).toBe("settings");
    expect(event.defaultPrevented).toBe(false);
  });

  it("leaves out the hidden expenses page and keeps the shortcuts", async () => {
    const workspace = createWorkspace("en");
    workspace.accounts.guest.cloudPreferences = {
      appViewPrefs: { sectionVisibility: { expenses: false } },
    };
    await show(workspace);
    expect(navButtons()).toHaveLength(10);
    expect(view.container.querySelector('[data-page="expenses"]')).toBeNull();
    await press("9");
    expect(shownPage()).toBe("parcels");
  });

  it("goes to today on Ctrl+N from another page and hands the page its own Ctrl+N", async () => {
    await show();
    await press("8");
    const seen: KeyboardEvent[] = [];
    document.addEventListener("keydown", (event) => seen.push(event));
    const event = await press("n");
    expect(event.defaultPrevented).toBe(true);
    expect(shownPage()).toBe("today");
    expect(seen.map((entry) => [entry.key, entry.ctrlKey, entry === event])).toEqual([
      ["n", true, true],
      ["n", true, false],
    ]);
  });

  it("stops the default of Ctrl+F and Ctrl+N on a task page without moving", async () => {
    await show();
    await press("2");
    expect((await press("f")).defaultPrevented).toBe(true);
    expect((await press("n")).defaultPrevented).toBe(true);
    expect(shownPage()).toBe("calendar");
  });

  it("counts the open entries of today in the badge", async () => {
    const workspace = createWorkspace("en");
    const today = dayKey();
    workspace.accounts.guest.tasks = Array.from({ length: 100 }, (_, index) =>
      createTask({ id: `t${index}`, title: `Task ${index}`, scheduledStart: `${today}T09:00` }),
    );
    await show(workspace);
    expect($(".sidebar-badge")?.textContent).toBe("99+");
    expect(navButtons()[0].textContent).toContain(", 100 to do");
    expect($(".sidebar-greeting-line")?.textContent).toBe("100 left");
    // The Today page shows a row for each of the hundred tasks.
  }, 30_000);

  it("sets the root attributes from the settings", async () => {
    const workspace = createWorkspace("he");
    workspace.settings.theme = "dark";
    await show(workspace);
    const root = document.documentElement;
    expect([root.lang, root.dir, root.dataset.theme, root.dataset.platform]).toEqual([
      "he",
      "rtl",
      "dark",
      "windows",
    ]);
  });

  it("shows the guest account, the sync status and the save state", async () => {
    await show();
    expect($(".sidebar-account")?.textContent).toBe("GuestSaved on this computer");
    expect($(".sidebar-sync-card")?.getAttribute("aria-label")).toBe(
      "Sync with your phone · Go to sign in",
    );
    await act(async () => {
      $(".sidebar-sync-card")!.click();
    });
    expect(shownPage()).toBe("settings");
  });

  it("offers a retry while the store cannot save, and the retry writes again", async () => {
    writer.mockRejectedValueOnce(new Error("disk full"));
    await show();
    await act(async () => {
      $('[aria-label="Keep on top"]')!.click();
    });
    await vi.waitFor(() => expect($(".workspace-error")).not.toBeNull());
    expect($(".sidebar-account-status")?.textContent).toBe("Not saved");
    expect($('[aria-label="Keep on top"]')?.getAttribute("aria-pressed")).toBe("true");
    await act(async () => {
      $(".workspace-error button")!.click();
    });
    await vi.waitFor(() => expect($(".workspace-error")).toBeNull());
    expect(writer).toHaveBeenCalledTimes(2);
    expect(writer.mock.lastCall![0].settings.alwaysOnTop).toBe(true);
  });

  it("shows the inline Chinese labels where no table holds a key", async () => {
    await loadLocale("zh-TW");
    await show(createWorkspace("zh-TW"));
    expect([...navButtons()].map((button) => button.textContent)).toEqual([
      "今天",
      "日曆",
      "目標",
      "多爾沃",
      "好友",
      "歷史紀錄",
      "心情與回顧",
      "設定",
      "待取件",
      "記帳",
      "工具",
    ]);
  });
});
