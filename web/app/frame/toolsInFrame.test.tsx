// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { collectAttachmentGarbage } from "../../attachments/attachmentCollector";
import { DesktopCloud } from "../../cloud/desktopCloud";
import { ApplicationFrame } from "./ApplicationFrame";
import { loadLocale } from "../../shell/localisation";
import { fakeMatchMedia, render, type Rendered } from "../../shell/testing/render";
import { createWorkspaceStore, type WorkspaceStore } from "../../tasks/store/workspaceStore";
import { createTask } from "../../tasks/taskRecord";
import { createWorkspace } from "../../tasks/workspace";
import type { Account } from "../../tasks/workspaceTypes";

vi.mock("../../attachments/attachmentCollector", () => ({
  collectAttachmentGarbage: vi.fn(async () => ({ scanned: 5, removed: 3 })),
}));

let view: Rendered;
let store: WorkspaceStore;

beforeAll(
  () =>
    Promise.all([
      loadLocale("en"),
      import("../../tasks/pages/TaskPagesView"),
      import("../../tools/ToolsPage"),
    ]),
  60_000,
);

beforeEach(() => {
  vi.stubGlobal("matchMedia", fakeMatchMedia().matchMedia);
});

afterEach(async () => {
  await view?.unmount();
  document.body.innerHTML = "";
  vi.unstubAllGlobals();
});

const account = (): Account => store.getSnapshot().data.accounts[store.getSnapshot().data.owner];
const $ = (selector: string) => view.container.querySelector<HTMLElement>(selector);
const all = (selector: string) => [...view.container.querySelectorAll<HTMLElement>(selector)];
const button = (name: string) => all("button").find((element) => element.textContent === name)!;

async function showTools(change: (account: Account) => Account = (same) => same) {
  const workspace = createWorkspace("en");
  workspace.accounts[workspace.owner] = change(workspace.accounts[workspace.owner]);
  store = createWorkspaceStore(workspace, async () => {});
  const cloud = new DesktopCloud(store);
  view = await render(<ApplicationFrame store={store} cloud={cloud} />);
  await act(() => cloud.initialize());
  await act(async () => $('.sidebar-nav-button[data-page="tools"]')!.click());
  await vi.waitFor(() => expect($(".tools-panel")).not.toBeNull(), { timeout: 10_000 });
}

async function act$(action: () => void) {
  await act(async () => action());
}

async function showTab(key: string) {
  await act$(() => $(`[role="tab"][data-tab="${key}"]`)!.click());
}

async function type(element: HTMLInputElement | HTMLSelectElement, value: string) {
  const prototype = Object.getPrototypeOf(element) as object;
  Object.getOwnPropertyDescriptor(prototype, "value")!.set!.call(element, value);
  await act$(() =>
    element.dispatchEvent(
      new Event(element instanceof HTMLSelectElement ? "change" : "input", { bubbles: true }),
    ),
  );
}

// The frame and the page's chunk take a while to come up on a busy machine.
describe("tools page in the frame", { timeout: 20_000 }, () => {
  it("writes a display preference into the stored preferences, keeping the others", async () => {
    await showTools((stored) => ({ ...stored, cloudPreferences: { wishlist: ["keep"] } }));
    await showTab("prefs");
    await type(all("select")[0] as HTMLSelectElement, "12h");
    expect(account().cloudPreferences).toEqual({
      wishlist: ["keep"],
      appViewPrefs: expect.objectContaining({ timeFormat: "12h", weekStart: "monday" }),
    });
  });

  it("adds a memo task, completes it and deletes it", async () => {
    await showTools();
    await showTab("memos");
    await type($('[aria-label="New memo"]') as HTMLInputElement, "Call the bank");
    await act$(() => button("Add").click());
    const [memo] = account().tasks;
    expect(memo).toMatchObject({ title: "Call the bank", structure: { memo: { enabled: true } } });
    expect($('[role="tab"][data-tab="memos"]')?.textContent).toBe("Memos (1)");

    await act$(() => $(".tool-list input[type=checkbox]")!.click());
    expect(account().tasks[0].isCompleted).toBe(true);
    await act$(() => $('[aria-label="Delete Call the bank"]')!.click());
    expect(account().tasks).toEqual([]);
    expect(Object.keys(account().deleted)).toEqual([memo.id]);
  });

  it("deletes a whole recurring series and lists the trash from the tombstones", async () => {
    const series = createTask({ title: "Gym", recurrenceFrequency: "weekly" });
    await showTools((stored) => ({
      ...stored,
      tasks: [series],
      deleted: { old: "2025-03-01T10:00:00.000Z" },
      trashSnapshots: {
        old: {
          id: "old",
          title: "Old task",
          deletedAt: "2025-03-01T10:00:00.000Z",
          task: createTask({ id: "old", title: "Old task" }),
        },
      },
    }));
    await showTab("recurring");
    await act$(() => button("Delete series").click());
    expect(account().tasks).toEqual([]);
    await showTab("trash");
    expect(all(".tool-list li > span").map((row) => row.textContent)).toEqual([
      expect.stringMatching(/^Gym · \d{4}-\d{2}-\d{2}$/),
      "Old task · 2025-03-01",
    ]);
  });

  it("runs the attachment collector on Clean Now and reports the files removed", async () => {
    await showTools();
    await showTab("prefs");
    await act$(() => button("Clean Now").click());
    expect(collectAttachmentGarbage).toHaveBeenCalledWith(store);
    const statuses = all('[role="status"]').map((line) => line.textContent);
    expect(statuses).toContain("Removed 3 attachments");
    expect(statuses.join(" ")).toContain("Scanned 5 attachments; removed 3 orphans.");
  });
});
