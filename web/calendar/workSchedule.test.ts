import { describe, expect, it } from "vitest";
import {
  DEFAULT_WORK_SCHEDULE,
  earnedToday,
  nextPayday,
  normalizeWorkSchedule,
  paydayInMonth,
  shiftInterval,
  shiftOfDay,
  workStatus,
  workingDaysInMonth,
  type WorkSchedule,
} from "./workSchedule";

function schedule(fields: Record<string, unknown>): WorkSchedule {
  const normalized = normalizeWorkSchedule({ ...DEFAULT_WORK_SCHEDULE, ...fields });
  if (!normalized) throw new Error("invalid fixture");
  return normalized;
}

function at(key: string, hours = 0, minutes = 0): Date {
  const [year, month, day] = key.split("-").map(Number);
  return new Date(year, month - 1, day, hours, minutes);
}

function localKey(date: Date | null): string | null {
  if (!date) return null;
  const pad = (value: number) => String(value).padStart(2, "0");
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

const NIGHT = { id: "n", name: "Night", start: "22:00", end: "06:00" };
// A night shift on Mondays only.
const mondayNights = () =>
  schedule({ mode: "weekly", shifts: [NIGHT], weekly: ["", "n", "", "", "", "", ""] });

describe("normalizeWorkSchedule", () => {
  it("rewrites times and sorts unique workdays", () => {
    expect(normalizeWorkSchedule({ start: "9:00", end: "17:30", workdays: [5, 1, 1, 3] })).toEqual({
      ...DEFAULT_WORK_SCHEDULE,
      end: "17:30",
      workdays: [1, 3, 5],
    });
  });

  it.each([
    ["not an object", null],
    ["equal start and end", { start: "09:00", end: "9:00", workdays: [1] }],
    ["an hour of 24", { start: "24:00", end: "09:00", workdays: [1] }],
    ["no workdays", { start: "09:00", end: "18:00", workdays: [] }],
    ["a weekday of 7", { start: "09:00", end: "18:00", workdays: [1, 7] }],
    ["a payday of 0", { start: "09:00", end: "18:00", workdays: [1], payday: 0 }],
    ["a payday of 1.5", { start: "09:00", end: "18:00", workdays: [1], payday: 1.5 }],
    ["a payday as text", { start: "09:00", end: "18:00", workdays: [1], payday: "5" }],
  ])("refuses %s", (_, value) => {
    expect(normalizeWorkSchedule(value)).toBeNull();
  });

  it("keeps the first six valid shifts and drops references to others", () => {
    const shifts = [
      { id: "dup", name: "A", start: "08:00", end: "16:00" },
      { id: "dup", name: "B", start: "08:00", end: "16:00" },
      { id: "same", name: "C", start: "08:00", end: "08:00" },
      { id: "noname", name: " ", start: "08:00", end: "16:00" },
      "junk",
      ...["s1", "s2", "s3", "s4", "s5", "s6"].map((id) => ({
        id: ` ${id} `,
        name: "A very long shift name indeed",
        start: "7:05",
        end: "15:00",
      })),
    ];
    const result = schedule({
      mode: "weekly",
      shifts,
      weekly: ["dup", "s1", "s6", "gone", 3, "", "s5"],
      rotation: ["s2", "x"],
      custom: { "2025-01-02": "s1", "2025-02-30": "s1", "2025-01-01": "s5", "2025-01-03": "x" },
    });
    expect(result.shifts.map((shift) => shift.id)).toEqual(["dup", "s1", "s2", "s3", "s4", "s5"]);
    expect(result.shifts[1]).toEqual({
      id: "s1",
      name: "A very long shift na",
      start: "07:05",
      end: "15:00",
    });
    expect(result.weekly).toEqual(["dup", "s1", "", "", "", "", "s5"]);
    expect(result.rotation).toEqual(["s2", ""]);
    expect(result.custom).toEqual({ "2025-01-01": "s5", "2025-01-02": "s1" });
    expect(Object.keys(result.custom)).toEqual(["2025-01-01", "2025-01-02"]);
  });

  it("keeps only the 400 latest custom days", () => {
    const custom: Record<string, string> = {};
    for (let day = 0; day < 410; day++) {
      custom[localKey(new Date(2024, 0, 1 + day))!] = "n";
    }
    const result = schedule({ mode: "custom", shifts: [NIGHT], custom });
    const days = Object.keys(result.custom);
    expect(days).toHaveLength(400);
    expect(days[0]).toBe("2024-01-11");
    expect(days.at(-1)).toBe("2025-02-13");
  });

  it.each([
    ["an unknown mode", { mode: "shifts", shifts: [NIGHT] }, "fixed"],
    ["weekly without shifts", { mode: "weekly" }, "fixed"],
    ["rotation without a start", { mode: "rotation", shifts: [NIGHT], rotation: ["n"] }, "fixed"],
    [
      "rotation without entries",
      { mode: "rotation", shifts: [NIGHT], rotationStart: "2025-01-01" },
      "fixed",
    ],
    [
      "a rotation of 29 days",
      {
        mode: "rotation",
        shifts: [NIGHT],
        rotationStart: "2025-01-01",
        rotation: Array(29).fill("n"),
      },
      "fixed",
    ],
    ["custom with shifts", { mode: "custom", shifts: [NIGHT] }, "custom"],
  ])("reads %s as %s", (_, fields, mode) => {
    expect(schedule(fields).mode).toBe(mode);
  });

  it.each([
    [{ paydayShift: "late" }, "late"],
    [{ paydayShift: "sideways", paydayEarlyOnWeekend: true }, "early"],
    [{ paydayShift: undefined, paydayEarlyOnWeekend: "yes" }, "none"],
  ])("reads payday shift %o as %s", (fields, expected) => {
    expect(schedule(fields).paydayShift).toBe(expected);
  });

  it.each([
    [[], []],
    [
      [5, 0],
      [0, 5],
    ],
    ["weekends", [0, 6]],
    [[8], [0, 6]],
  ])("reads avoided payday weekdays %o as %o", (value, expected) => {
    expect(schedule({ paydayAvoidDays: value }).paydayAvoidDays).toEqual(expected);
  });

  it.each([
    [{ monthlySalary: 5000, currencyCode: "EUR", salaryStartMonth: "2025-03" }, true, true],
    [{ monthlySalary: 5000, currencyCode: "EUR", salaryStartMonth: "2025-13" }, true, false],
    [{ monthlySalary: 5000, currencyCode: "eur", salaryStartMonth: "2025-03" }, false, false],
    [{ monthlySalary: 0, currencyCode: "EUR" }, false, false],
    [{ monthlySalary: 1_000_000_001, currencyCode: "EUR" }, false, false],
  ])("salary fields %o kept: %s, start month: %s", (fields, salary, startMonth) => {
    const result = schedule(fields);
    expect("monthlySalary" in result && "currencyCode" in result).toBe(salary);
    expect("salaryStartMonth" in result).toBe(startMonth);
  });
});

describe("shifts of days", () => {
  it("uses office hours on workdays in fixed mode", () => {
    const fixed = schedule({});
    expect(shiftOfDay(fixed, at("2025-03-03"))).toEqual({
      id: "",
      name: "",
      start: "09:00",
      end: "18:00",
    });
    expect(shiftOfDay(fixed, at("2025-03-02"))).toBeNull();
    expect(workingDaysInMonth(fixed, 2024, 11)).toBe(21);
  });

  it.each([
    ["2025-03-01", "a"],
    ["2025-03-04", "d"],
    ["2025-03-05", "a"],
    ["2025-02-28", "d"],
    ["2025-02-25", "a"],
    // Across the change to daylight saving time in New York and Europe.
    ["2025-04-01", "d"],
  ])("a four-shift rotation from 2025-03-01 works %s on shift %s", (day, id) => {
    const shifts = ["a", "b", "c", "d"].map((shiftId) => ({
      id: shiftId,
      name: shiftId.toUpperCase(),
      start: "08:00",
      end: "16:00",
    }));
    const rotation = schedule({
      mode: "rotation",
      shifts,
      rotationStart: "2025-03-01",
      rotation: ["a", "b", "c", "d"],
    });
    expect(shiftOfDay(rotation, at(day, 12))?.id).toBe(id);
  });

  it("reads custom days and treats an empty rotation slot as a day off", () => {
    const custom = schedule({ mode: "custom", shifts: [NIGHT], custom: { "2025-03-05": "n" } });
    expect(shiftOfDay(custom, at("2025-03-05", 23))?.id).toBe("n");
    expect(shiftOfDay(custom, at("2025-03-06"))).toBeNull();
    const rotation = schedule({
      mode: "rotation",
      shifts: [NIGHT],
      rotationStart: "2025-03-01",
      rotation: ["n", ""],
    });
    expect(shiftOfDay(rotation, at("2025-03-02"))).toBeNull();
    expect(workingDaysInMonth(rotation, 2025, 3)).toBe(16);
  });

  it("ends a shift the next day when its end is not after its start", () => {
    expect(shiftInterval(mondayNights(), at("2025-03-03"))).toEqual({
      start: at("2025-03-03", 22),
      end: at("2025-03-04", 6),
    });
    expect(shiftInterval(schedule({}), at("2025-03-03"))).toEqual({
      start: at("2025-03-03", 9),
      end: at("2025-03-03", 18),
    });
    expect(shiftInterval(schedule({}), at("2025-03-08"))).toBeNull();
  });
});

describe("paydays", () => {
  // 2024-11-30 is a Saturday and 2024-12-01 a Sunday.
  it.each([
    ["none", "2024-11-30"],
    ["early", "2024-11-29"],
    ["late", "2024-12-02"],
  ])("a payday on the 31st shifted %s in November 2024 falls on %s", (paydayShift, expected) => {
    expect(localKey(paydayInMonth(schedule({ payday: 31, paydayShift }), 2024, 11))).toBe(expected);
  });

  it.each([
    ["no avoided days", { payday: 30, paydayShift: "early", paydayAvoidDays: [] }, "2024-11-30"],
    [
      "all days avoided",
      { payday: 30, paydayShift: "early", paydayAvoidDays: [0, 1, 2, 3, 4, 5, 6] },
      "2024-11-30",
    ],
    ["no payday", { payday: null }, null],
  ])("with %s", (_, fields, expected) => {
    expect(localKey(paydayInMonth(schedule(fields), 2024, 11))).toBe(expected);
  });

  it.each([
    // November's payday moved into December still counts.
    ["2024-12-01", "2024-12-02"],
    ["2024-12-02", "2024-12-02"],
    ["2024-12-03", "2024-12-31"],
  ])("on %s the next payday is %s", (today, expected) => {
    const paid = schedule({ payday: 31, paydayShift: "late" });
    expect(localKey(nextPayday(paid, at(today, 15)))).toBe(expected);
  });
});

describe("earnedToday", () => {
  const shifts = [{ id: "s", name: "Early", start: "00:00", end: "12:00" }];
  const salary = { monthlySalary: 3100, currencyCode: "USD" };

  it("is none without a salary", () => {
    expect(earnedToday(schedule({}), at("2025-03-03", 12))).toBeNull();
  });

  it("shares the day's pay by the real time worked on a daylight-saving day", () => {
    // The only working day of March 2025; New York moves its clocks on that day.
    const paid = schedule({ mode: "custom", shifts, custom: { "2025-03-09": "s" }, ...salary });
    const { start, end } = shiftInterval(paid, at("2025-03-09"))!;
    const halfway = new Date((start.getTime() + end.getTime()) / 2);
    expect(earnedToday(paid, at("2025-03-09", 12))).toBeCloseTo(3100);
    expect(earnedToday(paid, halfway)).toBeCloseTo(1550);
    expect(earnedToday(paid, at("2025-03-10", 1))).toBe(0);
    if (process.env.TZ === "America/New_York") {
      // 06:00 is five real hours into an eleven-hour shift.
      expect(earnedToday(paid, at("2025-03-09", 6))).toBeCloseTo((3100 * 5) / 11);
    }
  });

  it("adds the part of yesterday's night shift worked after midnight", () => {
    const paid = schedule({
      mode: "custom",
      shifts: [NIGHT],
      custom: { "2025-02-28": "n", "2025-03-01": "n", "2025-03-02": "n" },
      monthlySalary: 3000,
      currencyCode: "USD",
    });
    // Four of February's eight hours; February has one working day.
    expect(earnedToday(paid, at("2025-03-01", 4))).toBeCloseTo(1500);
    // All six hours after midnight plus one of today's eight; March has two working days.
    expect(earnedToday(paid, at("2025-03-01", 23))).toBeCloseTo(2250 + 187.5);
  });
});

describe("workStatus", () => {
  it("keeps a night shift working past midnight and changes at its end", () => {
    const nights = mondayNights();
    expect(workStatus(nights, at("2025-03-04", 2))).toMatchObject({
      phase: "working",
      shift: { start: at("2025-03-03", 22), end: at("2025-03-04", 6) },
      shiftName: "Night",
      nextChange: at("2025-03-04", 6),
    });
    expect(workStatus(nights, at("2025-03-04", 6))).toMatchObject({
      phase: "restDay",
      shift: null,
      shiftName: null,
      nextChange: at("2025-03-05"),
      restInDays: 0,
      restIsWeekend: false,
    });
  });

  it("follows an office day from morning to evening", () => {
    const office = schedule({ payday: 10 });
    const cases: [number, string, Date | null, Date][] = [
      [8, "beforeWork", at("2025-03-03", 9), at("2025-03-03", 9)],
      [9, "working", at("2025-03-03", 9), at("2025-03-03", 18)],
      [18, "afterWork", null, at("2025-03-04")],
    ];
    for (const [hour, phase, shiftStart, nextChange] of cases) {
      const status = workStatus(office, at("2025-03-03", hour));
      expect(status.phase).toBe(phase);
      expect(status.shift?.start ?? null).toEqual(shiftStart);
      expect(status.nextChange).toEqual(nextChange);
      expect(status.shiftName).toBeNull();
      expect(status).toMatchObject({
        todayIsWeekend: false,
        paydayInDays: 7,
        restInDays: 5,
        restIsWeekend: true,
      });
    }
  });

  it("reads after work between last night's shift and tonight's", () => {
    const everyNight = schedule({ mode: "weekly", shifts: [NIGHT], weekly: Array(7).fill("n") });
    expect(workStatus(everyNight, at("2025-03-04", 7))).toMatchObject({
      phase: "afterWork",
      shift: { start: at("2025-03-04", 22), end: at("2025-03-05", 6) },
      shiftName: "Night",
      nextChange: at("2025-03-04", 22),
      restInDays: null,
      restIsWeekend: false,
    });
  });

  it("rests on a weekend without a payday", () => {
    expect(workStatus(schedule({}), at("2025-03-08", 10))).toMatchObject({
      phase: "restDay",
      shift: null,
      todayIsWeekend: true,
      paydayInDays: null,
      restInDays: 0,
      restIsWeekend: true,
    });
  });
});
