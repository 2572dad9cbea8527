import { describe, expect, it } from "vitest";
import {
  materializeOccurrence,
  reanchorRule,
  retimeRule,
  type OccurrenceTask,
} from "./materialize";
import { normalizeRecurrenceRule, type RecurrenceRule } from "./recurrence";

function rule(value: Record<string, unknown>): RecurrenceRule {
  const normalized = normalizeRecurrenceRule({
    version: 1,
    rules: [{ frequency: "daily", interval: 1 }],
    ...value,
  });
  if (!normalized) throw new Error(`invalid rule set ${JSON.stringify(value)}`);
  return normalized;
}

/** The moment of a device-local wall clock, as stored in a task. */
function local(year: number, month: number, day: number, hour: number, minute = 0): string {
  return new Date(year, month - 1, day, hour, minute).toISOString();
}

describe("materializeOccurrence", () => {
  it("keeps 09:00 Berlin time after the spring change and records the projection", () => {
    const task: OccurrenceTask = {
      startTime: "2026-03-01T08:00:00.000Z",
      endTime: "2026-03-01T09:00:00.000Z",
      recurrenceRule: rule({ dtstart: "2026-03-01T09:00:00", timeZone: "Europe/Berlin" }),
    };
    const before = JSON.stringify(task);
    const occurrence = materializeOccurrence(task, "2026-03-30");
    expect(occurrence.startTime).toBe("2026-03-30T07:00:00.000Z");
    expect(occurrence.endTime).toBe("2026-03-30T08:00:00.000Z");
    expect(occurrence.recurrenceRule).toEqual({
      version: 1,
      dtstart: "2026-03-01T09:00:00",
      timeZone: "Europe/Berlin",
      clockAnchor: "2026-03-30T09:00:00",
      clockHints: {
        startTime: { value: "2026-03-30T07:00:00.000Z", wall: "2026-03-30T09:00:00" },
        endTime: { value: "2026-03-30T08:00:00.000Z", wall: "2026-03-30T10:00:00" },
      },
      rules: [{ frequency: "daily", interval: 1 }],
    });
    expect(JSON.stringify(task)).toBe(before);
  });

  it("projects from a projected occurrence as from the stored one", () => {
    const task: OccurrenceTask = {
      startTime: "2026-03-01T08:00:00.000Z",
      recurrenceRule: rule({ dtstart: "2026-03-01T09:00:00", timeZone: "Europe/Berlin" }),
    };
    const again = materializeOccurrence(materializeOccurrence(task, "2026-03-30"), "2026-12-24");
    expect(again).toEqual(materializeOccurrence(task, "2026-12-24"));
    expect(again.startTime).toBe("2026-12-24T08:00:00.000Z");
  });

  it("moves a start inside the spring gap forward by the gap", () => {
    const task: OccurrenceTask = {
      startTime: "2026-03-01T01:30:00.000Z",
      recurrenceRule: rule({ dtstart: "2026-03-01T02:30:00", timeZone: "Europe/Berlin" }),
    };
    // 02:30 does not exist on 29 March; 03:30 summer time is 01:30Z.
    expect(materializeOccurrence(task, "2026-03-29").startTime).toBe("2026-03-29T01:30:00.000Z");
    expect(materializeOccurrence(task, "2026-03-28").startTime).toBe("2026-03-28T01:30:00.000Z");
  });

  it("keeps hinted wall times recorded on a device in UTC+8 in any device zone", () => {
    // Recorded in Taipei: 09:00 there is 01:00Z.
    const recorded: OccurrenceTask = {
      startTime: "2026-03-01T01:00:00.000Z",
      recurrenceRule: rule({
        dtstart: "2026-03-01T09:00:00",
        clockHints: {
          startTime: { value: "2026-03-01T01:00:00.000Z", wall: "2026-03-01T09:00:00" },
        },
      }),
    };
    expect(materializeOccurrence(recorded, "2026-03-10").startTime).toBe(local(2026, 3, 10, 9));

    // Once the field no longer holds the hinted moment, its own local wall time counts.
    const edited = { ...recorded, startTime: "2026-03-01T02:00:00.000Z" };
    const editedWall = new Date(edited.startTime);
    expect(materializeOccurrence(edited, "2026-03-10").startTime).toBe(
      new Date(
        editedWall.getFullYear(),
        editedWall.getMonth(),
        editedWall.getDate() + 9,
        editedWall.getHours(),
      ).toISOString(),
    );
  });

  it("without a zone or hints keeps the anchor's wall time on the device", () => {
    const task: OccurrenceTask = {
      startTime: "2026-03-01T01:00:00.000Z",
      endTime: "2026-03-01T02:30:00.000Z",
      recurrenceRule: rule({ dtstart: "2026-03-01T09:00:00" }),
    };
    const occurrence = materializeOccurrence(task, "2026-07-10");
    expect(occurrence.startTime).toBe(local(2026, 7, 10, 9));
    expect(occurrence.endTime).toBe(local(2026, 7, 10, 10, 30));
  });

  it("takes a reminder's own time as the reference of a reminder task", () => {
    const fields = {
      reminderAt: "2026-03-01T01:00:00.000Z",
      startTime: "2026-03-01T03:00:00.000Z",
      recurrenceRule: rule({ dtstart: "2026-03-01T09:00:00" }),
    };
    const reminder = materializeOccurrence({ ...fields, taskCategory: "reminder" }, "2026-03-02");
    expect(reminder.reminderAt).toBe(local(2026, 3, 2, 9));
    expect(reminder.startTime).toBe(local(2026, 3, 2, 11));
    const scheduled = materializeOccurrence({ ...fields, taskCategory: "schedule" }, "2026-03-02");
    expect(scheduled.startTime).toBe(local(2026, 3, 2, 9));
    expect(scheduled.reminderAt).toBe(local(2026, 3, 2, 7));
  });

  it.each([
    [
      "America/New_York",
      "2026-02-28T23:00:00",
      "2026-03-01T04:00:00.000Z",
      "2026-03-01T06:00:00.000Z",
    ],
    [
      "Europe/Berlin",
      "2026-02-28T23:00:00",
      "2026-02-28T22:00:00.000Z",
      "2026-03-01T00:00:00.000Z",
    ],
    [
      "America/Santiago",
      "2026-02-28T23:00:00",
      "2026-03-01T02:00:00.000Z",
      "2026-03-01T04:00:00.000Z",
    ],
    ["the device's zone", "2026-02-28T23:00:00", local(2026, 2, 28, 23), local(2026, 3, 1, 1)],
  ])(
    "keeps an end at 01:00 after its start at 23:00 on every day of the year in %s",
    (zone, dtstart, startTime, endTime) => {
      const timeZone = zone.includes("/") ? zone : undefined;
      const task: OccurrenceTask = {
        startTime,
        endTime,
        recurrenceRule: rule({ dtstart, timeZone }),
      };
      for (let day = Date.UTC(2026, 0, 1); day <= Date.UTC(2026, 11, 31); day += 86_400_000) {
        const occurrence = materializeOccurrence(task, new Date(day).toISOString().slice(0, 10));
        const span = Date.parse(occurrence.endTime!) - Date.parse(occurrence.startTime!);
        expect(span).toBeGreaterThan(0);
        expect(span).toBeLessThanOrEqual(3 * 3_600_000);
      }
    },
    60_000,
  );

  it("places an end whose wall time falls before its start at the start plus the stored duration", () => {
    // Stored on the day New York's 01:00 hour repeats: from 01:30 summer time to 01:10 winter time.
    const task: OccurrenceTask = {
      startTime: "2026-11-01T05:30:00.000Z",
      endTime: "2026-11-01T06:10:00.000Z",
      recurrenceRule: rule({ dtstart: "2026-11-01T01:30:00", timeZone: "America/New_York" }),
    };
    const sameDay = materializeOccurrence(task, "2026-11-01");
    expect([sameDay.startTime, sameDay.endTime]).toEqual([
      "2026-11-01T05:30:00.000Z",
      "2026-11-01T06:10:00.000Z",
    ]);
    const nextDay = materializeOccurrence(task, "2026-11-02");
    expect([nextDay.startTime, nextDay.endTime]).toEqual([
      "2026-11-02T06:30:00.000Z",
      "2026-11-02T07:10:00.000Z",
    ]);
  });

  it("moves a date-only deadline by whole days and leaves an unreadable reminder alone", () => {
    const task: OccurrenceTask = {
      startTime: "2026-03-01T01:00:00.000Z",
      deadline: "2026-03-05",
      reminderAt: "tomorrow morning",
      recurrenceRule: rule({ dtstart: "2026-03-01T09:00:00", timeZone: "Asia/Shanghai" }),
    };
    const occurrence = materializeOccurrence(task, "2026-04-01");
    expect(occurrence.deadline).toBe("2026-04-05");
    expect(occurrence.reminderAt).toBe("tomorrow morning");
    expect(occurrence.startTime).toBe("2026-04-01T01:00:00.000Z");
  });

  it("moves an all-day series by days and writes its anchor as a date", () => {
    const task: OccurrenceTask = {
      startTime: "2026-03-01",
      endTime: "2026-03-02",
      recurrenceRule: rule({
        dtstart: "2026-03-01",
        allDay: true,
        rules: [{ frequency: "weekly", interval: 1 }],
      }),
    };
    const occurrence = materializeOccurrence(task, "2026-03-29");
    expect([occurrence.startTime, occurrence.endTime]).toEqual(["2026-03-29", "2026-03-30"]);
    expect(occurrence.recurrenceRule?.clockAnchor).toBe("2026-03-29");
    expect(occurrence.recurrenceRule?.clockHints).toBeUndefined();
  });

  it("answers the task itself without a rule or for a day that is not a date", () => {
    const plain: OccurrenceTask = { startTime: "2026-03-01T01:00:00.000Z" };
    expect(materializeOccurrence(plain, "2026-03-02")).toBe(plain);
    const recurring: OccurrenceTask = {
      ...plain,
      recurrenceRule: rule({ dtstart: "2026-03-01T09:00:00" }),
    };
    expect(materializeOccurrence(recurring, "2026-02-30")).toBe(recurring);
  });
});

describe("reanchorRule", () => {
  it("sets start and anchor of an all-day rule set from a wall text", () => {
    const allDay = rule({ dtstart: "2026-03-01", allDay: true });
    expect(reanchorRule(allDay, "2026-03-05")).toEqual({
      ...allDay,
      clockAnchor: "2026-03-05",
      dtstart: "2026-03-05",
    });
  });

  it("writes a moment as its wall time in the rule's zone", () => {
    const shanghai = rule({ dtstart: "2026-03-01T09:00:00", timeZone: "Asia/Shanghai" });
    const moved = reanchorRule(shanghai, new Date("2026-03-05T01:30:00Z"));
    expect(moved.dtstart).toBe("2026-03-05T09:30:00");
    expect(moved.clockAnchor).toBe("2026-03-05T09:30:00");
    expect(Object.keys(moved)).toEqual(["version", "dtstart", "timeZone", "clockAnchor", "rules"]);
    expect(reanchorRule(shanghai, Date.parse("2026-03-05T16:00:00Z")).dtstart).toBe(
      "2026-03-06T00:00:00",
    );
  });

  it("uses the device's date for an all-day rule set and ignores an unreadable start", () => {
    const allDay = rule({ dtstart: "2026-03-01", allDay: true, timeZone: "Asia/Shanghai" });
    expect(reanchorRule(allDay, new Date(2026, 2, 7, 23, 30)).dtstart).toBe("2026-03-07");
    expect(reanchorRule(allDay, "next week")).toBe(allDay);
    expect(reanchorRule(allDay, new Date(Number.NaN))).toBe(allDay);
  });
});

describe("retimeRule", () => {
  const hints = {
    startTime: { value: "2026-03-01T08:00:00.000Z", wall: "2026-03-01T09:00:00" },
    reminderAt: { value: "2026-03-01T07:50:00.000Z", wall: "2026-03-01T08:50:00" },
    endTime: { value: "2026-03-01T09:00:00.000Z", wall: "2026-03-01T10:00:00" },
  };

  it("moves the time of day of start and anchor and drops the hints of the changed fields", () => {
    const berlin = rule({
      dtstart: "2026-03-01T09:00:00",
      timeZone: "Europe/Berlin",
      clockAnchor: "2026-03-08T09:00:00",
      clockHints: hints,
    });
    expect(retimeRule(berlin, new Date("2026-03-10T16:45:30Z"))).toEqual({
      ...berlin,
      dtstart: "2026-03-01T17:45:30",
      clockAnchor: "2026-03-08T17:45:30",
      clockHints: { endTime: hints.endTime },
    });
  });

  it("removes the hints when none are left", () => {
    const retimed = retimeRule(
      rule({
        dtstart: "2026-03-01T09:00:00",
        timeZone: "UTC",
        clockHints: { startTime: hints.startTime },
      }),
      Date.parse("2026-03-10T06:00:00Z"),
    );
    expect(retimed).toEqual(rule({ dtstart: "2026-03-01T06:00:00", timeZone: "UTC" }));
  });

  it("changes nothing on an all-day rule set or for an invalid moment", () => {
    const allDay = rule({ dtstart: "2026-03-01", allDay: true });
    expect(retimeRule(allDay, new Date("2026-03-10T16:45:00Z"))).toBe(allDay);
    const timed = rule({ dtstart: "2026-03-01T09:00:00" });
    expect(retimeRule(timed, new Date(Number.NaN))).toBe(timed);
  });
});
