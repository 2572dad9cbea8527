import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { goalOf } from "../goalProgress/series";
import { projectOccurrence } from "../occurrences/project";
import { occurrencesInRange } from "../occurrences/range";
import { occursOnDay } from "../occurrences/version";
import { createTask } from "../taskRecord";
import type { Task } from "../taskTypes";
import { createAccount } from "../workspace";
import type { Account } from "../workspaceTypes";
import { deleteTask } from "./deleteTask";
import { saveTask } from "./saveTask";
import { toggleTaskCompletion } from "./toggleCompletion";
import { upsertTask } from "./upsertTask";

/** A Monday of the weekly fixture, in every test zone. */
const NOW = new Date("2025-03-17T12:00:00.000Z");

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(NOW);
});
afterEach(() => vi.useRealTimers());

const snapshot = (members: Partial<Task> = {}) => ({
  title: "Swim short",
  note: "",
  category: "",
  priority: 50,
  estimatedMinutes: 25,
  taskType: "schedule" as const,
  ...members,
});

/**
 * Mondays from 3 March 2025 at 09:00 local time; the 10th is shortened by an exception, the
 * 24th is cancelled, and the 3rd is completed.
 */
function weeklySeries(members: Partial<Task> = {}): Task {
  return createTask({
    id: "swim",
    title: "Swim",
    createdAt: "2025-01-01T08:00:00.000Z",
    updatedAt: "2025-01-01T08:00:00.000Z",
    startTime: "2025-03-03T09:00:00",
    recurrenceRule: {
      version: 1,
      dtstart: "2025-03-03T09:00:00",
      rules: [{ frequency: "weekly", interval: 1 }],
    },
    completedDates: ["2025-03-03"],
    recurrenceState: {
      exceptions: {
        "2025-03-10": { task: snapshot({ startTime: "2025-03-10T09:00:00" }) },
        "2025-03-24": { cancelled: true },
      },
      revisions: [],
    },
    ...members,
  });
}

function accountWith(...tasks: Task[]): Account {
  return { ...createAccount(), tasks };
}

function only(account: Account): Task {
  return account.tasks[0];
}

/** Day and title of every occurrence shown in March 2025. */
function titles(account: Account): [string | undefined, string][] {
  return occurrencesInRange(only(account), "2025-03-01", "2025-03-31").map((entry) => [
    entry.date,
    entry.task.title,
  ]);
}

function codeOf(run: () => unknown): string {
  try {
    run();
    return "no error";
  } catch (error) {
    return (error as Error).message;
  }
}

describe("saveTask on a weekly series", () => {
  const edit = (scope: "single" | "following" | "all") => {
    const account = accountWith(weeklySeries());
    const occurrence = projectOccurrence(only(account), "2025-03-17");
    return saveTask(account, { ...occurrence, title: "  Swim far  " }, scope);
  };

  it.each<["single" | "following" | "all", [string, string][]]>([
    [
      "single",
      [
        ["2025-03-03", "Swim"],
        ["2025-03-10", "Swim short"],
        ["2025-03-17", "Swim far"],
        ["2025-03-31", "Swim"],
      ],
    ],
    [
      "following",
      [
        ["2025-03-03", "Swim"],
        ["2025-03-10", "Swim short"],
        ["2025-03-17", "Swim far"],
        ["2025-03-31", "Swim far"],
      ],
    ],
    [
      "all",
      [
        ["2025-03-03", "Swim far"],
        ["2025-03-10", "Swim far"],
        ["2025-03-17", "Swim far"],
        ["2025-03-31", "Swim far"],
      ],
    ],
  ])("scope %s changes exactly its occurrences", (scope, expected) => {
    const account = edit(scope);
    expect(titles(account)).toEqual(expected);
    expect(only(account).updatedAt).toBe(NOW.toISOString());
    expect(only(account).completedDates).toEqual(["2025-03-03"]);
  });

  it("keeps the series record for one day and starts a revision for the following ones", () => {
    const single = only(edit("single"));
    expect(single.title).toBe("Swim");
    expect(single.recurrenceState?.exceptions["2025-03-17"]).toEqual({
      task: expect.objectContaining({ title: "Swim far" }),
    });
    const following = only(edit("following"));
    expect(following.recurrenceState?.revisions).toEqual([
      { from: "2025-03-17", task: expect.objectContaining({ recurrenceStartDate: "2025-03-17" }) },
    ]);
    expect(Object.keys(following.recurrenceState!.exceptions)).toEqual([
      "2025-03-10",
      "2025-03-24",
    ]);
  });

  it("a changed whole series drops its revisions and all but the cancelled exceptions", () => {
    const following = edit("following");
    const occurrence = projectOccurrence(only(following), "2025-03-03");
    const all = only(saveTask(following, { ...occurrence, title: "Dive" }, "all"));
    expect(all.recurrenceState).toEqual({
      exceptions: { "2025-03-24": { cancelled: true } },
      revisions: [],
    });
    expect(all.startTime).toBe(new Date(2025, 2, 3, 9).toISOString());
  });

  it.each([
    ["the series record", () => weeklySeries()],
    ["an occurrence", () => projectOccurrence(weeklySeries(), "2025-03-17")],
  ])("an unchanged whole-series save from %s keeps every exception", (_, edited) => {
    const account = accountWith(weeklySeries());
    const saved = only(saveTask(account, edited(), "all"));
    expect(saved.recurrenceState).toEqual(weeklySeries().recurrenceState);
    expect(titles(accountWith(saved))).toEqual(titles(account));
  });

  it("moves a whole-series edit made on an occurrence back to the series' first day", () => {
    const account = accountWith(weeklySeries());
    const occurrence = projectOccurrence(only(account), "2025-03-17");
    const later = new Date(2025, 2, 17, 10, 30).toISOString();
    const saved = only(saveTask(account, { ...occurrence, startTime: later }, "all"));
    expect(saved.recurrenceRule?.dtstart).toBe("2025-03-03T10:30:00");
    expect(saved.startTime).toBe(new Date(2025, 2, 3, 10, 30).toISOString());
    const start = new Date(projectOccurrence(saved, "2025-03-31").startTime!);
    expect([start.getDate(), start.getHours(), start.getMinutes()]).toEqual([31, 10, 30]);
  });

  it("re-anchors a changed rule at the edited day for the following occurrences", () => {
    const account = accountWith(weeklySeries());
    const occurrence = projectOccurrence(only(account), "2025-03-17");
    const rule = {
      ...occurrence.recurrenceRule!,
      rules: [{ frequency: "weekly" as const, interval: 2 }],
    };
    const saved = only(saveTask(account, { ...occurrence, recurrenceRule: rule }, "following"));
    expect(saved.recurrenceState?.revisions[0].task.recurrenceRule?.dtstart).toBe(
      "2025-03-17T09:00:00",
    );
    expect(
      occurrencesInRange(saved, "2025-03-01", "2025-04-15").map((entry) => entry.date),
    ).toEqual(["2025-03-03", "2025-03-10", "2025-03-17", "2025-03-31", "2025-04-14"]);
  });

  it("turns the rule into an all-day one when the task becomes all day", () => {
    const account = accountWith(weeklySeries());
    const edited = { ...only(account), startTime: "2025-03-03", calendarAllDay: true };
    const rule = only(saveTask(account, edited, "all")).recurrenceRule;
    expect(rule).toMatchObject({ dtstart: "2025-03-03", allDay: true });
  });

  it("appends a new task and refuses a deleted id", () => {
    const account = accountWith(weeklySeries());
    const added = saveTask(account, createTask({ id: "new", title: " Read " }));
    expect(added.tasks.map((task) => [task.id, task.title])).toEqual([
      ["swim", "Swim"],
      ["new", "Read"],
    ]);
    const gone = deleteTask(added, { id: "new" });
    expect(codeOf(() => saveTask(gone, createTask({ id: "new", title: "Read" })))).toBe(
      "deleted-task-id",
    );
    expect(codeOf(() => upsertTask(gone, createTask({ id: "new", title: "Read" })))).toBe(
      "deleted-task-id",
    );
  });

  it.each<[string, string, () => unknown]>([
    [
      "a per-day save without a day",
      "occurrence-date-required",
      () => saveTask(accountWith(weeklySeries()), weeklySeries(), "single"),
    ],
    [
      "a per-day save with an impossible day",
      "occurrence-date-required",
      () => saveTask(accountWith(weeklySeries()), weeklySeries(), "following", "2025-02-30"),
    ],
    [
      "a per-day delete without a day",
      "occurrence-date-required",
      () => deleteTask(accountWith(weeklySeries()), { id: "swim" }, "single"),
    ],
    [
      "saving a shared task",
      "shared-task-readonly",
      () => saveTask(accountWith(weeklySeries({ assignmentId: "a1" })), weeklySeries()),
    ],
    [
      "upserting a shared task",
      "shared-task-readonly",
      () => upsertTask(accountWith(weeklySeries({ assignmentId: "a1" })), weeklySeries()),
    ],
    [
      "deleting a shared task",
      "shared-task-readonly",
      () => deleteTask(accountWith(weeklySeries({ assignmentId: "a1" })), { id: "swim" }),
    ],
    [
      "toggling a shared task",
      "shared-task-readonly",
      () => toggleTaskCompletion(accountWith(weeklySeries({ assignmentId: "a1" })), { id: "swim" }),
    ],
    ["a blank title", "invalid-task", () => saveTask(accountWith(), createTask({ title: "  " }))],
  ])("%s throws %s", (_, code, run) => {
    expect(codeOf(run)).toBe(code);
  });
});

describe("deleteTask on a weekly series", () => {
  it.each<["single" | "following", string[]]>([
    ["single", ["2025-03-03", "2025-03-10", "2025-03-31"]],
    ["following", ["2025-03-03", "2025-03-10"]],
  ])("scope %s removes exactly its occurrences", (scope, expected) => {
    const account = deleteTask(accountWith(weeklySeries()), { id: "swim::2025-03-17" }, scope);
    expect(titles(account).map(([day]) => day)).toEqual(expected);
    expect(occursOnDay(only(account), "2025-03-17")).toBe(false);
    expect(account.deleted).toEqual({});
  });

  it("scope following keeps earlier exceptions and stops the series with its snapshot", () => {
    const task = only(
      deleteTask(accountWith(weeklySeries()), { id: "swim" }, "following", "2025-03-17"),
    );
    expect(Object.keys(task.recurrenceState!.exceptions)).toEqual(["2025-03-10"]);
    expect(task.recurrenceState!.revisions).toEqual([
      { from: "2025-03-17", task: expect.objectContaining({ title: "Swim" }), stopped: true },
    ]);
  });

  it("scope all removes the task and writes a tombstone", () => {
    const account = deleteTask(accountWith(weeklySeries()), { id: "swim::2025-03-17" }, "all");
    expect(account.tasks).toEqual([]);
    expect(account.deleted).toEqual({ swim: NOW.toISOString() });
  });

  it("answers the very same account for an unknown id", () => {
    const account = accountWith(weeklySeries());
    expect(deleteTask(account, { id: "missing" })).toBe(account);
    expect(toggleTaskCompletion(account, { id: "missing::2025-03-17" })).toBe(account);
  });
});

describe("deleteTask keeps a series storable", () => {
  /** The weekly series with a long note, edited on three single days (each keeps the note). */
  function longSeries(noteLength: number): Account {
    let account = accountWith(weeklySeries({ note: "n".repeat(noteLength) }));
    for (const day of ["2025-03-03", "2025-03-17", "2025-03-31"]) {
      const occurrence = projectOccurrence(only(account), day);
      account = saveTask(account, { ...occurrence, title: `Swim ${day}` }, "single");
    }
    return account;
  }

  /** The long series padded (with a member the phone app keeps) to `margin` under the limit. */
  function seriesNearLimit(margin: number): Account {
    const account = longSeries(40_000);
    const bare = { ...only(account), phoneMemo: "" };
    const phoneMemo = "p".repeat(200_000 - margin - JSON.stringify(bare).length);
    return { ...account, tasks: [{ ...bare, phoneMemo }] };
  }

  it.each<[string, () => Account, "single" | "following", string]>([
    ["a 40,000-character note stopped", () => longSeries(40_000), "following", "task-too-large"],
    [
      "a series 10 characters under the limit cancelled",
      () => seriesNearLimit(10),
      "single",
      "task-too-large",
    ],
    [
      "a series 100 characters under the limit cancelled",
      () => seriesNearLimit(100),
      "single",
      "no error",
    ],
  ])("%s on one day", (_, build, scope, expected) => {
    const account = build();
    const before = structuredClone(account);
    let result: Account | undefined;
    expect(codeOf(() => (result = deleteTask(account, { id: "swim::2025-04-07" }, scope)))).toBe(
      expected,
    );
    expect(account).toEqual(before);
    if (result) expect(JSON.stringify(only(result)).length).toBeLessThanOrEqual(200_000);
  });
});

describe("toggleTaskCompletion", () => {
  it("completes today's occurrence at the current instant, and toggling twice restores it", () => {
    const account = accountWith(weeklySeries());
    const once = toggleTaskCompletion(account, { id: "swim::2025-03-17" });
    expect(only(once).completedDates).toEqual(["2025-03-03", "2025-03-17"]);
    expect(only(once).structure?.completionTimes).toEqual({ "2025-03-17": NOW.toISOString() });
    expect(projectOccurrence(only(once), "2025-03-17").isCompleted).toBe(true);
    const twice = toggleTaskCompletion(once, { id: "swim" }, "2025-03-17");
    expect(only(twice).completedDates).toEqual(["2025-03-03"]);
    expect(only(twice).structure).toBeUndefined();
  });

  it("toggles an earlier occurrence without inventing its completion time", () => {
    const account = accountWith(weeklySeries());
    const once = only(toggleTaskCompletion(account, { id: "swim::2025-03-10" }));
    expect(once.completedDates).toEqual(["2025-03-03", "2025-03-10"]);
    expect(once.structure).toBeUndefined();
    const twice = toggleTaskCompletion(accountWith(once), { id: "swim::2025-03-10" });
    expect(only(twice).completedDates).toEqual(["2025-03-03"]);
  });

  it("completes a one-off task on the day, and clears it again", () => {
    const account = accountWith(createTask({ id: "once", title: "Call" }));
    const done = only(toggleTaskCompletion(account, { id: "once" }, "2025-03-20"));
    expect([done.isCompleted, done.completedDates]).toEqual([true, ["2025-03-20"]]);
    const undone = only(toggleTaskCompletion(accountWith(done), { id: "once" }));
    expect([undone.isCompleted, undone.completedDates]).toEqual([false, []]);
  });

  it("defaults to today", () => {
    const toggled = only(toggleTaskCompletion(accountWith(weeklySeries()), { id: "swim" }));
    expect(toggled.completedDates).toContain("2025-03-17");
  });
});

describe("goal progress through the edit operations", () => {
  const goal = (currentValue: number, members: Record<string, unknown> = {}) => ({
    goal: { target: "Swim 20 km", targetValue: 20, startValue: 0, currentValue, ...members },
  });

  it("seeds the first receipt of a new goal task", () => {
    const saved = only(saveTask(accountWith(), createTask({ title: "Swim", structure: goal(2) })));
    expect(goalOf(saved)?.progressHistory).toEqual([
      expect.objectContaining({
        recordedAt: NOW.toISOString(),
        before: {},
        after: expect.objectContaining({ value: 2 }),
      }),
    ]);
    const bare = only(
      saveTask(accountWith(), createTask({ title: "Swim", structure: goal(2) }), "all", undefined, {
        initialProgress: false,
      }),
    );
    expect(goalOf(bare)?.progressHistory).toBeUndefined();
  });

  it("records a changed value of a one-off goal", () => {
    const task = createTask({ id: "g", title: "Swim", structure: goal(2) });
    const saved = only(saveTask(accountWith(task), { ...task, structure: goal(5) }));
    expect(
      goalOf(saved)?.progressHistory?.map((entry) => [entry.before.value, entry.after.value]),
    ).toEqual([[2, 5]]);
  });

  it("spreads a shared series progress edited on an occurrence over the whole series", () => {
    const series = weeklySeries({ structure: goal(2) });
    const account = accountWith(series);
    const occurrence = projectOccurrence(series, "2025-03-17");
    const saved = only(saveTask(account, { ...occurrence, structure: goal(6) }, "single"));
    expect(goalOf(saved)?.currentValue).toBe(6);
    expect(goalOf(saved)?.progressHistory).toHaveLength(1);
    expect(goalOf(saved.recurrenceState!.exceptions["2025-03-17"].task)?.currentValue).toBe(6);
    expect(goalOf(projectOccurrence(saved, "2025-03-31"))?.currentValue).toBe(6);
  });

  it("keeps per-occurrence progress in the edited day's exception", () => {
    const series = weeklySeries({ structure: goal(0, { recurrenceProgress: "each" }) });
    const occurrence = projectOccurrence(series, "2025-03-17");
    const saved = only(
      saveTask(
        accountWith(series),
        { ...occurrence, structure: goal(3, { recurrenceProgress: "each" }) },
        "single",
      ),
    );
    expect(goalOf(saved.recurrenceState!.exceptions["2025-03-17"].task)?.progressHistory).toEqual([
      expect.objectContaining({
        before: expect.objectContaining({ value: 0 }),
        after: expect.objectContaining({ value: 3 }),
      }),
    ]);
    expect(goalOf(saved)?.currentValue).toBe(0);
    expect(goalOf(projectOccurrence(saved, "2025-03-31"))?.progressHistory).toBeUndefined();
  });

  it("upsert appends a new task unchanged and records the change of an existing one", () => {
    const task = createTask({ id: "g", title: "Swim", structure: goal(2) });
    const added = upsertTask(accountWith(), task);
    expect(only(added)).toBe(task);
    const replaced = only(upsertTask(added, { ...task, title: "Swim more", structure: goal(4) }));
    expect(replaced.updatedAt).toBe(NOW.toISOString());
    expect(goalOf(replaced)?.progressHistory?.map((entry) => entry.after.value)).toEqual([4]);
  });
});
