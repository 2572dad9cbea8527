import { describe, expect, it } from "vitest";
import { createTask } from "../tasks/taskRecord";
import type { Task } from "../tasks/taskTypes";
import { KEPT_RANGES, emptyRangeCache, rangeOccurrences } from "./rangeOccurrences";

const task = (id: string, fields: Partial<Task>) =>
  createTask({ id, title: id, createdAt: "2026-01-01T00:00:00Z", ...fields });

/** Every day at 09:00 from 2 March 2026. */
const daily = task("daily", {
  startTime: "2026-03-02T09:00:00",
  endTime: "2026-03-02T10:00:00",
  recurrenceRule: {
    version: 1,
    dtstart: "2026-03-02T09:00:00",
    rules: [{ frequency: "daily", interval: 1 }],
  },
});
const trip = task("trip", {
  startTime: "2026-03-10",
  endTime: "2026-03-11",
  calendarAllDay: true,
});
const tasks = [trip, daily];

describe("rangeOccurrences", () => {
  it("groups the occurrences on every day they show on, in the order of the tasks", () => {
    const found = rangeOccurrences(emptyRangeCache(), tasks, "2026-03-09", "2026-03-15");
    const ids = (day: string) => found.byDay.get(day)?.map((each) => each.source.id);
    expect(ids("2026-03-09")).toEqual(["daily"]);
    expect(ids("2026-03-10")).toEqual(["trip", "daily"]);
    expect(ids("2026-03-11")).toEqual(["trip", "daily"]);
    expect(found.byDay.get("2026-03-11")?.[1].occurrenceDay).toBe("2026-03-11");
    expect(found.occurrences).toHaveLength(8);
  });

  it("hands back a kept range unchanged, and builds it anew for another task list", () => {
    const cache = emptyRangeCache();
    const march = rangeOccurrences(cache, tasks, "2026-02-23", "2026-04-05");
    rangeOccurrences(cache, tasks, "2026-03-30", "2026-05-03");
    expect(rangeOccurrences(cache, tasks, "2026-02-23", "2026-04-05")).toBe(march);

    const edited = [trip, { ...daily, title: "Swim" }];
    const again = rangeOccurrences(cache, edited, "2026-02-23", "2026-04-05");
    expect(again).not.toBe(march);
    expect(again.byDay.get("2026-03-09")?.[0].task.title).toBe("Swim");
  });

  it("keeps the most recently used ranges only", () => {
    const cache = emptyRangeCache();
    const week = (index: number) => {
      const first = `2026-0${1 + Math.floor(index / 4)}-${String(1 + (index % 4) * 7).padStart(2, "0")}`;
      return rangeOccurrences(cache, tasks, first, first);
    };
    const first = week(0);
    const second = week(1);
    for (let index = 2; index <= KEPT_RANGES; index++) {
      week(index);
      expect(week(0)).toBe(first); // used again: stays
    }
    expect(week(1)).not.toBe(second); // the least recently used one went
    expect(cache.ranges.size).toBe(KEPT_RANGES);
  });
});
