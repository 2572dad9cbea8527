// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { loadLocale } from "../../shell/localisation";
import { fakeMatchMedia, render, type Rendered } from "../../shell/testing/render";
import { buildTaskCopy } from "../copy/buildTaskCopy";
import { dayKey } from "../dates";
import { shiftDay } from "../occurrences/dayShift";
import { createTask } from "../taskRecord";
import type { Task } from "../taskTypes";
import { TaskRow, type TaskRowProps } from "./TaskRow";

let view: Rendered | undefined;
const handlers = { onOpen: vi.fn(), onToggle: vi.fn(), onFocus: vi.fn(), onSelect: vi.fn() };

beforeAll(async () => {
  await loadLocale("en");
  vi.stubGlobal("matchMedia", fakeMatchMedia().matchMedia);
});

afterEach(async () => {
  await view?.unmount();
  view = undefined;
  vi.clearAllMocks();
});

async function row(task: Task, props: Partial<TaskRowProps> = {}) {
  view = await render(
    <TaskRow
      task={task}
      copy={buildTaskCopy("en")}
      locale="en-US"
      timeFormat="24h"
      {...handlers}
      {...props}
    />,
  );
  return view.container;
}

const today = dayKey();
const task = (fields: Partial<Task>) => createTask({ id: "t", title: "Read", ...fields });
const named = (container: HTMLElement, name: string) =>
  container.querySelector<HTMLElement>(`[aria-label="${name}"]`);

describe("task row", () => {
  it.each([
    [75, true],
    [74, false],
  ])("with priority %s shows the priority flag: %s", async (priority, shown) => {
    const container = await row(task({ priority }));
    expect(named(container, "Priority") !== null).toBe(shown);
  });

  it("completes an open task on the entry's date and offers focus and details", async () => {
    const container = await row(task({ scheduledStart: `${today}T09:00` }));
    const complete = named(container, "Complete: Read")!;
    expect(complete.getAttribute("role")).toBe("checkbox");
    expect(complete.getAttribute("aria-checked")).toBe("false");
    await act(async () => complete.click());
    expect(handlers.onToggle).toHaveBeenCalledWith(expect.objectContaining({ id: "t" }), undefined);
    await act(async () => named(container, "Task details: Read")!.click());
    expect(handlers.onOpen).toHaveBeenCalledTimes(1);
    expect(named(container, "Start focus: Read")).not.toBeNull();
  });

  it("offers to reopen a completed task and drops its focus and details buttons", async () => {
    const container = await row(task({ isCompleted: true, completedDates: [today] }));
    expect(named(container, "Mark incomplete: Read")?.getAttribute("aria-checked")).toBe("true");
    expect(named(container, "Start focus: Read")).toBeNull();
    expect(named(container, "Task details: Read")).toBeNull();
  });

  it("disables the complete button of a series row without a date and of a shared task", async () => {
    const series = task({ recurrenceFrequency: "daily", recurrenceStartDate: today });
    let container = await row(series);
    expect(named(container, "Complete: Read")).toHaveProperty("disabled", true);
    expect(named(container, "Recurring task")).not.toBeNull();
    await view!.unmount();
    container = await row(task({ assignmentId: "a1" }));
    expect(named(container, "Complete: Read")).toHaveProperty("disabled", true);
    expect(container.textContent).toContain("Shared task");
  });

  it("focuses the occurrence of a series on its date", async () => {
    const series = task({ recurrenceFrequency: "daily", recurrenceStartDate: today });
    const container = await row(series, { date: today });
    expect(named(container, "Complete: Read")).toHaveProperty("disabled", false);
    await act(async () => named(container, "Start focus: Read")!.click());
    expect(handlers.onFocus.mock.calls[0][0].id).toBe(`t::${today}`);
  });

  it("in All to-dos leaves the overdue word to the countdown chip, once", async () => {
    const yesterday = shiftDay(today, -1);
    const container = await row(task({ deadline: `${yesterday}T17:00` }), {
      timing: {
        kind: "deadline",
        date: new Date(`${yesterday}T17:00`),
        dateOnly: false,
        state: "overdue",
        dayDifference: -1,
        minutesRemaining: null,
      },
      countdown: "Overdue",
    });
    expect(container.querySelector(".tw-row-overdue")).toBeNull();
    expect(container.querySelector(".tw-row-meta")?.textContent?.match(/Overdue/g)).toHaveLength(1);
  });

  it("marks a task due yesterday as overdue and shows its day", async () => {
    const yesterday = shiftDay(today, -1);
    const container = await row(task({ deadline: `${yesterday}T17:00` }));
    expect(container.querySelector(".tw-row-overdue")?.textContent).toBe("Overdue");
    expect(container.querySelector(".tw-row-date")?.getAttribute("data-overdue")).toBe("true");
    expect(container.querySelector(".tw-row-time")?.textContent).toBe("Due 17:00");
  });

  it("shows the deadline's day before its time when it is not the row's day", async () => {
    const container = await row(task({ deadline: "2030-03-12T17:00" }), {
      displayDate: "2030-03-10",
      showDate: false,
    });
    expect(container.querySelector(".tw-row-date")).toBeNull();
    expect(container.querySelector(".tw-row-time")?.textContent).toBe("Mar 12 Due 17:00");
  });

  it("shows an all-day task without a time", async () => {
    const container = await row(
      task({ scheduledStart: "2030-03-10", deadline: "2030-03-10T17:00", calendarAllDay: true }),
    );
    expect(container.textContent).toContain("All day");
    expect(container.querySelector(".tw-row-time")).toBeNull();
  });

  it("shows a check box instead of the complete button while selecting", async () => {
    const container = await row(task({}), { selecting: true, selected: true });
    const box = named(container, "Select tasks: Read") as HTMLInputElement;
    expect(box.checked).toBe(true);
    expect(named(container, "Complete: Read")).toBeNull();
    await act(async () => box.click());
    expect(handlers.onSelect).toHaveBeenCalledTimes(1);
  });

  it("shows a shared task's box unavailable while selecting, never its complete button", async () => {
    const container = await row(task({ assignmentId: "assignment-1" }), {
      selecting: true,
      selected: true,
    });
    const box = named(container, "Select tasks: Read") as HTMLInputElement;
    expect(box.disabled).toBe(true);
    expect(box.checked).toBe(false);
    expect(container.querySelector(".tw-row-complete")).toBeNull();
  });

  it("counts the done checklist items", async () => {
    const item = (id: string, isCompleted: boolean) => ({
      id,
      title: id,
      isCompleted,
      source: "input" as const,
    });
    const container = await row(
      task({ structure: { items: [item("a", true), item("b", false)] } }),
    );
    expect(container.querySelector(".tw-row-checklist")?.textContent).toBe("1/2");
  });
});
