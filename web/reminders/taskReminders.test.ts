import { describe, expect, it } from "vitest";
import { createTask } from "../tasks/taskRecord";
import type { Task } from "../tasks/taskTypes";
import type { FocusTimer } from "../tasks/workspaceTypes";
import { MAX_REMINDERS, REMINDER_TIME_LIMIT } from "./reminderList";
import { buildTaskReminders } from "./taskReminders";

const DAY_START = new Date(2025, 4, 6).getTime();
const at = (time: string, day = "2025-05-06") => new Date(`${day}T${time}`).getTime();

function task(id: string, members: Partial<Task> = {}): Task {
  return createTask({ id, title: id, createdAt: "2025-01-01T00:00:00.000Z", ...members });
}

/** Each reminder as its kind and local clock time, e.g. "start 09:50". */
function summary(reminders: { id: string; at: number }[]): string[] {
  return reminders.map(({ id, at: moment }) => {
    const kind = id.split(":").at(-2);
    const date = new Date(moment);
    const time = `${String(date.getHours()).padStart(2, "0")}:${String(date.getMinutes()).padStart(2, "0")}`;
    return `${kind} ${time}`;
  });
}

const SPAN: Partial<Task> = { startTime: "2025-05-06T10:00", endTime: "2025-05-06T11:00" };

describe("buildTaskReminders: target and lead time", () => {
  it.each<[string, Partial<Task>, string[]]>([
    ["a span without a lead time", SPAN, ["start 09:50", "end 11:00"]],
    ["a span with lead 0", { ...SPAN, notificationLeadMinutes: 0 }, ["start 10:00", "end 11:00"]],
    ["a span with lead 30", { ...SPAN, notificationLeadMinutes: 30 }, ["start 09:30", "end 11:00"]],
    [
      "no end reminder when switched off",
      { ...SPAN, notificationNotifyAtEnd: false },
      ["start 09:50"],
    ],
    [
      "scheduled fields stand in",
      { scheduledStart: SPAN.startTime, scheduledEnd: SPAN.endTime },
      ["start 09:50", "end 11:00"],
    ],
    ["edited at 09:55", { ...SPAN, updatedAt: "2025-05-06T09:55" }, ["start 10:00", "end 11:00"]],
    [
      "edited before the lead time began",
      { ...SPAN, updatedAt: "2025-05-06T09:45" },
      ["start 09:50", "end 11:00"],
    ],
    [
      "reminderAt wins over the start",
      { startTime: "2025-05-06T10:00", reminderAt: "2025-05-06T09:00" },
      ["start 09:00"],
    ],
    [
      "reminderAt with a span keeps the default lead",
      { ...SPAN, reminderAt: "2025-05-06T08:00" },
      ["start 07:50", "end 11:00"],
    ],
    [
      "a deadline equal to the end text is no target",
      { ...SPAN, deadline: "2025-05-06T11:00" },
      ["start 09:50", "end 11:00"],
    ],
    [
      "a deadline of its own is the target",
      { ...SPAN, deadline: "2025-05-06T12:00" },
      ["end 11:00", "start 11:50"],
    ],
    ["an end alone", { endTime: "2025-05-06T11:00" }, ["start 11:00"]],
    [
      "an end before the start is no span",
      { startTime: "2025-05-06T10:00", endTime: "2025-05-06T09:00" },
      ["start 10:00"],
    ],
    ["a date-only start", { startTime: "2025-05-06" }, []],
    ["a start that does not parse", { startTime: "2025-05-06T25:99" }, []],
    [
      "all-day with reminderAt",
      { ...SPAN, calendarAllDay: true, reminderAt: "2025-05-06T09:00" },
      ["start 09:00"],
    ],
    [
      "all-day with a deadline moment of its own",
      { calendarAllDay: true, startTime: "2025-05-06", deadline: "2025-05-06T18:00" },
      ["start 18:00"],
    ],
    [
      "all-day with a deadline shared by the start",
      { calendarAllDay: true, startTime: "2025-05-06T18:00", deadline: "2025-05-06T18:00" },
      [],
    ],
    ["all-day without a reminder or deadline", { ...SPAN, calendarAllDay: true }, []],
    ["a completed task", { ...SPAN, isCompleted: true }, []],
    ["an archived task", { ...SPAN, archivedAt: "2025-05-01T00:00:00.000Z" }, []],
    [
      "a parcel task",
      { ...SPAN, structure: { parcel: { codes: ["SF123"] } } as Task["structure"] },
      [],
    ],
  ])("%s", (_name, members, expected) => {
    expect(summary(buildTaskReminders([task("t", members)], DAY_START, null, "me"))).toEqual(
      expected,
    );
  });

  it("joins the task id, the kind and the time into the id and keeps title and note", () => {
    const [start, end] = buildTaskReminders(
      [task("t1", { ...SPAN, note: "Room 4" })],
      DAY_START,
      null,
      "me",
    );
    expect(start).toEqual({
      id: `t1:start:${at("09:50")}`,
      title: "t1",
      body: "Room 4",
      at: at("09:50"),
    });
    expect(end.id).toBe(`t1:end:${at("11:00")}`);
  });
});

describe("buildTaskReminders: look-back and bounds", () => {
  it.each<[string, string, number]>([
    ["23 hours before today's midnight", "2025-05-05T01:00", 1],
    ["25 hours before today's midnight", "2025-05-04T23:00", 0],
  ])("a reminder %s", (_name, reminderAt, count) => {
    expect(buildTaskReminders([task("t", { reminderAt })], DAY_START, null, "me")).toHaveLength(
      count,
    );
  });

  it("keeps an end reminder inside the look-back when the start has fallen out of it", () => {
    const members = { startTime: "2025-05-04T22:00", endTime: "2025-05-05T02:00" };
    expect(summary(buildTaskReminders([task("t", members)], DAY_START, null, "me"))).toEqual([
      "end 02:00",
    ]);
  });

  it("drops reminders with an unsafe id, a blank title or a time past the limit", () => {
    const reminderAt = "2025-05-06T09:00";
    const tasks = [
      task("ok", { reminderAt }),
      task("a/b", { reminderAt }),
      task("a\\b", { reminderAt }),
      task("a\u0007b", { reminderAt }),
      task("a\u0085b", { reminderAt }),
      task("blank", { reminderAt, title: "  \n " }),
      task("last", { reminderAt: "2099-12-31T23:59:59Z" }),
      task("late", { reminderAt: "2100-01-01T00:00:01Z" }),
    ];
    const reminders = buildTaskReminders(tasks, DAY_START, null, "me");
    expect(reminders.map((reminder) => reminder.id.split(":")[0])).toEqual(["ok", "last"]);
    expect(reminders[1].at).toBeLessThanOrEqual(REMINDER_TIME_LIMIT);
  });

  it("keeps the 2,000 earliest reminders, sorted by time", () => {
    const base = at("00:00", "2025-05-07");
    const minutes = Array.from({ length: 2_500 }, (_, index) => (index * 7919) % 2_500);
    const tasks = minutes.map((minute) =>
      task(`t${minute}`, { reminderAt: new Date(base + minute * 60_000).toISOString() }),
    );
    const reminders = buildTaskReminders(tasks, DAY_START, null, "me");
    expect(reminders).toHaveLength(MAX_REMINDERS);
    expect(reminders.map((reminder) => reminder.id.split(":")[0])).toEqual(
      Array.from({ length: MAX_REMINDERS }, (_, minute) => `t${minute}`),
    );
  });

  it("cuts the title to 240 and the note to 180 code points without splitting a pair", () => {
    const [reminder] = buildTaskReminders(
      [
        task("t", {
          reminderAt: "2025-05-06T09:00",
          title: "😀".repeat(300),
          note: "😀".repeat(300),
        }),
      ],
      DAY_START,
      null,
      "me",
    );
    expect(reminder.title).toBe("😀".repeat(240));
    expect(reminder.body).toBe("😀".repeat(180));
  });
});

describe("buildTaskReminders: recurring tasks", () => {
  const daily = (members: Partial<Task> = {}) =>
    task("series", {
      startTime: "2025-04-01T10:00",
      recurrenceFrequency: "daily",
      notificationLeadMinutes: 0,
      ...members,
    });

  it("reminds of each occurrence from yesterday to 21 days ahead", () => {
    const reminders = buildTaskReminders([daily()], DAY_START, null, "me");
    const days = Array.from({ length: 23 }, (_, index) =>
      new Date(2025, 4, 5 + index).toLocaleDateString("sv-SE"),
    );
    expect(reminders.map((reminder) => reminder.id)).toEqual(
      days.map((day) => `series::${day}:start:${at("10:00", day)}`),
    );
  });

  it("skips occurrences completed on their day", () => {
    const reminders = buildTaskReminders(
      [daily({ completedDates: ["2025-05-06"] })],
      DAY_START,
      null,
      "me",
    );
    expect(reminders).toHaveLength(22);
    expect(reminders.some((reminder) => reminder.id.startsWith("series::2025-05-06:"))).toBe(false);
  });
});

describe("buildTaskReminders: focus timer", () => {
  const endsAt = at("10:25");
  const timer: FocusTimer = {
    owner: "me",
    taskId: "t",
    durationMs: 1_500_000,
    remainingMs: 1_500_000,
    endsAt,
  };

  it.each<[string, FocusTimer, Task[], string, string[]]>([
    ["a running timer of the owner", timer, [task("t")], "me", [`focus:t:${endsAt}`]],
    ["a paused timer", { ...timer, endsAt: null }, [task("t")], "me", []],
    ["another owner's timer", timer, [task("t")], "you", []],
    ["a timer whose task is gone", timer, [task("other")], "me", []],
    [
      "a timer that ended two days ago",
      { ...timer, endsAt: at("10:00", "2025-05-04") },
      [task("t")],
      "me",
      [],
    ],
  ])("%s", (_name, focus, tasks, owner, ids) => {
    const reminders = buildTaskReminders(tasks, DAY_START, focus, owner);
    expect(reminders.map((reminder) => reminder.id)).toEqual(ids);
    if (ids.length > 0)
      expect(reminders[0]).toMatchObject({ title: "t", body: "Vellacor", at: endsAt });
  });
});
