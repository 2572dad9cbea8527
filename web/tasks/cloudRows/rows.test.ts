import { afterEach, describe, expect, it } from "vitest";
import { createTask } from "../taskRecord";
import type { Task } from "../taskTypes";
import { fromRowInstant, toRowInstant } from "./rowInstants";
import { sanitizeRowRecurrenceState } from "./rowSnapshot";
import { rowToTask } from "./rowToTask";
import { taskToRow } from "./taskToRow";

const USER = "0e7a2a8e-3b1c-4d2e-9f00-1234567890ab";
const processZone = process.env.TZ;

/** Runs in another process time zone (the zone the test project set is restored after each test). */
function inZone<T>(zone: string, run: () => T): T {
  process.env.TZ = zone;
  return run();
}

afterEach(() => {
  process.env.TZ = processZone;
});

function task(members: Partial<Task> = {}): Task {
  return createTask({
    id: "t1",
    title: "Plant trees",
    createdAt: "2025-04-01T00:00:00.000Z",
    updatedAt: "2025-04-02T00:00:00.000Z",
    ...members,
  });
}

const snapshot = {
  title: "Water",
  note: "",
  category: "",
  priority: 50,
  estimatedMinutes: 5,
  taskType: "schedule",
};

describe("task rows across time zones", () => {
  it.each([
    ["Asia/Shanghai", "America/New_York"],
    ["America/New_York", "Asia/Shanghai"],
  ])("an all-day task written in %s and read in %s keeps its days", (writer, reader) => {
    const allDay = task({
      startTime: "2025-05-01",
      endTime: "2025-05-03",
      scheduledStart: "2025-05-01",
      calendarAllDay: true,
      recurrenceStartDate: "2025-05-01",
    });
    const row = inZone(writer, () => taskToRow(allDay, USER));
    const read = inZone(reader, () => rowToTask(row));
    expect([read.startTime, read.endTime, read.scheduledStart]).toEqual([
      "2025-05-01",
      "2025-05-03",
      "2025-05-01",
    ]);
    expect(read.recurrenceStartDate).toBe("2025-05-01");
    expect(read.calendarAllDay).toBe(true);
    expect(read.structure).toBeUndefined();
  });

  it("reads a timed start back as the same instant in the reader's wall time", () => {
    const row = inZone("Asia/Shanghai", () =>
      taskToRow(task({ startTime: "2025-05-01T09:00" }), USER),
    );
    expect(row.start_time).toBe("2025-05-01T01:00:00.000Z");
    const read = inZone("America/New_York", () => rowToTask(row));
    expect(read.startTime).toBe("2025-04-30T21:00:00.000");
  });
});

describe("taskToRow", () => {
  it("writes every column with its defaults", () => {
    const bare: Partial<Task> = task({ title: "" });
    delete bare.category;
    const row = taskToRow(bare as Task, USER, "2025-05-05T00:00:00.000Z");
    expect(row).toMatchObject({
      id: "t1",
      user_id: USER,
      title: "",
      category: "其他",
      priority: 50,
      estimated_minutes: 25,
      is_completed: false,
      task_type: "schedule",
      task_category: "schedule",
      template: null,
      completed_dates: [],
      habit_metric: null,
      deadline: null,
      recurrence_state: null,
      structure: null,
      attachments: null,
      calendar_all_day: false,
      deleted_at: null,
      archived_at: null,
      created_at: "2025-04-01T00:00:00.000Z",
      updated_at: "2025-05-05T00:00:00.000Z",
    });
    expect(row).not.toHaveProperty("goal_step_sync_version");
    expect(taskToRow(task(), USER).updated_at).toBe("2025-04-02T00:00:00.000Z");
  });

  it("carries the normalised rule in the recurrence state", () => {
    const rule = {
      version: 1,
      dtstart: "2025-05-01",
      allDay: true,
      rules: [{ frequency: "daily", interval: 1 }],
    };
    const withRule = taskToRow(task({ recurrenceRule: rule as Task["recurrenceRule"] }), USER);
    expect(withRule.recurrence_state).toEqual({ exceptions: {}, revisions: [], rule });
    const withState = taskToRow(
      task({
        recurrenceFrequency: "daily",
        recurrenceState: {
          exceptions: { "2025-05-02": { cancelled: true }, "2025-5-3": { cancelled: true } },
          revisions: [{ from: "2025-05-09", task: {}, stopped: true }],
        },
      }),
      USER,
    );
    expect(withState.recurrence_state).toEqual({
      exceptions: { "2025-05-02": { cancelled: true } },
      revisions: [{ from: "2025-05-09", task: {}, stopped: true }],
    });
  });

  it("marks a fixed deadline and the completion registers", () => {
    const register = {
      version: 1,
      reset: { revision: 0, operationId: "initial", isCompleted: false },
      actors: [],
    };
    const row = taskToRow(
      task({
        deadline: "2025-05-01T18:00:00+08:00",
        structure: {
          fixedDeadlineAt: "2025-05-01T10:00:00Z",
          goal: { target: "Trees" },
          items: [
            {
              id: "a",
              title: "A",
              isCompleted: false,
              source: "input",
              completionState: register as never,
            },
          ],
        },
      }),
      USER,
    );
    expect(row.structure).toMatchObject({ fixedDeadlineAt: "2025-05-01T10:00:00.000Z" });
    expect(row.goal_step_sync_version).toBe(1);
    const moved = taskToRow(
      task({
        deadline: "2025-05-02T18:00:00+08:00",
        structure: { fixedDeadlineAt: "2025-05-01T10:00:00Z" },
      }),
      USER,
    );
    expect(moved.structure).toEqual({});
  });
});

describe("rowToTask", () => {
  const base = {
    id: "t1",
    title: "Plant",
    note: "",
    category: "",
    priority: 50,
    estimated_minutes: 30,
    task_type: "once",
    is_completed: false,
    updated_at: "2025-04-02T00:00:00+00:00",
  };
  const localMidnight = () => new Date(2025, 4, 1).toISOString();

  it("reads a timed deadline at local midnight as a date, unless it is fixed", () => {
    expect(rowToTask({ ...base, deadline: localMidnight() }).deadline).toBe("2025-05-01");
    const fixed = rowToTask({
      ...base,
      deadline: localMidnight(),
      structure: { fixedDeadlineAt: localMidnight() },
    });
    expect(fixed.deadline).toBe("2025-05-01T00:00:00.000");
    expect(fixed.structure?.fixedDeadlineAt).toBe("2025-05-01T00:00:00.000");
  });

  it("takes the end as the deadline of a task that is not scheduled", () => {
    const end = new Date(2025, 4, 1, 17).toISOString();
    expect(rowToTask({ ...base, end_time: end }).deadline).toBe("2025-05-01T17:00:00.000");
    expect(
      rowToTask({ ...base, task_category: "one_time", end_time: end }).deadline,
    ).toBeUndefined();
  });

  it("keeps only known words and values of the right kind", () => {
    const read = rowToTask({
      ...base,
      task_category: "chores",
      template: "shopping",
      recurrence_frequency: "hourly",
      monthly_day: "3",
      progress: 40,
      shopping_items: ["milk"],
      recurring_days: null,
      completed_dates: "2025-05-01",
      location: null,
      wechat_cloud_reminder: true,
      reminder_at: "2025-05-01T01:00:00Z",
      recurrence_state: {
        rule: { version: 1, dtstart: "bad", rules: [] },
        exceptions: { "2025-05-02": { task: { ...snapshot, priority: "high" } } },
      },
    });
    expect(read).not.toHaveProperty("taskCategory");
    expect(read).not.toHaveProperty("recurrenceFrequency");
    expect(read).not.toHaveProperty("monthlyDay");
    expect(read).not.toHaveProperty("location");
    expect(read).not.toHaveProperty("recurrenceRule");
    expect(read).toMatchObject({
      template: "shopping",
      progress: 40,
      shoppingItems: ["milk"],
      completedDates: [],
      weChatCloudReminderAt: "2025-05-01T01:00:00Z",
      recurrenceState: { exceptions: {}, revisions: [] },
    });
    expect(read.structure?.items?.map((item) => item.title)).toEqual(["milk"]);
  });

  it("ignores a date-only marker that does not match its column", () => {
    const row = {
      ...base,
      calendar_all_day: true,
      start_time: "2025-05-01T04:00:00.000Z",
      end_time: "2025-05-02T04:00:00.000Z",
      structure: {
        __vellacorDateOnly: {
          version: 1,
          fields: { start_time: { day: "2025-04-01", timestamp: "2025-04-30T16:00:00.000Z" } },
        },
      },
    };
    const read = rowToTask(row);
    expect(read.startTime).toBe(fromRowInstant(row.start_time));
  });
});

describe("row instants and states", () => {
  it.each<[string | undefined, string | null]>([
    [undefined, null],
    ["", null],
    ["2025-05-01T10:00:00+02:00", "2025-05-01T08:00:00.000Z"],
    ["someday", "someday"],
  ])("toRowInstant(%s) is %s", (value, expected) => {
    expect(toRowInstant(value)).toBe(expected);
  });

  it("writes a date alone as its local midnight", () => {
    expect(toRowInstant("2025-05-01")).toBe(new Date(2025, 4, 1).toISOString());
  });

  it.each<[unknown, boolean, string | undefined]>([
    [null, false, undefined],
    ["2025-05-01", false, "2025-05-01"],
    ["someday", false, "someday"],
    [new Date(2025, 4, 1).toISOString(), true, "2025-05-01"],
    [new Date(2025, 4, 1).toISOString(), false, "2025-05-01T00:00:00.000"],
    [new Date(2025, 4, 1, 0, 0, 1).toISOString(), true, "2025-05-01T00:00:01.000"],
  ])("fromRowInstant(%s, %s) is %s", (value, midnight, expected) => {
    expect(fromRowInstant(value, midnight)).toBe(expected);
  });

  it("keeps the checked parts of a recurrence state, sorted", () => {
    const state = sanitizeRowRecurrenceState({
      rule: {},
      exceptions: {
        "2025-05-02": { cancelled: true, skipped: true },
        "2025-05-03": { cancelled: false, skipped: true, task: snapshot },
        "2025-02-30": { cancelled: true },
        "2025-05-04": { task: { ...snapshot, taskType: "chore" } },
      },
      revisions: [
        {
          from: "2025-06-01",
          task: { ...snapshot, recurringDays: [1, 9, "2"], calendarAllDay: "yes" },
        },
        { from: "2025-05-20", task: {}, stopped: true },
        { from: "2025-05-25", task: {} },
      ],
    });
    expect(state).toEqual({
      exceptions: {
        "2025-05-02": { cancelled: true, skipped: true },
        "2025-05-03": { task: snapshot },
      },
      revisions: [
        { from: "2025-05-20", task: {}, stopped: true },
        { from: "2025-06-01", task: { ...snapshot, recurringDays: [1] } },
      ],
    });
  });
});
