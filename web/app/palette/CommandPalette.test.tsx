// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { createTask } from "../../tasks/taskRecord";
import type { Task } from "../../tasks/taskTypes";
import { loadLocale } from "../../shell/localisation";
import { fakeMatchMedia, render, type Rendered } from "../../shell/testing/render";
import { CommandPalette } from "./CommandPalette";
import { paletteCommands, type PaletteActions } from "./paletteCommands";
import type { PaletteCommand } from "./paletteSearch";

let view: Rendered;

beforeAll(() => Promise.all([loadLocale("en"), loadLocale("zh-TW")]), 60_000);
beforeEach(() => vi.stubGlobal("matchMedia", fakeMatchMedia().matchMedia));
afterEach(async () => {
  await view?.unmount();
  document.body.innerHTML = "";
  vi.unstubAllGlobals();
});

const commandsOf = (labels: string[], run: (label: string) => unknown = vi.fn()) =>
  labels.map((label, i) => ({ id: `c${i}`, label, run: () => run(label) }));

async function open(commands: PaletteCommand[], onClose = vi.fn()) {
  view = await render(<CommandPalette commands={commands} locale="en" onClose={onClose} />);
  return onClose;
}

const input = () => document.querySelector<HTMLInputElement>('[role="combobox"]')!;
const options = () => [...document.querySelectorAll<HTMLElement>('[role="option"]')];
const selectedLabel = () =>
  document.querySelector('[role="option"][aria-selected="true"] strong')?.textContent;

async function key(name: string) {
  await act(async () => {
    input().dispatchEvent(new KeyboardEvent("keydown", { key: name, bubbles: true }));
  });
}

async function type(text: string) {
  await act(async () => {
    const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
    setter.call(input(), text);
    input().dispatchEvent(new Event("input", { bubbles: true }));
  });
}

describe("CommandPalette", () => {
  it("opens as a modal titled Quick commands with the focus in its search field", async () => {
    const before = document.createElement("button");
    document.body.append(before);
    before.focus();
    await open(commandsOf(["One", "Two"]));
    const dialog = document.querySelector("dialog")!;
    expect(dialog.open).toBe(true);
    expect(document.getElementById(dialog.getAttribute("aria-labelledby")!)?.textContent).toBe(
      "Quick commands",
    );
    expect(document.activeElement).toBe(input());
    expect(input().getAttribute("aria-label")).toBe("Search commands or tasks");
    expect(input().getAttribute("aria-controls")).toBe(
      document.querySelector('[role="listbox"]')!.id,
    );
    expect(input().getAttribute("aria-activedescendant")).toBe(options()[0].id);

    await view.unmount();
    expect(document.activeElement).toBe(before);
  });

  it("moves the selection with the arrows, wrapping at both ends", async () => {
    await open(commandsOf(["One", "Two", "Three"]));
    expect(selectedLabel()).toBe("One");
    await key("ArrowUp");
    expect(selectedLabel()).toBe("Three");
    await key("ArrowDown");
    expect(selectedLabel()).toBe("One");
    await key("ArrowDown");
    expect(selectedLabel()).toBe("Two");
    expect(input().getAttribute("aria-activedescendant")).toBe(options()[1].id);
  });

  it("selects the first result again after typing", async () => {
    await open(commandsOf(["Tea one", "Tea two", "Coffee"]));
    await key("ArrowDown");
    await key("ArrowDown");
    expect(selectedLabel()).toBe("Coffee");
    await type("tea");
    expect(selectedLabel()).toBe("Tea one");
  });

  it("closes and then runs the selected command with Enter", async () => {
    const order: string[] = [];
    const onClose = vi.fn(() => order.push("close"));
    await open(
      commandsOf(["One", "Two"], (label: string) => order.push(`run ${label}`)),
      onClose,
    );
    await key("ArrowDown");
    await key("Enter");
    expect(order).toEqual(["close", "run Two"]);
  });

  it("does nothing on Enter without results and says so", async () => {
    const run = vi.fn();
    const onClose = await open(commandsOf(["One"], run));
    await type("zzz");
    expect(options()).toHaveLength(0);
    expect(document.querySelector(".desktop-command-empty")?.textContent).toBe(
      "No matching results",
    );
    await key("Enter");
    expect(run).not.toHaveBeenCalled();
    expect(onClose).not.toHaveBeenCalled();
  });

  it("runs a clicked result and selects the one under the pointer", async () => {
    const run = vi.fn();
    await open(commandsOf(["One", "Two"], run));
    await act(async () => options()[1].dispatchEvent(new Event("pointermove", { bubbles: true })));
    expect(selectedLabel()).toBe("Two");
    await act(async () => options()[0].click());
    expect(run).toHaveBeenCalledWith("One");
  });

  it("closes on Escape and with its close button", async () => {
    const onClose = await open(commandsOf(["One"]));
    const cancel = new Event("cancel", { cancelable: true });
    await act(async () => document.querySelector("dialog")!.dispatchEvent(cancel));
    expect(cancel.defaultPrevented).toBe(true);
    await act(async () => document.querySelector<HTMLElement>('[aria-label="Close"]')!.click());
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  it("shows at most 60 results", async () => {
    await open(commandsOf(Array.from({ length: 70 }, (_, i) => `Task ${i}`)));
    await type("task");
    expect(options()).toHaveLength(60);
  });
});

describe("paletteCommands", () => {
  const task = (title: string, change: Partial<Task> = {}): Task => ({
    ...createTask({ title }),
    id: title,
    ...change,
  });
  const actions = (): PaletteActions & { log: string[] } => {
    const log: string[] = [];
    return {
      log,
      showPage: (page) => log.push(`show ${page}`),
      requestOpen: (id, page) => log.push(`open ${id ?? "new"} on ${page}`),
    };
  };
  const pages = ["today", "calendar", "goals", "assistant", "friends", "history"] as const;
  const more = ["moods", "settings", "parcels", "expenses", "tools"] as const;

  it("lists a new task, the pages, and the tasks that are not archived, in order", () => {
    const tasks = [
      task("Plain", { note: "remember the milk" }),
      task("Old", { archivedAt: "2026-01-01T00:00:00.000Z" }),
      task("Done", { category: "工作", isCompleted: true }),
    ];
    const list = paletteCommands("en", [...pages, ...more], tasks, actions());
    expect(list.map((entry) => entry.id)).toEqual([
      "new",
      ...[...pages, ...more].map((page) => `page:${page}`),
      "task:Plain",
      "task:Done",
    ]);
    expect(list[0]).toMatchObject({ label: "New task", keywords: "new add task 新增 任務" });
    expect(list.slice(1, 12).map((entry) => entry.shortcut)).toEqual([
      ...Array.from({ length: 9 }, (_, i) => `Ctrl+${i + 1}`),
      undefined,
      undefined,
    ]);
    expect(list.at(-2)).toMatchObject({ label: "Plain", keywords: "remember the milk" });
    expect(list.at(-2)?.detail).toBeUndefined();
    expect(list.at(-1)?.detail).toBe("Work · Completed");
  });

  it("names a completed task's category and state in Chinese", () => {
    const [, , , , , , , done] = paletteCommands(
      "zh-TW",
      pages,
      [task("Done", { category: "工作", isCompleted: true })],
      actions(),
    );
    expect(done.detail).toBe("工作 · 已完成");
  });

  it("opens a task where it belongs", () => {
    const act = actions();
    const list = paletteCommands(
      "en",
      [],
      [
        task("Plain"),
        task("Goal", { structure: { goal: { target: "x" } } as unknown as Task["structure"] }),
        task("Parcel", { structure: { parcel: { code: "1" } } as unknown as Task["structure"] }),
      ],
      act,
    );
    for (const entry of list) entry.run();
    expect(act.log).toEqual([
      "open new on today",
      "open Plain on today",
      "open Goal on goals",
      "show parcels",
    ]);
  });

  it("lists companion mode where the frame offers it", () => {
    const enterCompanion = vi.fn();
    const list = paletteCommands("en", ["today"], [], { ...actions(), enterCompanion });
    expect(list.map((entry) => entry.id)).toEqual(["new", "page:today", "companion"]);
    expect(list[2].label).toBe("Dorvo companion");
    list[2].run();
    expect(enterCompanion).toHaveBeenCalled();
  });
});
