// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { loadLocale } from "../../shell/localisation";
import { fakeMatchMedia, render, type Rendered } from "../../shell/testing/render";
import { buildTaskCopy } from "../copy/buildTaskCopy";
import type { Goal, ProgressEntry } from "../structure/structureTypes";
import { createTask } from "../taskRecord";
import type { Task } from "../taskTypes";
import { GoalCard, type GoalCardProps } from "./GoalCard";
import { goalLookup } from "./goalTexts";
import { progressChangeLines } from "./progressRecords";

let view: Rendered | undefined;
const TODAY = "2026-03-10";

beforeAll(async () => {
  await Promise.all([loadLocale("en"), loadLocale("en-US")]);
  vi.stubGlobal("matchMedia", fakeMatchMedia().matchMedia);
});

afterEach(async () => {
  await view?.unmount();
  view = undefined;
});

const record = (id: string, recordedAt: string, before: object, after: object): ProgressEntry => ({
  id,
  recordedAt,
  before,
  after,
});

function goalTask(goal: Partial<Goal>, fields: Partial<Task> = {}): Task {
  return createTask({
    id: "g",
    title: "Lose weight",
    createdAt: "2026-01-01T00:00:00.000Z",
    structure: { goal: { target: "Reach 70 kg", ...goal } },
    ...fields,
  });
}

async function card(task: Task, props: Partial<GoalCardProps> = {}) {
  const handlers = {
    onOpen: vi.fn(),
    onSave: vi.fn<GoalCardProps["onSave"]>(async () => {}),
    onToggle: vi.fn(),
  };
  view = await render(
    <GoalCard
      task={task}
      copy={buildTaskCopy("en")}
      locale="en-US"
      today={TODAY}
      {...handlers}
      {...props}
    />,
  );
  return { container: view.container, ...handlers };
}

const button = (container: HTMLElement, name: string) =>
  [...container.querySelectorAll("button")].find(
    (element) => element.getAttribute("aria-label") === name || element.textContent === name,
  )!;

async function click(element: Element) {
  await act(async () => (element as HTMLElement).click());
}

const weightGoal = goalTask({
  targetValue: 70,
  currentValue: 75,
  unit: "kg",
  targetDate: TODAY,
  progressHistory: [
    record(
      "r1",
      "2026-02-01T09:00:00.000Z",
      { value: 80, targetValue: 70, unit: "kg" },
      { value: 78, targetValue: 70, unit: "kg" },
    ),
    record(
      "r2",
      "2026-03-01T09:00:00.000Z",
      { value: 78, targetValue: 70, unit: "kg" },
      { value: 75, targetValue: 70, unit: "kg" },
    ),
  ],
});

describe("GoalCard", () => {
  it("shows a falling goal's progress, countdown and last record", async () => {
    const { container } = await card(weightGoal);
    expect(container.querySelector(".tw-goal-card-caption")?.textContent).toBe("75 / 70 kg50%");
    expect(container.querySelector("progress")?.getAttribute("value")).toBe("50");
    expect(container.querySelector(".tw-goal-card-countdown")?.textContent).toBe("Due today");
    expect(container.querySelector(".tw-goal-card-last")?.textContent).toBe(
      "Last logged Mar 1 · 75 kg",
    );
    expect(container.querySelector(".tw-goal-card-outcome")?.textContent).toBe("Reach 70 kg");
  });

  it.each<[string, Task, string]>([
    ["two days overdue", goalTask({ targetDate: "2026-03-08", progress: 10 }), "2 days overdue"],
    ["days left", goalTask({ targetDate: "2026-03-15", progress: 10 }), "5 days left"],
    ["no target date", goalTask({ progress: 10 }), "No target date"],
  ])("counts down: %s", async (_, task, text) => {
    const { container } = await card(task);
    expect(container.querySelector(".tw-goal-card-countdown")?.textContent).toBe(text);
  });

  it("shows a checklist goal's share and steps, and no bar without any measure", async () => {
    const items = ["Plan", "Book", "Go"].map((title, index) => ({
      id: title,
      title,
      isCompleted: index === 0,
      source: "input" as const,
    }));
    const withList = goalTask({}, { structure: { goal: { target: "Trip" }, items } });
    let { container } = await card(withList);
    expect(container.querySelector(".tw-goal-card-caption")?.textContent).toBe("Progress (%)33%");
    expect(container.querySelector(".tw-goal-card-steps")?.textContent).toBe("1/3 steps completed");
    await view!.unmount();
    ({ container } = await card(goalTask({})));
    expect(container.querySelector("progress")).toBeNull();
    expect(container.textContent).toContain("No progress logged yet");
  });

  it("completes the next step of a recurring goal's occurrence only", async () => {
    const series = goalTask(
      {},
      {
        startTime: "2026-03-02T08:00:00",
        recurrenceRule: {
          version: 1,
          dtstart: "2026-03-02T08:00:00",
          rules: [{ frequency: "weekly", interval: 1 }],
        },
        structure: {
          goal: { target: "Weekly review" },
          items: [
            { id: "a", title: "Inbox", isCompleted: true, source: "input" },
            { id: "b", title: "Calendar", isCompleted: false, source: "input" },
          ],
        },
      },
    );
    const { container, onSave } = await card(series, { date: "2026-03-09" });
    await click(button(container, "Next stepCalendar"));
    const [saved, scope, date] = onSave.mock.calls[0];
    expect([saved.id, scope, date]).toEqual(["g", "single", "2026-03-09"]);
    expect(saved.structure?.items?.map((item) => item.isCompleted)).toEqual([true, true]);
  });

  it("offers completing a goal at 100 % and shows a failed save", async () => {
    const onSave = vi.fn(async () => {
      throw new Error("disk full");
    });
    const reached = goalTask(
      { progress: 100 },
      {
        structure: {
          goal: { target: "Read", progress: 100 },
          items: [{ id: "a", title: "Last book", isCompleted: false, source: "input" }],
        },
      },
    );
    const { container, onToggle } = await card(reached, { onSave });
    await click(button(container, "Complete goal"));
    expect(onToggle).toHaveBeenCalledWith(reached, undefined);
    await click(button(container, "Next stepLast book"));
    expect(container.querySelector('[role="alert"]')?.textContent).toBe(
      buildTaskCopy("en").saveError,
    );
  });

  it("edits a record's value and keeps its time", async () => {
    const { container, onSave } = await card(weightGoal);
    const records = [...container.querySelectorAll<HTMLButtonElement>(".tw-goal-history-record")];
    expect(records).toHaveLength(2);
    expect(records[0].textContent).toContain("From 78 / 70 kg to 75 / 70 kg");
    await click(records[0]);
    const input = container.querySelector<HTMLInputElement>('form input[type="number"]')!;
    await act(async () => {
      const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
      setter.call(input, "74.5");
      input.dispatchEvent(new Event("input", { bubbles: true }));
    });
    await click(button(container, "Save"));
    expect(onSave.mock.calls[0][3]).toEqual({
      goalProgressEdit: {
        kind: "update",
        entryId: "r2",
        recordedAt: "2026-03-01T09:00:00.000Z",
        currentValue: 74.5,
      },
    });
    expect(container.querySelector("form")).toBeNull();
  });

  it("deletes a record and restores it with Undo; opening another record drops the undo", async () => {
    const { container, onSave } = await card(weightGoal);
    await click(container.querySelectorAll(".tw-goal-history-record")[1]);
    await click(button(container, "Delete this record"));
    expect(onSave.mock.calls[0][3]).toEqual({
      goalProgressEdit: { kind: "delete", entryId: "r1" },
    });
    expect(container.querySelector(".tw-goal-history-undo")?.textContent).toContain(
      "Record deleted",
    );
    await click(button(container, "Undo"));
    expect(onSave.mock.calls[1][3]).toEqual({
      goalProgressEdit: { kind: "restore", entry: weightGoal.structure!.goal!.progressHistory![0] },
    });
    expect(container.querySelector(".tw-goal-history-undo")).toBeNull();

    await click(container.querySelectorAll(".tw-goal-history-record")[1]);
    await click(button(container, "Delete this record"));
    await click(container.querySelectorAll(".tw-goal-history-record")[0]);
    expect(container.querySelector(".tw-goal-history-undo")).toBeNull();
  });

  it("keeps the form open when an edit fails", async () => {
    const onSave = vi.fn(async () => {
      throw new Error("offline");
    });
    const { container } = await card(weightGoal, { onSave });
    await click(container.querySelectorAll(".tw-goal-history-record")[0]);
    await click(button(container, "Delete this record"));
    expect(container.querySelector("form")).not.toBeNull();
    expect(container.querySelector(".tw-goal-history-undo")).toBeNull();
  });

  it("lists a shared goal's records without editing them", async () => {
    const { container } = await card({ ...weightGoal, assignmentId: "shared-1" });
    expect(container.querySelector("button.tw-goal-history-record")).toBeNull();
    expect(container.querySelectorAll("div.tw-goal-history-record")).toHaveLength(2);
  });
});

describe("progressChangeLines", () => {
  const lookup = goalLookup("en");
  it.each<[string, object, object, string[]]>([
    ["a percent change", { percent: 20 }, { percent: 35.5 }, ["From 20% to 35.5%"]],
    ["a first value", {}, { value: 3, targetValue: 10 }, ["From Not recorded to 3 / 10"]],
    [
      "steps and percent",
      { percent: 33, completedItems: 1, totalItems: 3 },
      { percent: 67, completedItems: 2, totalItems: 3 },
      ["From 33% to 67%", "From 1/3 complete to 2/3 complete"],
    ],
    [
      "nothing changed, measured",
      { value: 5, unit: "km" },
      { value: 5, unit: "km" },
      ["From 5 km to 5 km"],
    ],
    ["nothing changed at all", {}, {}, ["From Not recorded to Not recorded"]],
  ])("%s", (_, before, after, lines) => {
    expect(
      progressChangeLines(record("r", "2026-03-01T09:00:00Z", before, after), "en-US", lookup),
    ).toEqual(lines);
  });
});
