// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { DesktopCloud } from "../../cloud/desktopCloud";
import { createWorkspaceStore, type WorkspaceStore } from "../../tasks/store/workspaceStore";
import { createTask } from "../../tasks/taskRecord";
import { createAccount, createWorkspace } from "../../tasks/workspace";
import { ApplicationFrame } from "../frame/ApplicationFrame";
import { OPEN_TASK_EVENT } from "../../frameContext/useOpenRequest";
import { loadLocale } from "../../shell/localisation";
import { fakeMatchMedia, render, type Rendered } from "../../shell/testing/render";

let view: Rendered;
let store: WorkspaceStore;

beforeAll(
  () =>
    Promise.all([
      loadLocale("en"),
      import("../frame/PagePlaceholder"),
      import("../../tasks/pages/TaskPagesView"),
      import("./FramePalette"),
      import("../notices/TodayBanners"),
    ]),
  60_000,
);
beforeEach(() => vi.stubGlobal("matchMedia", fakeMatchMedia().matchMedia));
afterEach(async () => {
  await view?.unmount();
  document.body.innerHTML = "";
  vi.unstubAllGlobals();
});

async function show() {
  const workspace = createWorkspace("en");
  workspace.accounts.guest.tasks = [{ ...createTask({ title: "Water the plants" }), id: "t1" }];
  store = createWorkspaceStore(workspace, async () => {});
  const cloud = new DesktopCloud(store);
  view = await render(<ApplicationFrame store={store} cloud={cloud} />);
  await act(() => cloud.initialize());
}

const palette = () => document.querySelector("dialog.desktop-command-dialog");
const shownPage = () =>
  document.querySelector<HTMLElement>('.sidebar-nav-button[aria-current="page"]')?.dataset.page;

async function pressCtrl(key: string) {
  const event = new KeyboardEvent("keydown", {
    key,
    ctrlKey: true,
    bubbles: true,
    cancelable: true,
  });
  await act(async () => {
    document.dispatchEvent(event);
  });
  return event;
}

async function typeAndEnter(text: string) {
  const input = document.querySelector<HTMLInputElement>('[role="combobox"]')!;
  await act(async () => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(input, text);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
  await act(async () => {
    input.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
  });
}

// Each test mounts the whole frame, which takes a few seconds on a busy machine.
describe("the command palette in the frame", { timeout: 20_000 }, () => {
  it("opens with Ctrl+K and blocks the page shortcuts while open", async () => {
    await show();
    const event = await pressCtrl("k");
    expect(event.defaultPrevented).toBe(true);
    expect(palette()?.textContent).toContain("Quick commands");
    await pressCtrl("3");
    expect(shownPage()).toBe("today");
    // A second Ctrl+K with the palette open changes nothing.
    await pressCtrl("k");
    expect(document.querySelectorAll("dialog.desktop-command-dialog")).toHaveLength(1);
  });

  it("opens from the sidebar and shows a chosen page", async () => {
    await show();
    await act(async () =>
      document.querySelector<HTMLElement>('[aria-label="Search and commands"]')!.click(),
    );
    await typeAndEnter("goals");
    expect(palette()).toBeNull();
    expect(shownPage()).toBe("goals");
  });

  it("opens a task found by its title", async () => {
    await show();
    await pressCtrl("3");
    const opened: unknown[] = [];
    const record = (event: Event) => opened.push((event as CustomEvent).detail);
    window.addEventListener(OPEN_TASK_EVENT, record);
    await pressCtrl("k");
    await typeAndEnter("water plants");
    window.removeEventListener(OPEN_TASK_EVENT, record);
    expect(shownPage()).toBe("today");
    expect(opened).toEqual([{ id: "t1" }]);
  });

  it("does not open over a modal, and closes when the account switches", async () => {
    await show();
    const modal = document.createElement("div");
    modal.setAttribute("aria-modal", "true");
    document.body.append(modal);
    const event = await pressCtrl("k");
    expect(event.defaultPrevented).toBe(true);
    expect(palette()).toBeNull();
    modal.remove();

    await pressCtrl("k");
    expect(palette()).not.toBeNull();
    await act(async () => {
      store.update((document) => ({
        ...document,
        owner: "other",
        accounts: { ...document.accounts, other: createAccount() },
      }));
    });
    expect(palette()).toBeNull();
  });
});
