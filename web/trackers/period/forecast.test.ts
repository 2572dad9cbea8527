import { describe, expect, it } from "vitest";
import type { PeriodLog } from "../../calendar/dayMath";
import { periodCalendarMarkers, type MarkerSource } from "./calendarMarkers";
import {
  cyclePhase,
  cycleStatistics,
  forecastCycles,
  headlineText,
  periodHeadline,
} from "./forecast";

const log = (...records: [string, string | null][]): PeriodLog => ({
  records: records.map(([start, end]) => ({ start, end })),
});
const overrides = { cycleLengthOverride: 28, periodLengthOverride: 5 };
const single = log(["2025-03-01", null]);

describe("forecastCycles", () => {
  it("forecasts from 2025-03-01 with a 28-day cycle and 5-day period", () => {
    const [first, second] = forecastCycles(single, "2025-03-05", 3, overrides);
    expect(first).toEqual({
      periodStart: "2025-03-29",
      periodEnd: "2025-04-02",
      ovulationDay: "2025-03-15",
      fertileStart: "2025-03-10",
      fertileEnd: "2025-03-16",
      pmsStart: "2025-03-24",
      pmsEnd: "2025-03-28",
    });
    expect(second.periodStart).toBe("2025-04-26");
  });

  it.each([
    ["count 100 is cut to 36", "2025-03-05", 100, 36],
    ["count 0", "2025-03-05", 0, 0],
    ["count NaN", "2025-03-05", Number.NaN, 0],
    ["invalid day", "2025-02-30", 3, 0],
    ["exactly 60 days after the expected start", "2025-05-28", 3, 3],
    ["61 days after the expected start is stale", "2025-05-29", 3, 0],
  ])("%s", (_name, day, count, length) => {
    expect(forecastCycles(single, day as string, count as number, overrides)).toHaveLength(length);
  });

  it("gives nothing for an empty log and uses the last record when all start later", () => {
    expect(forecastCycles({ records: [] }, "2025-03-05")).toEqual([]);
    expect(forecastCycles(single, "2025-01-01", 1, overrides)[0].periodStart).toBe("2025-03-29");
  });
});

describe("cyclePhase", () => {
  // Start 2025-03-01, 28-day cycle, 5-day period: ovulation 03-15, fertile 03-10..03-16.
  it.each([
    ["2025-03-01", "menstrual", 1],
    ["2025-03-05", "menstrual", 5],
    ["2025-03-06", "follicular", 6],
    ["2025-03-09", "follicular", 9],
    ["2025-03-10", "fertile", 10],
    ["2025-03-15", "ovulation", 15],
    ["2025-03-16", "fertile", 16],
    ["2025-03-17", "luteal", 17],
    ["2025-04-10", "luteal", 41],
  ])("%s is %s on cycle day %i", (day, phase, cycleDay) => {
    expect(cyclePhase(single, day, overrides)).toMatchObject({ phase, cycleDay });
  });

  it("puts ovulation 14 days before the next start with an 18-day override", () => {
    const short = { cycleLengthOverride: 18, periodLengthOverride: 3 };
    expect(cyclePhase(single, "2025-03-04", short)).toMatchObject({
      phase: "fertile",
      ovulationDay: "2025-03-05",
      fertileStart: "2025-02-28",
      fertileEnd: "2025-03-06",
      nextPeriodStart: "2025-03-19",
    });
    expect(cyclePhase(single, "2025-03-03", short)?.phase).toBe("menstrual");
    expect(cyclePhase(single, "2025-03-05", short)?.phase).toBe("ovulation");
    expect(cyclePhase(single, "2025-03-07", short)?.phase).toBe("luteal");
  });

  it("uses the recorded end before the estimate", () => {
    expect(cyclePhase(log(["2025-03-01", "2025-03-02"]), "2025-03-03", overrides)?.phase).toBe(
      "follicular",
    );
  });

  it.each([
    ["before the first record", "2025-02-28"],
    ["invalid day", "not-a-day"],
    ["more than 60 days past the next start", "2025-05-29"],
  ])("is null %s", (_name, day) => {
    expect(cyclePhase(single, day, overrides)).toBeNull();
  });
});

describe("cycleStatistics", () => {
  it("takes min and max over gaps of 18..50 days only", () => {
    const stats = cycleStatistics(
      log(["2025-01-01", null], ["2025-01-30", null], ["2025-02-10", null], ["2025-03-10", null]),
    );
    expect(stats).toMatchObject({ minCycle: 28, maxCycle: 29, cycleCount: 2, recordCount: 4 });
    expect(cycleStatistics(single)).toMatchObject({
      minCycle: null,
      maxCycle: null,
      cycleCount: 0,
    });
    expect(cycleStatistics({ records: [] })).toBeNull();
  });
});

describe("periodHeadline", () => {
  it.each([
    [{ kind: "period", day: 1, start: "", end: "" }, "Period day 1"],
    [{ kind: "upcoming", next: "", daysUntil: 0 }, "Expected today"],
    [{ kind: "upcoming", next: "", daysUntil: 1 }, "Next expected tomorrow"],
    [{ kind: "upcoming", next: "", daysUntil: 9 }, "Next in 9 days"],
    [{ kind: "late", next: "", daysLate: 3 }, "Days late: 3"],
  ] as const)("%o reads %s", (status, text) => {
    const headline = periodHeadline(status);
    expect(headline && headlineText(headline)).toBe(text);
  });

  it("has no headline without a status", () => {
    expect(periodHeadline({ kind: "none" })).toBeNull();
  });
});

describe("periodCalendarMarkers", () => {
  const source = (change: Partial<MarkerSource> = {}): MarkerSource => ({
    owner: "me",
    log: log(["2025-03-01", "2025-03-05"]),
    config: overrides,
    showPredicted: true,
    showOvulation: true,
    ...change,
  });
  const kinds = (map: Map<string, { kind: string }[]>, day: string) =>
    (map.get(day) ?? []).map((marker) => marker.kind);

  it("marks actual, predicted, fertile and ovulation days", () => {
    const map = periodCalendarMarkers([source()], "2025-03-01", "2025-04-30", "2025-03-03");
    expect(map.get("2025-03-03")).toEqual([{ kind: "actual", owner: "me", dayOfPeriod: 3 }]);
    expect(kinds(map, "2025-03-10")).toEqual(["fertile"]);
    expect(kinds(map, "2025-03-15")).toEqual(["ovulation"]);
    expect(map.get("2025-03-30")).toEqual([{ kind: "predicted", owner: "me", dayOfPeriod: 2 }]);
    expect(kinds(map, "2025-03-20")).toEqual([]);
  });

  it("keeps the highest priority per owner and one marker per owner", () => {
    // A 20-day cycle puts the next fertile window over the recorded period's last days.
    const short = { cycleLengthOverride: 18, periodLengthOverride: 5 };
    const map = periodCalendarMarkers(
      [source({ config: short, log: log(["2025-03-01", "2025-03-06"]) })],
      "2025-03-01",
      "2025-03-31",
      "2025-03-02",
    );
    expect(map.get("2025-03-05")).toEqual([{ kind: "actual", owner: "me", dayOfPeriod: 5 }]);
    const partner = source({ owner: "p", ownerName: "Pat", showPredicted: false });
    const both = periodCalendarMarkers([source(), partner], "2025-03-15", "2025-03-15");
    expect(both.get("2025-03-15")).toEqual([
      { kind: "ovulation", owner: "me" },
      { kind: "ovulation", owner: "p", ownerName: "Pat" },
    ]);
  });

  it("shows only the records when the switches are off", () => {
    const map = periodCalendarMarkers(
      [source({ showPredicted: false, showOvulation: false })],
      "2025-03-01",
      "2025-04-30",
    );
    expect([...map.keys()]).toHaveLength(5);
  });

  it.each([
    ["reversed range", "2025-04-01", "2025-03-01"],
    ["invalid range", "2025-04-01", "garbage"],
  ])("gives an empty map for a %s", (_name, from, to) => {
    expect(periodCalendarMarkers([source()], from, to).size).toBe(0);
  });

  it("forecasts far enough to fill a long range", () => {
    const map = periodCalendarMarkers([source()], "2025-03-01", "2025-12-31", "2025-03-03");
    expect(kinds(map, "2025-12-06")).toEqual(["predicted"]);
  });

  it("does not forecast from a stale record", () => {
    const map = periodCalendarMarkers([source()], "2025-07-01", "2025-07-31", "2025-07-01");
    expect(map.size).toBe(0);
  });
});
