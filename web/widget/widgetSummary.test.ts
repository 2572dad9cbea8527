import { describe, expect, it } from "vitest";
import { createTask } from "../tasks/taskRecord";
import type { Task } from "../tasks/taskTypes";
import type { FocusTimer } from "../tasks/workspaceTypes";
import { buildWidgetSummary, type WidgetLabels } from "./widgetSummary";

const TODAY = "2025-05-06";
const LABELS: WidgetLabels = {
  open: "Open Vellacor",
  add: "New task",
  hide: "Hide widget",
  complete: "Complete",
  empty: "Nothing planned",
  allDone: "All done today",
  overdue: "Overdue",
  focus: "Focus timer",
};

function task(id: string, members: Partial<Task> = {}): Task {
  return createTask({ id, title: id, createdAt: "2025-01-01T00:00:00.000Z", ...members });
}

function summary(tasks: Task[], members: { locale?: string; timer?: FocusTimer | null } = {}) {
  return buildWidgetSummary({
    tasks,
    today: TODAY,
    orderIds: null,
    locale: members.locale ?? "en",
    theme: "dark",
    timer: members.timer ?? null,
    labels: LABELS,
  });
}

describe("buildWidgetSummary", () => {
  it("shows the first 7 of 10 pending entries and counts the rest and the done ones", () => {
    const tasks = [
      ...Array.from({ length: 10 }, (_, index) => task(`t${index}`, { startTime: TODAY })),
      task("done", { startTime: TODAY, isCompleted: true, completedDates: [TODAY] }),
    ];
    const result = summary(tasks);
    expect(result.items).toHaveLength(7);
    expect(result.more).toBe(3);
    expect(result.done).toBe(1);
  });

  it("describes one-off tasks, occurrences and overdue tasks", () => {
    const tasks = [
      task("meeting", { startTime: `${TODAY}T09:30`, assignmentId: "a1" }),
      task("series", { startTime: "2025-05-01T07:00", recurrenceFrequency: "daily" }),
      task("late", { deadline: "2025-05-04" }),
    ];
    const items = Object.fromEntries(summary(tasks).items.map((item) => [item.taskId, item]));
    expect(items.meeting).toEqual({
      key: "meeting:",
      taskId: "meeting",
      title: "meeting",
      time: expect.stringMatching(/^9:30\sAM$/),
      overdue: false,
      canToggle: false,
    });
    expect(items.series).toMatchObject({
      key: `series::${TODAY}:${TODAY}`,
      date: TODAY,
      time: expect.stringMatching(/^7:00\sAM$/),
      overdue: false,
      canToggle: true,
    });
    expect(items.late).toMatchObject({ key: "late:", time: "", overdue: true, canToggle: true });
    expect("date" in items.late).toBe(false);
  });

  it("with nothing open counts only the done entries", () => {
    const done = (id: string) =>
      task(id, { startTime: TODAY, isCompleted: true, completedDates: [TODAY] });
    expect(summary([done("a"), done("b"), done("c")])).toMatchObject({
      items: [],
      more: 0,
      done: 3,
    });
  });

  it.each<[string, Partial<Task>, boolean]>([
    ["a task of its own", {}, true],
    ["a task shared with the user", { assignmentId: "a1", sharedTaskRole: "delegated" }, false],
    ["a task the user shared", { sharedTaskRole: "assigned" }, false],
    ["a received copy without its link yet", { sharedTaskRole: "delegated" }, false],
  ])("offers the check for %s: %s", (_name, members, canToggle) => {
    const [item] = summary([task("t", { startTime: TODAY, ...members })]).items;
    expect(item.canToggle).toBe(canToggle);
  });

  it("keeps the member order of the summary", () => {
    expect(Object.keys(summary([])).join()).toBe(
      "locale,dir,theme,date,items,more,done,focus,labels",
    );
  });

  it.each<[string, string, RegExp | undefined]>([
    ["en", "ltr", /^Tue, May 6$/],
    ["ar-EG", "rtl", undefined],
    ["he", "rtl", undefined],
    ["ur-PK", "rtl", undefined],
    ["zh-TW", "ltr", /^5月6日\s?週二$/],
  ])("locale %s reads %s", (locale, dir, date) => {
    const result = summary([], { locale });
    expect(result.dir).toBe(dir);
    if (date) expect(result.date).toMatch(date);
  });

  it.each<[string, FocusTimer | null, Task[], unknown]>([
    ["no timer", null, [task("t")], null],
    [
      "a paused timer",
      { owner: "me", taskId: "t", durationMs: 60_000, remainingMs: 30_000, endsAt: null },
      [task("t", { title: "Write" })],
      { title: "Write", endsAt: null, remainingMs: 30_000 },
    ],
    [
      "a timer whose task is gone",
      { owner: "me", taskId: "gone", durationMs: 60_000, remainingMs: 60_000, endsAt: 5 },
      [],
      { title: "", endsAt: 5, remainingMs: 60_000 },
    ],
  ])("focus with %s", (_name, timer, tasks, focus) => {
    expect(summary(tasks, { timer }).focus).toEqual(focus);
  });
});
