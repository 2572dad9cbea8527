// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { loadLocale } from "../../shell/localisation";
import { fakeMatchMedia, render, type Rendered } from "../../shell/testing/render";
import { dayKey } from "../dates";
import { shiftDay } from "../occurrences/dayShift";
import { createTask } from "../taskRecord";
import type { Task } from "../taskTypes";
import { INSPECTOR_MIN_WIDTH } from "./pageState";
import { TaskListPage, type TaskListPageProps } from "./TaskListPage";

const WIDE = `(min-width: ${INSPECTOR_MIN_WIDTH}px)`;
const media = fakeMatchMedia({ [WIDE]: true });
let view: Rendered | undefined;

// The editor and the goal cards are chunks of their own that the page fetches when it
// falls idle or on first use. Imported up front here, they arrive at once when a test's
// page asks for them, as they do for a user once the page has fetched them.
beforeAll(async () => {
  await Promise.all([
    loadLocale("en"),
    import("../editor/TaskEditor"),
    import("../goals/GoalCard"),
  ]);
  vi.stubGlobal("matchMedia", media.matchMedia);
});
afterEach(async () => {
  await view?.unmount();
  view = undefined;
  media.set(WIDE, true);
});

const today = () => dayKey();

function task(title: string, members: Partial<Task> = {}): Task {
  return createTask({ id: title, title, startTime: `${today()}T09:00`, ...members });
}

function props(members: Partial<TaskListPageProps> = {}): TaskListPageProps {
  return {
    tasks: [],
    owner: "guest",
    locale: "en",
    page: "today",
    onSave: vi.fn(async () => {}),
    onDelete: vi.fn(async () => {}),
    onToggle: vi.fn(),
    onFocus: vi.fn(),
    onDeleteMany: vi.fn(async () => {}),
    onTodayOrderChange: vi.fn(),
    ...members,
  };
}

async function show(members: Partial<TaskListPageProps> = {}) {
  const given = props(members);
  view = await render(<TaskListPage {...given} />);
  return given;
}

const $ = <T extends HTMLElement = HTMLElement>(selector: string) =>
  view!.container.querySelector<T>(selector);
const $$ = (selector: string) => [...view!.container.querySelectorAll<HTMLElement>(selector)];

function button(name: string): HTMLButtonElement {
  const found = [...view!.container.querySelectorAll<HTMLButtonElement>("button")].find(
    (candidate) =>
      candidate.getAttribute("aria-label") === name || candidate.textContent?.trim() === name,
  );
  if (!found) throw new Error(`no button ${name}`);
  return found;
}

const click = (element: HTMLElement) => act(async () => element.click());

async function type(input: HTMLInputElement, value: string) {
  await act(async () => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(input, value);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

async function key(name: string, init: KeyboardEventInit = { ctrlKey: true }) {
  const event = new KeyboardEvent("keydown", {
    key: name,
    bubbles: true,
    cancelable: true,
    ...init,
  });
  await act(async () => document.dispatchEvent(event));
  return event;
}

const titles = () => $$(".tw-row-title").map((element) => element.textContent);

describe("TaskListPage", () => {
  it("shows the day, the progress ring and the groups of today", async () => {
    await show({
      tasks: [
        task("late", { startTime: undefined, deadline: shiftDay(today(), -1) }),
        task("open"),
        task("done", { isCompleted: true, completedDates: [today()] }),
      ],
    });
    expect($(".tw-progress")!.textContent).toBe("2 to do · 1 done");
    expect($$(".tw-ring circle")[1].getAttribute("stroke-dasharray")).toBe("33 100");
    expect($$(".tw-group-heading span:first-child").map((element) => element.textContent)).toEqual([
      "Overdue",
      "Today",
      "Completed",
    ]);
    expect($(".tw-side")).not.toBeNull();
  });

  it("reopens only today's occurrence of a daily task completed today", async () => {
    const walk = task("walk", { startTime: "2025-01-01", recurrenceFrequency: "daily" });
    walk.completedDates = [shiftDay(today(), -1), today()];
    const given = await show({ tasks: [walk] });
    expect($('.tw-group[data-group="done"]')).not.toBeNull();
    await click(button("Mark incomplete: walk"));
    expect(given.onToggle).toHaveBeenCalledWith(walk, today());
  });

  it("pages through 130 entries by 60 and starts again at 60 when the search changes", async () => {
    const tasks = Array.from({ length: 130 }, (_, index) => task(`task ${index}`));
    await show({ tasks });
    // The first paint draws a screenful, without the button; the rest follow a frame later.
    expect(titles()).toHaveLength(20);
    expect($(".tw-load-more")).toBeNull();
    await act(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve))));
    expect(titles()).toHaveLength(60);
    await click(button("Show more tasks (70)"));
    expect(titles()).toHaveLength(120);
    await click(button("Show more tasks (10)"));
    expect(titles()).toHaveLength(130);
    expect($(".tw-load-more")).toBeNull();
    await type($<HTMLInputElement>("input[type=search]") as HTMLInputElement, "task");
    expect(titles()).toHaveLength(60);
  }, 30_000);

  it("saves a move as the merged order and tells when it fails", async () => {
    const onTodayOrderChange = vi.fn();
    await show({
      tasks: [task("a"), task("b"), task("c")],
      todayOrderIds: ["a", "hidden", "b", "c"],
      onTodayOrderChange,
    });
    await click(button("Reorder"));
    expect(button("Move up: a").disabled).toBe(true);
    expect(button("Move down: c").disabled).toBe(true);
    await click(button("Move up: c"));
    expect(onTodayOrderChange).toHaveBeenCalledWith(today(), ["a", "hidden", "c", "b"]);

    onTodayOrderChange.mockImplementation(() => {
      throw new Error("invalid-today-order");
    });
    await click(button("Move down: a"));
    expect($("[role=alert]")!.textContent).toBe("Couldn’t save the order. Please try again.");
    await click(button("Restore automatic order"));
    expect(onTodayOrderChange).toHaveBeenLastCalledWith(today(), null);
  });

  it("ignores a second bulk delete while the first runs", async () => {
    let finish!: () => void;
    const onDeleteMany = vi.fn(() => new Promise<void>((resolve) => (finish = resolve)));
    const tasks = [task("a"), task("b"), task("c")];
    await show({ tasks, onDeleteMany });
    await click(button("Select tasks"));
    await click($('input[aria-label="Select tasks: a"]')!);
    await click($('input[aria-label="Select tasks: c"]')!);
    expect($(".tw-selection-bar span")!.textContent).toBe("2 / 3");
    await click(button("Delete selected"));
    await click(button("Delete selected"));
    expect(onDeleteMany).toHaveBeenCalledTimes(1);
    expect(onDeleteMany).toHaveBeenCalledWith([tasks[0], tasks[2]]);
    await act(async () => finish());
    expect($(".tw-selection-bar")).toBeNull();
  });

  it("selects the rows of All to-dos, with their check boxes", async () => {
    const inDays = (days: number) => {
      const date = new Date();
      date.setDate(date.getDate() + days);
      return `${dayKey(date)}T09:00`;
    };
    const tasks = [
      task("today", { deadline: inDays(0) }),
      task("soon", { startTime: undefined, deadline: inDays(3) }),
      task("later", { startTime: undefined, deadline: inDays(20) }),
    ];
    const { onDeleteMany } = await show({ tasks });
    await click(button("All to-dos"));
    await vi.waitFor(() => expect($(".tw-all-todos")).not.toBeNull());
    await click(button("Select tasks"));
    expect($$(".tw-all-todos input[type=checkbox]")).toHaveLength(3);
    expect($(".tw-selection-bar span")!.textContent).toBe("0 / 3");
    await click($('input[aria-label="Select tasks: soon"]')!);
    expect($(".tw-selection-bar span")!.textContent).toBe("1 / 3");
    await click(button("Select all"));
    await click(button("Delete selected"));
    expect(onDeleteMany).toHaveBeenCalledWith(expect.arrayContaining(tasks));
    expect((onDeleteMany as ReturnType<typeof vi.fn>).mock.calls[0][0]).toHaveLength(3);
  });

  it("shows the save error when the bulk delete fails", async () => {
    await show({
      tasks: [task("a")],
      onDeleteMany: vi.fn(async () => Promise.reject(new Error("nope"))),
    });
    await click(button("Select tasks"));
    await click(button("Select all"));
    await click(button("Delete selected"));
    expect($("[role=alert]")!.textContent).toBe(
      "The task could not be saved. Your changes are still here.",
    );
  });

  it("opens an existing task in the inspector of a wide window and a dialog when it narrows", async () => {
    await show({ tasks: [task("water")] });
    await click($(".tw-row-main")!);
    expect($(".tw-task-page.has-inspector .tw-inspector")).not.toBeNull();
    await act(async () => media.set(WIDE, false));
    expect($(".tw-inspector")).toBeNull();
    expect($(".tw-modal-backdrop .tw-editor")).not.toBeNull();
  });

  it("opens a new task as a dialog with Ctrl+N and then ignores Ctrl+N and open requests", async () => {
    await show({ tasks: [task("water")] });
    const first = await key("n");
    expect(first.defaultPrevented).toBe(true);
    expect($$("[role=dialog]")).toHaveLength(1);
    expect($("[role=dialog] h2")!.textContent).toBe("New Task");
    await key("n");
    await act(async () => {
      window.dispatchEvent(new CustomEvent("vellacor:open-task", { detail: { id: "water" } }));
    });
    expect($$(".tw-editor")).toHaveLength(1);
    expect($("[role=dialog] h2")!.textContent).toBe("New Task");
  });

  it.each([
    ["today", ["overdue"]],
    ["upcoming", []],
  ])("in the %s view shows dates only where no heading names the day", async (view, dated) => {
    const inDays = (days: number) => {
      const date = new Date();
      date.setDate(date.getDate() + days);
      return `${dayKey(date)}T09:00`;
    };
    await show({
      tasks: [
        task("overdue", { startTime: undefined, deadline: inDays(-2) }),
        task("now", { startTime: inDays(0) }),
        task("next", { startTime: inDays(2) }),
      ],
    });
    if (view === "upcoming") await click(button("Upcoming"));
    const withDates = $$(".tw-row-main")
      .filter((row) => row.querySelector(".tw-row-date"))
      .map((row) => row.querySelector(".tw-row-title")!.textContent);
    expect(withDates).toEqual(dated);
  });

  it("keeps the open form and what was typed when the open task's row is clicked again", async () => {
    await show({ tasks: [task("water"), task("tea")] });
    const row = (title: string) =>
      $$(".tw-row-main").find((main) => main.textContent?.includes(title))!;
    await click(row("water"));
    const title = () => $<HTMLTextAreaElement>(".tw-inspector textarea[name=title]")!;
    await act(async () => {
      Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value")!.set!.call(
        title(),
        "water the plants",
      );
      title().dispatchEvent(new Event("input", { bubbles: true }));
    });
    await click(row("water"));
    expect(title().value).toBe("water the plants");
  });

  it("opens a task by the window event and ignores an unknown id", async () => {
    await show({ tasks: [task("water")] });
    await act(async () => {
      window.dispatchEvent(new CustomEvent("vellacor:open-task", { detail: { id: "nothing" } }));
    });
    expect($(".tw-editor")).toBeNull();
    await act(async () => {
      window.dispatchEvent(new CustomEvent("vellacor:open-task", { detail: { id: "water" } }));
    });
    expect($<HTMLTextAreaElement>(".tw-inspector textarea[name=title]")!.value).toBe("water");
  });

  it("keeps the search but starts the next page on its first view", async () => {
    const goal = task("run a race", { structure: { goal: { target: "finish" } } });
    const given = props({ tasks: [task("run errands"), goal] });
    view = await render(<TaskListPage {...given} />);
    await click(button("All tasks"));
    await type($("input[type=search]") as HTMLInputElement, "run");
    await view.rerender(<TaskListPage {...given} page="goals" />);
    expect($<HTMLInputElement>("input[type=search]")!.value).toBe("run");
    expect(button("In progress").getAttribute("aria-pressed")).toBe("true");
    expect($$(".tw-goal-card-title").map((element) => element.textContent)).toEqual(["run a race"]);
  });

  it("shows the empty state for a search without matches and clears it", async () => {
    await show({ tasks: [task("water")] });
    await type($("input[type=search]") as HTMLInputElement, "zzz");
    expect($(".tw-empty h2")!.textContent).toBe("No matching tasks");
    await click($(".tw-empty button")!);
    expect(titles()).toEqual(["water"]);
  });
});

describe("TaskListPage before its chunks are fetched", () => {
  // A page from a fresh module graph, so the editor's and All to-dos' chunks are not there
  // yet when it first needs them.
  async function freshPage(members: Partial<TaskListPageProps>) {
    vi.resetModules();
    const { loadLocale: load } = await import("../../shell/localisation");
    await load("en");
    const { TaskListPage: Page } = await import("./TaskListPage");
    view = await render(<Page {...props(members)} />);
  }

  it("opens the editor on the first Ctrl+N", async () => {
    await freshPage({ tasks: [task("water")] });
    await key("n");
    await vi.waitFor(() => expect($("[role=dialog] h2")?.textContent).toBe("New Task"));
    expect($$(".tw-editor")).toHaveLength(1);
  });

  it("shows All to-dos, and no empty state, while its chunk arrives", async () => {
    await freshPage({ tasks: [task("water")] });
    await click(button("All to-dos"));
    expect($(".tw-empty")).toBeNull();
    await vi.waitFor(() => expect($(".tw-all-todos")).not.toBeNull());
    expect(titles()).toEqual(["water"]);
    expect($(".tw-page-subtitle")!.textContent).toMatch(/^1 to-do/);
  });
});
