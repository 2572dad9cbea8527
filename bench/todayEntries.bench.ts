// Times the today list of a workspace of 2,000 tasks (500 recurring, mixed rules and zones):
// `todayEntries`, and the today page's list of entries, each first in the process and then
// repeated on the same tasks. Prints figures; asserts nothing about time.
import { expect, test } from "vitest";
import { largeTaskList } from "./largeWorkspace.mjs";
import { dayKey } from "../web/tasks/dates";
import { listEntries } from "../web/tasks/pages/taskEntries";
import { listTasks, pageTasks, type ListQuery } from "../web/tasks/pages/taskListFilter";
import type { Task } from "../web/tasks/taskTypes";
import { todayEntries } from "../web/tasks/todayQueries";

const RUNS = 7;

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function time(run: () => void): number {
  const started = performance.now();
  run();
  return performance.now() - started;
}

const ms = (value: number) => `${value.toFixed(1)} ms`;

test("the today list of 2,000 tasks", () => {
  const tasks = largeTaskList() as Task[];
  const today = dayKey();
  let shown = 0;
  const first = time(() => {
    const { pending, done } = todayEntries(tasks, today);
    shown = pending.length + done.length;
  });
  const repeated = median(
    Array.from({ length: RUNS }, () => time(() => todayEntries(tasks, today))),
  );

  const query: ListQuery = {
    page: "today",
    view: "today",
    search: "",
    category: "",
    categoryParents: {},
    memos: false,
    today,
    from: "",
    until: "",
    locale: "en",
  };
  const pageList = () => listEntries(listTasks(pageTasks(tasks), query), query);
  const pageFirst = time(pageList);
  const pageRepeated = median(Array.from({ length: RUNS }, () => time(pageList)));
  console.log(
    [
      `todayEntries (2,000 tasks, 500 recurring, ${shown} entries): first call ${ms(first)} (aim <= 50 ms), repeated median ${ms(repeated)}`,
      `today page list of entries: first ${ms(pageFirst)}, repeated median ${ms(pageRepeated)}`,
    ].join("\n"),
  );
  expect(shown).toBeGreaterThan(0);
});
