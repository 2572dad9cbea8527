import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  DEFAULT_PERIOD_SETTINGS,
  EMPTY_PERIOD_LOG,
  dayKeyDistance,
  dayKeyFromIndex,
  dayKeyIndex,
  endPeriodOn,
  estimateCycle,
  formatDayKey,
  logPeriodDay,
  normalizeGender,
  normalizePeriodLog,
  normalizePeriodSettings,
  periodEndDay,
  periodStatus,
  readDayKey,
  recentPeriodRecords,
  removePeriodRecord,
  shiftDayKey,
  updatePeriodRecord,
  type PeriodLog,
} from "./dayMath";

describe("day arithmetic", () => {
  it.each([
    [2100, 12, 31, "2100-12-31"],
    [987, 1, 2, "0987-01-02"],
  ])("formats %i-%i-%i", (year, month, day, key) => {
    expect(formatDayKey(year, month, day)).toBe(key);
  });

  it.each([
    ["2024-02-29", { year: 2024, month: 2, day: 29 }],
    ["1900-01-01", { year: 1900, month: 1, day: 1 }],
    ["2100-12-31", { year: 2100, month: 12, day: 31 }],
    ["1899-12-31", null],
    ["2101-01-01", null],
    ["2026-02-30", null],
    ["2025-02-29", null],
    ["2026-1-05", null],
    ["2026-01-05T00:00:00", null],
    [20260105, null],
  ])("reads %s", (value, expected) => {
    expect(readDayKey(value)).toEqual(expected);
  });

  it("counts day indexes on UTC midnights from 1970-01-01", () => {
    expect(dayKeyIndex("1970-01-01")).toBe(0);
    expect(dayKeyIndex("1969-12-31")).toBe(-1);
    expect(dayKeyIndex("2026-03-08")).toBe(20_520);
    expect(dayKeyIndex("2026-02-30")).toBeNull();
    expect(dayKeyFromIndex(20_520.9)).toBe("2026-03-08");
    expect(dayKeyFromIndex(-0.5)).toBe("1970-01-01");
    expect(dayKeyFromIndex(Number.NaN)).toBe("1970-01-01");
    expect(dayKeyFromIndex(1e12)).toBe("1970-01-01");
    expect(dayKeyFromIndex(dayKeyIndex("2100-12-31")! + 1)).toBe("2101-01-01");
  });

  it("measures distances and shifts within 1900 to 2100", () => {
    expect(dayKeyDistance("2026-01-01", "2025-12-31")).toBe(-1);
    expect(dayKeyDistance("2026-01-01", "not a day")).toBe(0);
    expect(shiftDayKey("2024-02-28", 1)).toBe("2024-02-29");
    expect(shiftDayKey("2026-03-07", 1.9)).toBe("2026-03-08");
    expect(shiftDayKey("2026-03-08", -365)).toBe("2025-03-08");
    expect(shiftDayKey("2100-12-31", 1)).toBe("2100-12-31");
    expect(shiftDayKey("1900-01-01", -1)).toBe("1900-01-01");
    expect(shiftDayKey("2026-03-08", Number.POSITIVE_INFINITY)).toBe("2026-03-08");
    expect(shiftDayKey("2026-02-30", 1)).toBe("2026-02-30");
  });
});

describe("normalizePeriodLog", () => {
  it("repairs fields, drops bad records and keeps the last record per start", () => {
    const log = normalizePeriodLog({
      records: [
        {
          start: "2026-02-01",
          end: "2026-02-21",
          flow: "gushing",
          symptoms: ["headache", "cramps", "x", "cramps"],
        },
        { start: "2026-02-30", end: null },
        "2026-01-01",
        {
          start: "2026-01-05",
          end: "2026-01-09",
          note: "  first\u2028line\u0007  ",
          updatedAt: "yesterday",
        },
        {
          start: "2026-01-05",
          end: "2026-01-04",
          flow: "heavy",
          symptoms: [],
          note: " \n ",
          updatedAt: "2026-01-06T10:00:00Z",
        },
      ],
    });
    expect(log).toEqual({
      records: [
        { start: "2026-01-05", end: null, flow: "heavy", updatedAt: "2026-01-06T10:00:00Z" },
        { start: "2026-02-01", end: null, symptoms: ["cramps", "headache"] },
      ],
    });
    expect(
      Object.keys(
        normalizePeriodLog({
          records: [{ note: "x", end: null, start: "2026-01-05", flow: "light" }],
        }).records[0],
      ),
    ).toEqual(["start", "end", "flow", "note"]);
  });

  it("cleans a note and cuts it to 120 code points", () => {
    const note = normalizePeriodLog({
      records: [{ start: "2026-01-05", note: "  a\u2028b\u0007c  " }],
    }).records[0].note;
    expect(note).toBe("a b c");
    const long = normalizePeriodLog({ records: [{ start: "2026-01-05", note: "😀".repeat(130) }] })
      .records[0].note!;
    expect(Array.from(long)).toHaveLength(120);
  });

  it("keeps the 36 latest of 40 records, sorted by start", () => {
    const records = Array.from({ length: 40 }, (_, i) => ({
      start: shiftDayKey("2020-01-01", (39 - i) * 30),
      end: null,
    }));
    const log = normalizePeriodLog({ records });
    expect(log.records).toHaveLength(36);
    expect(log.records[0].start).toBe(shiftDayKey("2020-01-01", 4 * 30));
    expect(log.records.map((record) => record.start)).toEqual(
      log.records.map((record) => record.start).sort(),
    );
  });

  it.each([[[]], [null], ["records"], [{ records: "none" }]])(
    "reads %o as an empty log",
    (value) => {
      expect(normalizePeriodLog(value)).toEqual({ records: [] });
    },
  );

  it("offers a frozen empty log", () => {
    expect(Object.isFrozen(EMPTY_PERIOD_LOG)).toBe(true);
    expect(EMPTY_PERIOD_LOG.records).toHaveLength(0);
  });
});

function logOf(...records: Array<[string, string | null]>): PeriodLog {
  return normalizePeriodLog({ records: records.map(([start, end]) => ({ start, end })) });
}

describe("estimates", () => {
  it("averages cycles of 18 to 50 days and periods of up to 10 days", () => {
    const log = logOf(
      ["2026-01-01", "2026-01-05"],
      ["2026-01-29", null],
      ["2026-02-26", "2026-03-12"],
    );
    expect(estimateCycle(log)).toEqual({ cycleDays: 28, periodDays: 5 });
    expect(estimateCycle(log, { cycleLengthOverride: 30 })).toEqual({
      cycleDays: 30,
      periodDays: 5,
    });
    expect(estimateCycle(log, { cycleLengthOverride: 51, periodLengthOverride: 3 })).toEqual({
      cycleDays: 28,
      periodDays: 3,
    });
    const withGap = logOf(
      ["2026-01-01", "2026-01-03"],
      ["2026-01-31", "2026-02-03"],
      ["2026-04-01", null],
    );
    // A 60-day gap is not a cycle; 30 is; periods of 3 and 4 days average to 3.5, rounded up.
    expect(estimateCycle(withGap)).toEqual({ cycleDays: 30, periodDays: 4 });
  });

  it("uses the last six values and defaults without data", () => {
    const starts = [-45, 0, 20, 40, 60, 80, 100, 130].map(
      (days) => [shiftDayKey("2025-01-01", days), null] as [string, null],
    );
    expect(estimateCycle(logOf(...starts)).cycleDays).toBe(Math.round((20 * 5 + 30) / 6));
    expect(estimateCycle(EMPTY_PERIOD_LOG)).toEqual({ cycleDays: 28, periodDays: 5 });
  });

  it("ends an open period by its length", () => {
    expect(periodEndDay({ start: "2026-03-01", end: null }, 5)).toBe("2026-03-05");
    expect(periodEndDay({ start: "2026-03-01", end: null }, 0)).toBe("2026-03-01");
    expect(periodEndDay({ start: "2026-03-01", end: null }, 2.6)).toBe("2026-03-03");
    expect(periodEndDay({ start: "2026-03-01", end: null }, Number.NaN)).toBe("2026-03-05");
    expect(periodEndDay({ start: "2026-03-01", end: "2026-03-02" }, 5)).toBe("2026-03-02");
  });
});

describe("changing the log", () => {
  const started = logOf(["2026-03-01", null]);

  it("logs days within, after and before a period", () => {
    expect(logPeriodDay(started, "2026-03-04")).toBe(started);
    expect(logPeriodDay(started, "2026-03-09").records).toEqual([
      { start: "2026-03-01", end: "2026-03-09" },
    ]);
    expect(logPeriodDay(started, "2026-03-21").records).toEqual([
      { start: "2026-03-01", end: null },
      { start: "2026-03-21", end: null },
    ]);
    expect(logPeriodDay(started, "2026-02-24").records).toEqual([
      { start: "2026-02-24", end: null },
    ]);
    expect(logPeriodDay(logOf(["2026-03-01", "2026-03-10"]), "2026-02-24").records).toEqual([
      { start: "2026-02-24", end: "2026-03-10" },
    ]);
    expect(logPeriodDay(logOf(["2026-03-01", "2026-03-12"]), "2026-02-24").records).toEqual([
      { start: "2026-02-24", end: null },
    ]);
    expect(logPeriodDay(started, "2026-02-30")).toBe(started);
    expect(started.records).toEqual([{ start: "2026-03-01", end: null }]);
  });

  it("ends the latest period within 14 days of its start", () => {
    expect(endPeriodOn(started, "2026-03-06").records).toEqual([
      { start: "2026-03-01", end: "2026-03-06" },
    ]);
    expect(endPeriodOn(started, "2026-03-16")).toBe(started);
    expect(endPeriodOn(started, "2026-02-28")).toBe(started);
    expect(endPeriodOn(started, "someday")).toBe(started);
  });

  describe("details", () => {
    beforeEach(() => {
      vi.useFakeTimers();
      vi.setSystemTime(new Date("2026-03-05T08:00:00Z"));
    });
    afterEach(() => {
      vi.useRealTimers();
    });

    it("sets, replaces and removes flow, symptoms and note, stamping the change", () => {
      const detailed = updatePeriodRecord(started, "2026-03-01", {
        flow: "medium",
        symptoms: ["fatigue", "cramps"],
        note: " tired ",
      });
      expect(detailed.records[0]).toEqual({
        start: "2026-03-01",
        end: null,
        flow: "medium",
        symptoms: ["cramps", "fatigue"],
        note: "tired",
        updatedAt: "2026-03-05T08:00:00.000Z",
      });
      const cleared = updatePeriodRecord(detailed, "2026-03-01", {
        flow: "torrential",
        symptoms: [],
        note: "",
      });
      expect(cleared.records[0]).toEqual({
        start: "2026-03-01",
        end: null,
        updatedAt: "2026-03-05T08:00:00.000Z",
      });
      const untouched = updatePeriodRecord(detailed, "2026-03-01", { note: "new" });
      expect(untouched.records[0].flow).toBe("medium");
      expect(updatePeriodRecord(started, "2026-03-02", { flow: "light" })).toBe(started);
    });
  });

  it("removes a record by its start", () => {
    const two = logOf(["2026-02-01", null], ["2026-03-01", null]);
    expect(removePeriodRecord(two, "2026-02-01").records).toEqual([
      { start: "2026-03-01", end: null },
    ]);
    expect(removePeriodRecord(two, "2026-01-01")).toBe(two);
  });

  it("lists the newest records first", () => {
    const starts = Array.from(
      { length: 8 },
      (_, i) => [shiftDayKey("2025-01-01", i * 28), null] as [string, null],
    );
    const log = logOf(...starts);
    expect(recentPeriodRecords(log).map((record) => record.start)).toEqual(
      starts
        .slice(2)
        .reverse()
        .map(([start]) => start),
    );
    expect(recentPeriodRecords(log, 2)).toHaveLength(2);
    expect(recentPeriodRecords(log, 0)).toEqual([]);
  });
});

describe("periodStatus", () => {
  const log = logOf(["2026-03-01", null]);

  it.each([
    ["2026-02-28", { kind: "none" }],
    ["2026-03-01", { kind: "period", day: 1, start: "2026-03-01", end: "2026-03-05" }],
    ["2026-03-05", { kind: "period", day: 5, start: "2026-03-01", end: "2026-03-05" }],
    ["2026-03-11", { kind: "upcoming", next: "2026-03-29", daysUntil: 18 }],
    ["2026-03-29", { kind: "upcoming", next: "2026-03-29", daysUntil: 0 }],
    ["2026-03-31", { kind: "late", next: "2026-03-29", daysLate: 2 }],
    ["2026-05-13", { kind: "late", next: "2026-03-29", daysLate: 45 }],
    ["2026-05-14", { kind: "none" }],
    ["2026-02-30", { kind: "none" }],
  ])("on %s", (day, status) => {
    expect(periodStatus(log, day)).toEqual(status);
  });

  it("follows the cycle override", () => {
    expect(periodStatus(log, "2026-03-11", { cycleLengthOverride: 30 })).toEqual({
      kind: "upcoming",
      next: "2026-03-31",
      daysUntil: 20,
    });
  });
});

describe("period settings", () => {
  it("fills defaults and repairs members in order", () => {
    const settings = normalizePeriodSettings({
      reminderDaysBefore: 9,
      gender: "other",
      cycleLengthOverride: 30,
      periodLengthOverride: 13,
      showOnCalendar: "yes",
      reminderEnabled: true,
    });
    expect(settings).toEqual({
      ...DEFAULT_PERIOD_SETTINGS,
      reminderEnabled: true,
      cycleLengthOverride: 30,
    });
    expect(Object.keys(settings)).toEqual(Object.keys(DEFAULT_PERIOD_SETTINGS));
    expect(settings.ovulationEnabled).toBe(false);
    expect(normalizePeriodSettings([])).toEqual(DEFAULT_PERIOD_SETTINGS);
  });

  it.each([
    ["female", "female"],
    ["male", "male"],
    ["other", null],
    [undefined, null],
  ])("reads the gender %s", (value, gender) => {
    expect(normalizeGender(value)).toBe(gender);
  });
});
