import { describe, expect, it } from "vitest";
import { loadLocale } from "../../shell/localisation";
import { buildTaskCopy } from "../copy/buildTaskCopy";
import { createTask } from "../taskRecord";
import type { Task } from "../taskTypes";
import { entryKey, listEntries, type TaskEntry } from "./taskEntries";
import {
  cutGroups,
  dateGroupLabel,
  groupTaskEntries,
  limitGroups,
  manualOrderGroups,
} from "./taskGroups";
import {
  filterCategories,
  listTasks,
  pageTasks,
  type ListQuery,
  type TaskPage,
  type TaskView,
} from "./taskListFilter";
import { mergedOrder, movedSequence } from "./todayOrderMove";
import { dayAgenda, upcomingCount } from "./todaySide";

const TODAY = "2025-05-06";
await loadLocale("en");
const copy = buildTaskCopy("en");

function task(id: string, members: Partial<Task> = {}): Task {
  return createTask({ id, title: id, createdAt: "2025-01-01T00:00:00.000Z", ...members });
}

function daily(id: string, completedDates: string[] = [], members: Partial<Task> = {}): Task {
  return task(id, {
    startTime: "2025-04-01",
    recurrenceFrequency: "daily",
    completedDates,
    ...members,
  });
}

function query(members: Partial<ListQuery> = {}): ListQuery {
  return {
    page: "today",
    view: "today",
    search: "",
    category: "",
    categoryParents: {},
    memos: false,
    today: TODAY,
    from: "",
    until: "",
    locale: "en",
    ...members,
  };
}

function entriesFor(tasks: Task[], members: Partial<ListQuery> = {}): TaskEntry[] {
  const q = query(members);
  return listEntries(listTasks(pageTasks(tasks), q), q);
}

const ids = (entries: TaskEntry[]) => entries.map((entry) => entry.task.id);

describe("which tasks a page lists", () => {
  // One task of each kind, all matching the search "x".
  const kinds = [
    task("plain", { title: "x plain", startTime: `${TODAY}T09:00` }),
    task("goal", { title: "x goal", structure: { goal: { target: "x run" } } }),
    task("memo", { title: "x memo", structure: { memo: { enabled: true } } as Task["structure"] }),
    task("archived", {
      title: "x archived",
      startTime: `${TODAY}T10:00`,
      archivedAt: "2025-05-01T00:00:00.000Z",
    }),
    task("parcel", {
      title: "x parcel",
      startTime: `${TODAY}T11:00`,
      structure: { parcel: { codes: ["A1"] } } as Task["structure"],
    }),
    task("habit", { title: "x habit", checkIns: ["2025-05-05"] }),
  ];

  it.each<[TaskPage, TaskView, string, string[]]>([
    ["today", "today", "", ["plain"]],
    ["today", "today", "x", ["plain", "goal", "memo"]],
    ["today", "all", "", ["plain"]],
    ["calendar", "all", "", ["plain"]],
    ["calendar", "all", "x", ["plain", "goal", "memo"]],
    ["goals", "ongoing", "", ["goal"]],
    ["goals", "ongoing", "x", ["goal"]],
    ["history", "all", "", ["plain", "goal", "memo", "archived"]],
    ["history", "archived", "", ["archived"]],
    ["history", "completed", "", []],
  ])("%s, view %s, search %j", (page, view, search, expected) => {
    expect(ids(entriesFor(kinds, { page, view, search })).sort()).toEqual([...expected].sort());
  });

  it("lists memos only, and no archived memo, with the memos filter", () => {
    const memo = { structure: { memo: { enabled: true } } as Task["structure"] };
    const tasks = [
      task("plain", { startTime: `${TODAY}T09:00` }),
      task("memo", memo),
      task("old memo", { ...memo, archivedAt: "2025-05-01T00:00:00.000Z" }),
    ];
    expect(ids(entriesFor(tasks, { memos: true }))).toEqual(["memo"]);
  });

  it.each<[string, Partial<ListQuery>, string[]]>([
    ["a word of the note", { search: "  BREAD " }, ["note"]],
    ["the shown label of a built-in category", { search: "health" }, ["health"]],
    ["a location", { search: "harbour" }, ["place"]],
    ["a child category under its parent", { category: "Home" }, ["child", "home"]],
    ["a blank category as uncategorised", { category: "未分類" }, ["note", "place"]],
  ])("searches and filters by %s", (_, members, expected) => {
    const tasks = [
      task("note", { note: "buy bread", category: "" }),
      task("health", { category: "健康" }),
      task("place", { location: "Harbour Street", category: " " }),
      task("child", { category: "Garden" }),
      task("home", { category: "Home" }),
    ];
    const listed = entriesFor(tasks, {
      view: "all",
      categoryParents: { Garden: "Home" },
      ...members,
    });
    expect(ids(listed).sort()).toEqual(expected);
  });

  it("sorts goals by the days left to their target, then by priority", () => {
    const goal = (id: string, targetDate: string | undefined, priority: number) =>
      task(id, { priority, structure: { goal: { target: id, targetDate } } });
    const tasks = [
      goal("none", undefined, 90),
      goal("late low", "2025-06-01", 10),
      goal("soon", "2025-05-10", 0),
      goal("late high", "2025-06-01", 80),
    ];
    expect(ids(entriesFor(tasks, { page: "goals", view: "ongoing" }))).toEqual([
      "soon",
      "late high",
      "late low",
      "none",
    ]);
  });

  it("offers the account's and the used categories once, in the locale's order", () => {
    const tasks = [task("a", { category: "Work" }), task("b", { category: "" })];
    expect(filterCategories(["Zoo", "Work", "apple"], tasks, "en")).toEqual([
      "apple",
      "Work",
      "Zoo",
    ]);
  });
});

describe("today's groups", () => {
  const groupsOf = (tasks: Task[], members: Partial<ListQuery> = {}) => {
    const q = query(members);
    return groupTaskEntries(entriesFor(tasks, members), q, copy);
  };

  it("puts a one-off task due yesterday in Overdue, without a heading when it is alone", () => {
    const late = task("late", { deadline: "2025-05-05" });
    expect(groupsOf([late])).toEqual([
      { key: "overdue", tone: "overdue", entries: [{ task: late }] },
    ]);
    const groups = groupsOf([late, task("now", { startTime: `${TODAY}T09:00` })]);
    expect(groups.map((group) => [group.key, group.label, ids(group.entries)])).toEqual([
      ["overdue", "Overdue", ["late"]],
      ["today", "Today", ["now"]],
    ]);
  });

  it("puts a daily task completed today in Completed with today's occurrence", () => {
    const walk = daily("walk", [TODAY]);
    const open = task("open", { startTime: `${TODAY}T08:00` });
    const groups = groupsOf([walk, open]);
    expect(groups.map((group) => group.key)).toEqual(["today", "done"]);
    expect(groups[1].label).toBe("Completed");
    expect(groups[1].entries).toMatchObject([{ date: TODAY, displayDate: TODAY }]);
  });

  it("lists a search in today's view as one group of all matches", () => {
    const tasks = [
      task("a late", { deadline: "2025-05-01" }),
      task("a goal", { structure: { goal: { target: "a" } } }),
      task("a later", { startTime: "2025-06-01" }),
    ];
    const groups = groupsOf(tasks, { search: "a" });
    expect(groups).toHaveLength(1);
    expect(groups[0].label).toBeUndefined();
    expect(ids(groups[0].entries).sort()).toEqual(["a goal", "a late", "a later"]);
  });

  it("groups upcoming entries by day, the undated last", () => {
    const tasks = [
      task("later", { startTime: "2025-05-20T09:00" }),
      task("tomorrow", { startTime: "2025-05-07T09:00" }),
      daily("daily", [], { startTime: "2025-05-06T07:00" }),
    ];
    const groups = groupsOf(tasks, { view: "upcoming" });
    expect(groups.map((group) => [group.key, group.label, ids(group.entries)])).toEqual([
      ["2025-05-07", "Tomorrow", ["daily", "tomorrow"]],
      ["2025-05-20", "Tuesday, May 20".replace("Tuesday", "Tue"), ["later"]],
    ]);
  });

  it.each<[string | undefined, string]>([
    [undefined, "No date"],
    [TODAY, "Today"],
    ["2025-05-07", "Tomorrow"],
    ["2025-05-05", "Yesterday"],
    ["2026-01-02", "Fri, January 2, 2026"],
  ])("labels the day %s as %j", (day, label) => {
    expect(dateGroupLabel(day, TODAY, copy, "en")).toBe(label);
  });
});

describe("the manual order of today", () => {
  it("keeps a hidden key's slot when the last open entry moves up", () => {
    const tasks = ["a", "b", "c"].map((id) => task(id, { startTime: `${TODAY}T09:00` }));
    const stored = ["a", "hidden", "b", "c"];
    const [open] = manualOrderGroups(entriesFor(tasks), stored, TODAY, copy);
    const keys = open.entries.map(entryKey);
    expect(keys).toEqual(["a", "b", "c"]);
    const moved = movedSequence(keys, 2, -1)!;
    expect(mergedOrder(stored, moved)).toEqual(["a", "hidden", "c", "b"]);
  });

  it("does not move past the ends", () => {
    expect(movedSequence(["a", "b"], 0, -1)).toBeNull();
    expect(movedSequence(["a", "b"], 1, 1)).toBeNull();
  });

  it("moves the second entry first when nothing is stored, and appends new keys", () => {
    expect(mergedOrder(null, movedSequence(["a", "b", "c"], 1, -1)!)).toEqual(["b", "a", "c"]);
    expect(mergedOrder(["x", "a", "x"], ["b", "a"])).toEqual(["x", "b", "a"]);
  });

  it("shows stored keys first, unknown ones after in list order, and done ones apart", () => {
    const tasks = [
      task("first", { startTime: `${TODAY}T07:00` }),
      task("second", { startTime: `${TODAY}T08:00` }),
      task("third", { startTime: `${TODAY}T09:00` }),
      daily("walk", [TODAY]),
    ];
    const groups = manualOrderGroups(entriesFor(tasks), ["third", "first"], TODAY, copy);
    expect(groups.map((group) => [group.key, group.entries.map(entryKey)])).toEqual([
      ["today", ["third", "first", "second"]],
      ["done", [`walk::${TODAY}`]],
    ]);
  });
});

describe("history", () => {
  const series = daily("run", ["2025-04-10", "2025-05-05"], { startTime: "2024-01-01" });

  it("lists a series' occurrences of the last 90 days by default, newest day first", () => {
    const entries = entriesFor([series], { page: "history", view: "all" });
    expect(entries).toHaveLength(91);
    expect(entries[0].date).toBe("2025-02-05");
    expect(entries.at(-1)!.date).toBe(TODAY);
    const groups = groupTaskEntries(entries, query({ page: "history" }), copy);
    expect(groups[0].key).toBe(TODAY);
    expect(groups.at(-1)!.key).toBe("2025-02-05");
  });

  it("lists each completed occurrence in a range separately", () => {
    const entries = entriesFor([series], {
      page: "history",
      view: "completed",
      from: "2025-04-01",
      until: "2025-05-31",
    });
    expect(entries.map((entry) => entry.date)).toEqual(["2025-04-10", "2025-05-05"]);
  });

  it.each<[string, Partial<ListQuery>, string[]]>([
    [
      "a dated task with a day in the range",
      { from: "2025-03-01", until: "2025-03-31" },
      ["march"],
    ],
    [
      "an undated task by the day it was made",
      { from: "2025-01-01", until: "2025-01-01" },
      ["idea"],
    ],
    ["a series with occurrences after an open start", { from: "2025-02-20" }, ["march", "run"]],
  ])("keeps %s", (_, range, expected) => {
    const tasks = [
      task("march", { startTime: "2025-03-15T09:00" }),
      task("idea", { createdAt: "2025-01-01T12:00:00.000Z" }),
      daily("run", [], { startTime: "2025-02-01", recurrenceEndDate: "2025-02-28" }),
    ];
    const listed = entriesFor(tasks, { page: "history", view: "all", ...range });
    expect([...new Set(ids(listed))].sort()).toEqual(expected);
  });
});

describe("paging", () => {
  it("shows 60 of 130 entries and says how many are left, with group totals", () => {
    const entries = Array.from({ length: 130 }, (_, index) => ({ task: task(`t${index}`) }));
    const groups = [
      { key: "a", entries: entries.slice(0, 50) },
      { key: "b", entries: entries.slice(50) },
    ];
    expect(limitGroups(groups, 60)).toMatchObject({
      hidden: 70,
      groups: [
        { key: "a", total: 50, entries: { length: 50 } },
        { key: "b", total: 80, entries: { length: 10 } },
      ],
    });
    expect(limitGroups(groups, 120).hidden).toBe(10);
    expect(limitGroups(groups, 180).hidden).toBe(0);
    // The first screen's cut of the shown rows keeps each group's total for its heading.
    expect(cutGroups(limitGroups(groups, 60).groups, 20)).toMatchObject([
      { key: "a", total: 50, entries: { length: 20 } },
    ]);
    expect(cutGroups(limitGroups(groups, 60).groups, 55)).toMatchObject([
      { key: "a", total: 50, entries: { length: 50 } },
      { key: "b", total: 80, entries: { length: 5 } },
    ]);
  });
});

describe("the side column", () => {
  it("lists today's open timed occurrences by start time, at most eight", () => {
    const timed = Array.from({ length: 10 }, (_, hour) =>
      task(`h${hour + 10}`, { scheduledStart: `${TODAY}T${hour + 10}:00` }),
    );
    const tasks = [
      ...timed,
      daily("early", [], { startTime: `2025-04-01T06:30` }),
      task("done", {
        scheduledStart: `${TODAY}T07:00`,
        isCompleted: true,
        completedDates: [TODAY],
      }),
      task("no start", { deadline: TODAY }),
    ];
    const agenda = dayAgenda(tasks, TODAY);
    expect(agenda.map(entryKey)).toEqual([
      `early::${TODAY}`,
      ...timed.slice(0, 7).map((entry) => entry.id),
    ]);
  });

  it("counts open occurrences from tomorrow within the range", () => {
    const tasks = [
      daily("walk", ["2025-05-07"]),
      task("soon", { startTime: "2025-05-09" }),
      task("far", { startTime: "2025-06-30" }),
      task("goal", { startTime: "2025-05-08", structure: { goal: { target: "g" } } }),
    ];
    expect(upcomingCount(tasks, TODAY, 7)).toBe(6 + 1);
  });
});
