// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { loadLocale } from "../../shell/localisation";
import { fakeMatchMedia, render, type Rendered } from "../../shell/testing/render";
import { buildTaskCopy } from "../copy/buildTaskCopy";
import { createTask } from "../taskRecord";
import type { Task } from "../taskTypes";
import { AllTodosList, allTodosSummary } from "./AllTodosList";
import { groupPendingTasks } from "./pendingGroups";

let view: Rendered | undefined;
const handlers = { onOpen: vi.fn(), onToggle: vi.fn(), onFocus: vi.fn() };
const NOW = new Date("2026-03-10T10:30:00");

beforeAll(async () => {
  await Promise.all([loadLocale("en"), loadLocale("en-US")]);
  vi.stubGlobal("matchMedia", fakeMatchMedia().matchMedia);
});

afterEach(async () => {
  await view?.unmount();
  view = undefined;
  vi.clearAllMocks();
});

const task = (id: string, fields: Partial<Task>) =>
  createTask({ id, title: id, taskType: "schedule", ...fields });

const tasks = [
  task("Bill", { taskCategory: "one_time", deadline: "2026-03-09T12:00:00" }),
  task("Call", { taskCategory: "one_time", deadline: "2026-03-11T08:00:00" }),
  task("Stand-up", { startTime: "2026-03-10T10:00:00", endTime: "2026-03-10T11:00:00" }),
  task("Someday", {}),
];

async function list(limit?: number) {
  const { groups } = groupPendingTasks(tasks, NOW, { locale: "en" });
  view = await render(
    <AllTodosList
      groups={groups}
      limit={limit}
      copy={buildTaskCopy("en")}
      locale="en-US"
      timeFormat="24h"
      {...handlers}
    />,
  );
  return view.container;
}

describe("AllTodosList", () => {
  it("shows each group's heading and count and each row's countdown chip", async () => {
    const container = await list();
    const headings = [...container.querySelectorAll("h3")].map((h) => h.textContent);
    expect(headings).toEqual(["Past dates1", "Today1", "Next 7 days1", "No date1"]);
    const chips = [...container.querySelectorAll(".tw-todo-countdown")].map((chip) => [
      chip.className,
      chip.textContent,
    ]);
    expect(chips).toEqual([
      ["tw-todo-countdown tw-todo-countdown--overdue", "1 day overdue"],
      ["tw-todo-countdown tw-todo-countdown--ongoing", "In progress"],
      ["tw-todo-countdown tw-todo-countdown--upcoming", "Due tomorrow"],
      ["tw-todo-countdown tw-todo-countdown--undated", "No date"],
    ]);
    // The overdue row is marked, and its deadline time shows.
    const overdueRow = container.querySelector(".tw-row[data-overdue]")!;
    expect(overdueRow.textContent).toContain("Bill");
    expect(overdueRow.querySelector(".tw-row-time")?.textContent).toBe("12:00");
  });

  it("opens a row's task", async () => {
    const container = await list();
    const details = container.querySelector<HTMLElement>('[aria-label="Task details: Call"]')!;
    await act(async () => details.click());
    expect(handlers.onOpen).toHaveBeenCalledWith(tasks[1], undefined);
  });

  it("stops at the limit while headings keep their full counts", async () => {
    const container = await list(2);
    expect(container.querySelectorAll(".tw-row")).toHaveLength(2);
    expect(container.querySelectorAll("h3")).toHaveLength(2);
  });

  it("writes the subtitle", () => {
    expect(allTodosSummary("en", 12, 3)).toBe("12 to-dos · 3 in the next 7 days");
  });
});
