import { describe, expect, it } from "vitest";
import { repairTask } from "./repairTask";

const now = new Date("2025-06-01T12:00:00.000Z");

function stored(members: Record<string, unknown> = {}) {
  return {
    id: "t1",
    title: "Stretch",
    note: "",
    category: "",
    priority: 50,
    estimatedMinutes: 25,
    taskType: "schedule",
    taskCategory: "schedule",
    isCompleted: false,
    completedDates: [],
    createdAt: "2025-01-01T08:00:00.000Z",
    updatedAt: "2025-01-02T08:00:00.000Z",
    ...members,
  };
}

const receipt = {
  id: "r1",
  recordedAt: "2025-01-02T08:00:00.000Z",
  before: {},
  after: { percent: 40 },
};

describe("repairTask", () => {
  it.each<[string, Record<string, unknown>, Record<string, unknown>]>([
    ["clamps a priority of 140", { priority: 140 }, { priority: 100 }],
    ["clamps negative minutes", { estimatedMinutes: -5 }, { estimatedMinutes: 0 }],
    [
      "cuts time stamps to milliseconds",
      {
        startTime: "2025-01-01T10:00:00.123456Z",
        completedDates: ["2025-01-01T10:00:00.1234+08:00"],
      },
      { startTime: "2025-01-01T10:00:00.123Z", completedDates: ["2025-01-01T10:00:00.123+08:00"] },
    ],
    [
      "reads an unknown type of a reminder as a reminder",
      { taskType: "alarm", taskCategory: "reminder" },
      { taskType: "reminder" },
    ],
    ["reads a missing type as a schedule", { taskType: undefined }, { taskType: "schedule" }],
    ["keeps members it does not know", { phoneColor: "#ff0000" }, { phoneColor: "#ff0000" }],
  ])("%s", (_, members, expected) => {
    expect(repairTask(stored(members), now)).toMatchObject(expected);
  });

  it("drops broken receipts of the task and of its snapshots", () => {
    const goal = { target: "Read", progress: 40, progressHistory: [{ id: "bad" }, receipt] };
    const value = stored({
      structure: { goal },
      recurrenceFrequency: "daily",
      recurrenceState: {
        exceptions: {
          "2025-01-05": {
            task: {
              title: "Read",
              note: "",
              category: "",
              priority: 50,
              estimatedMinutes: 25,
              taskType: "schedule",
              structure: { goal: { target: "Read", progressHistory: [{ id: "bad" }] } },
            },
          },
        },
        revisions: [],
      },
    });
    const repaired = repairTask(value, now);
    expect(repaired?.structure?.goal?.progressHistory).toEqual([receipt]);
    expect(repaired?.recurrenceState?.exceptions["2025-01-05"].task?.structure?.goal).toEqual({
      target: "Read",
    });
    expect(goal.progressHistory).toHaveLength(2);
  });

  it("fills an empty stopped revision with the task's snapshot and moves updatedAt on", () => {
    const repaired = repairTask(
      stored({
        recurrenceFrequency: "daily",
        location: "Gym",
        recurrenceState: {
          exceptions: {},
          revisions: [{ from: "2025-02-01", stopped: true, task: {} }],
        },
      }),
      now,
    );
    expect(repaired?.recurrenceState?.revisions[0].task).toEqual({
      title: "Stretch",
      note: "",
      category: "",
      priority: 50,
      estimatedMinutes: 25,
      taskType: "schedule",
      taskCategory: "schedule",
      recurrenceFrequency: "daily",
      location: "Gym",
    });
    expect(repaired?.updatedAt).toBe(now.toISOString());
  });

  it("moves updatedAt one millisecond past a stored time that lies ahead of now", () => {
    const repaired = repairTask(
      stored({
        updatedAt: "2030-01-01T00:00:00.000Z",
        recurrenceFrequency: "daily",
        recurrenceState: {
          exceptions: {},
          revisions: [{ from: "2025-02-01", stopped: true, task: {} }],
        },
      }),
      now,
    );
    expect(repaired?.updatedAt).toBe("2030-01-01T00:00:00.001Z");
  });

  it.each([
    ["a list", []],
    ["text", "task"],
    ["a task with a blank title", stored({ title: " " })],
    ["a task without priority", stored({ priority: undefined })],
  ])("gives nothing for %s", (_, value) => {
    expect(repairTask(value, now)).toBeUndefined();
  });
});
