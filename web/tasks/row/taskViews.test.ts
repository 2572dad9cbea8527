import { describe, expect, it } from "vitest";
import { createTask } from "../taskRecord";
import { agendaSortKey, editorTaskView } from "./taskViews";

describe("editor task view", () => {
  const series = createTask({
    id: "s",
    title: "Run",
    scheduledStart: "2030-03-01T07:00",
    recurrenceFrequency: "daily",
    recurrenceStartDate: "2030-03-01",
    completedDates: ["2030-03-03"],
  });

  it("shows a series on a date as that day's occurrence under the series' id", () => {
    const view = editorTaskView(series, "2030-03-03");
    expect(view.id).toBe("s");
    expect(view.scheduledStart).toMatch(/^2030-03-03T07:00/);
    expect(view.isCompleted).toBe(true);
  });

  it("shows a series without a date, and a one-off task, as they are", () => {
    expect(editorTaskView(series)).toEqual(series);
    const single = createTask({ id: "t", title: "Call" });
    expect(editorTaskView(single, "2030-03-03")).toBe(single);
  });
});

describe("agenda sort key", () => {
  it.each([
    [{ reminderAt: "2030-03-01T08:00", startTime: "2030-03-01T07:00" }, "2030-03-01T08:00"],
    [{ scheduledStart: "2030-03-01T09:00", startTime: "2030-03-01T07:00" }, "2030-03-01T09:00"],
    [{ startTime: "2030-03-01T07:00", deadline: "2030-03-02" }, "2030-03-01T07:00"],
    [{ deadline: "2030-03-02" }, "2030-03-02"],
    [{}, ""],
  ])("of %o is %s", (fields, key) => {
    expect(agendaSortKey(createTask({ id: "t", title: "T", ...fields }))).toBe(key);
  });
});
