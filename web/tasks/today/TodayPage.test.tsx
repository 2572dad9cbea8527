// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { TaskActionsContext, type FrameTaskActions } from "../../shell/frame/taskActions";
import { loadLocale } from "../../shell/localisation";
import { fakeMatchMedia, render, type Rendered } from "../../shell/testing/render";
import { dayKey } from "../dates";
import { createTask } from "../taskRecord";
import type { Account } from "../workspaceTypes";
import { INSPECTOR_MIN_WIDTH, TodayPage } from "./TodayPage";

const WIDE = `(min-width: ${INSPECTOR_MIN_WIDTH}px)`;
const media = fakeMatchMedia({ [WIDE]: true });
let view: Rendered | undefined;

beforeAll(async () => {
  await loadLocale("en");
  vi.stubGlobal("matchMedia", media.matchMedia);
});
afterEach(async () => {
  await view?.unmount();
  view = undefined;
});

const actions = {
  onSave: vi.fn(async () => {}),
  onDelete: vi.fn(async () => {}),
  onToggle: vi.fn(),
  onFocus: vi.fn(),
  onDeleteMany: vi.fn(async () => {}),
} as unknown as FrameTaskActions;

function account(): Account {
  const task = createTask({ title: "Water plants", scheduledStart: `${dayKey()}T09:00:00` });
  return { tasks: [task], deleted: {}, chats: [], moodEntries: [] };
}

describe("TodayPage", () => {
  it("keeps an edited form when the window narrows from the inspector to the dialog", async () => {
    view = await render(
      <TaskActionsContext.Provider value={actions}>
        <TodayPage owner="guest" account={account()} locale="en" label="Today" />
      </TaskActionsContext.Provider>,
    );
    const row = view.container.querySelector<HTMLButtonElement>(".tw-row-main")!;
    await act(async () => row.click());
    expect(view.container.querySelector(".tw-editor--inspector")).not.toBeNull();
    const note = view.container.querySelector<HTMLTextAreaElement>("textarea[name=title]")!;
    await act(async () => {
      Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value")?.set?.call(
        note,
        "Water the plants",
      );
      note.dispatchEvent(new Event("input", { bubbles: true }));
    });
    await act(async () => media.set(WIDE, false));
    expect(view.container.querySelector(".tw-modal-backdrop .tw-editor")).not.toBeNull();
    expect(view.container.querySelector<HTMLTextAreaElement>("textarea[name=title]")!.value).toBe(
      "Water the plants",
    );
  });

  it("opens a new task as a dialog from the page's button", async () => {
    view = await render(
      <TaskActionsContext.Provider value={actions}>
        <TodayPage owner="guest" account={account()} locale="en" label="Today" />
      </TaskActionsContext.Provider>,
    );
    await act(async () =>
      view!.container.querySelector<HTMLButtonElement>(".tw-new-task")!.click(),
    );
    expect(view.container.querySelector("[role=dialog] h2")!.textContent).toBe("New Task");
  });
});
