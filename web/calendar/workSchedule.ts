// The user's work schedule (office hours, weekly or rotating shifts, shifts set per day), the
// monthly payday and the pay earned so far today. All times are local to the device.
import { formatDayKey, readDayKey } from "./dayMath";
import { dayNumber } from "./lunar";

export const WORK_MODES = ["fixed", "weekly", "rotation", "custom"] as const;
export const PAYDAY_SHIFTS = ["none", "early", "late"] as const;
export const REST_SEARCH_DAYS = 31;

const SHIFT_LIMIT = 6;
const SHIFT_ID_LIMIT = 40;
const SHIFT_NAME_LIMIT = 20;
const ROTATION_LIMIT = 28;
const CUSTOM_DAY_LIMIT = 400;
const SALARY_LIMIT = 1_000_000_000;
const CLOCK_TIME = /^(\d{1,2}):(\d{2})$/;
const CURRENCY_CODE = /^[A-Z]{3}$/;
const MONTH_KEY = /^\d{4}-(0[1-9]|1[0-2])$/;

export type WorkMode = (typeof WORK_MODES)[number];
export type PaydayShift = (typeof PAYDAY_SHIFTS)[number];

export interface WorkShift {
  id: string;
  name: string;
  start: string;
  end: string;
}

export interface WorkSchedule {
  start: string;
  end: string;
  workdays: number[];
  mode: WorkMode;
  shifts: WorkShift[];
  weekly: string[];
  rotationStart: string;
  rotation: string[];
  custom: Record<string, string>;
  payday: number | null;
  paydayShift: PaydayShift;
  paydayAvoidDays: number[];
  monthlySalary?: number;
  currencyCode?: string;
  salaryStartMonth?: string;
}

export interface TimeInterval {
  start: Date;
  end: Date;
}

export interface WorkStatus {
  phase: "working" | "beforeWork" | "afterWork" | "restDay";
  shift: TimeInterval | null;
  shiftName: string | null;
  nextChange: Date;
  todayIsWeekend: boolean;
  paydayInDays: number | null;
  restInDays: number | null;
  restIsWeekend: boolean;
}

export const DEFAULT_WORK_SCHEDULE: WorkSchedule = Object.freeze({
  start: "09:00",
  end: "18:00",
  workdays: [1, 2, 3, 4, 5],
  mode: "fixed",
  shifts: [],
  weekly: ["", "", "", "", "", "", ""],
  rotationStart: "",
  rotation: [],
  custom: {},
  payday: null,
  paydayShift: "none",
  paydayAvoidDays: [0, 6],
}) as WorkSchedule;

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

// "H:MM" or "HH:MM" with hours 0..23 and minutes 0..59, rewritten as "HH:MM".
function readClockTime(value: unknown): string | null {
  if (typeof value !== "string") return null;
  const match = CLOCK_TIME.exec(value);
  if (!match) return null;
  const hours = Number(match[1]);
  const minutes = Number(match[2]);
  if (hours > 23 || minutes > 59) return null;
  return `${String(hours).padStart(2, "0")}:${match[2]}`;
}

function clockMinutes(time: string): number {
  const [hours, minutes] = time.split(":").map(Number);
  return hours * 60 + minutes;
}

function readWeekdays(value: unknown): number[] | null {
  if (!Array.isArray(value)) return null;
  if (!value.every((day) => Number.isInteger(day) && day >= 0 && day <= 6)) return null;
  return [...new Set(value as number[])].sort((a, b) => a - b);
}

function readShifts(value: unknown): WorkShift[] {
  if (!Array.isArray(value)) return [];
  const shifts: WorkShift[] = [];
  for (const item of value) {
    if (shifts.length === SHIFT_LIMIT) break;
    if (!isRecord(item)) continue;
    const id = typeof item.id === "string" ? item.id.trim() : "";
    const name =
      typeof item.name === "string" ? Array.from(item.name.trim()).slice(0, SHIFT_NAME_LIMIT) : [];
    const start = readClockTime(item.start);
    const end = readClockTime(item.end);
    if (id.length < 1 || id.length > SHIFT_ID_LIMIT || name.length === 0) continue;
    if (!start || !end || start === end || shifts.some((shift) => shift.id === id)) continue;
    shifts.push({ id, name: name.join(""), start, end });
  }
  return shifts;
}

function readPaydayShift(value: Record<string, unknown>): PaydayShift {
  if ((PAYDAY_SHIFTS as readonly unknown[]).includes(value.paydayShift)) {
    return value.paydayShift as PaydayShift;
  }
  return value.paydayEarlyOnWeekend === true ? "early" : "none";
}

export function normalizeWorkSchedule(value: unknown): WorkSchedule | null {
  if (!isRecord(value)) return null;
  const start = readClockTime(value.start);
  const end = readClockTime(value.end);
  const workdays = readWeekdays(value.workdays);
  const payday = value.payday ?? null;
  const paydayValid =
    payday === null ||
    (typeof payday === "number" && Number.isInteger(payday) && payday >= 1 && payday <= 31);
  if (!start || !end || start === end || !workdays || workdays.length === 0) return null;
  if (!paydayValid) return null;

  const shifts = readShifts(value.shifts);
  const known = new Set(shifts.map((shift) => shift.id));
  const shiftId = (entry: unknown) => (typeof entry === "string" && known.has(entry) ? entry : "");
  const weekly =
    Array.isArray(value.weekly) && value.weekly.length === 7
      ? value.weekly.map(shiftId)
      : ["", "", "", "", "", "", ""];
  const rotation =
    Array.isArray(value.rotation) && value.rotation.length <= ROTATION_LIMIT
      ? value.rotation.map(shiftId)
      : [];
  const rotationStart =
    typeof value.rotationStart === "string" && readDayKey(value.rotationStart)
      ? value.rotationStart
      : "";
  const customDays = isRecord(value.custom)
    ? Object.entries(value.custom)
        .filter(([day, id]) => readDayKey(day) && typeof id === "string" && known.has(id))
        .sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0))
        .slice(-CUSTOM_DAY_LIMIT)
    : [];

  let mode: WorkMode = (WORK_MODES as readonly unknown[]).includes(value.mode)
    ? (value.mode as WorkMode)
    : "fixed";
  if (mode !== "fixed" && shifts.length === 0) mode = "fixed";
  if (mode === "rotation" && (rotation.length === 0 || !rotationStart)) mode = "fixed";

  const schedule: WorkSchedule = {
    start,
    end,
    workdays,
    mode,
    shifts,
    weekly,
    rotationStart,
    rotation,
    custom: Object.fromEntries(customDays) as Record<string, string>,
    payday: payday as number | null,
    paydayShift: readPaydayShift(value),
    paydayAvoidDays: readWeekdays(value.paydayAvoidDays) ?? [0, 6],
  };
  const salary = value.monthlySalary;
  const currency = value.currencyCode;
  if (
    typeof salary === "number" &&
    Number.isFinite(salary) &&
    salary > 0 &&
    salary <= SALARY_LIMIT &&
    typeof currency === "string" &&
    CURRENCY_CODE.test(currency)
  ) {
    schedule.monthlySalary = salary;
    schedule.currencyCode = currency;
    if (typeof value.salaryStartMonth === "string" && MONTH_KEY.test(value.salaryStartMonth)) {
      schedule.salaryStartMonth = value.salaryStartMonth;
    }
  }
  return schedule;
}

function localMidnight(date: Date, plusDays = 0): Date {
  return new Date(date.getFullYear(), date.getMonth(), date.getDate() + plusDays);
}

// Calendar days from one local date to another, whatever the clock changes in between.
function daysBetween(from: Date, to: Date): number {
  return (
    dayNumber(to.getFullYear(), to.getMonth() + 1, to.getDate()) -
    dayNumber(from.getFullYear(), from.getMonth() + 1, from.getDate())
  );
}

function isWeekend(date: Date): boolean {
  return date.getDay() === 0 || date.getDay() === 6;
}

function shiftIdOfDay(schedule: WorkSchedule, date: Date): string {
  switch (schedule.mode) {
    case "weekly":
      return schedule.weekly[date.getDay()] ?? "";
    case "rotation": {
      const start = readDayKey(schedule.rotationStart);
      const length = schedule.rotation.length;
      if (!start || length === 0) return "";
      const offset = daysBetween(new Date(start.year, start.month - 1, start.day), date);
      return schedule.rotation[((offset % length) + length) % length] ?? "";
    }
    case "custom":
      return (
        schedule.custom[formatDayKey(date.getFullYear(), date.getMonth() + 1, date.getDate())] ?? ""
      );
    default:
      return "";
  }
}

// The shift worked on the local day of the given date; office hours in fixed mode.
export function shiftOfDay(schedule: WorkSchedule, date: Date): WorkShift | null {
  if (schedule.mode === "fixed") {
    if (!schedule.workdays.includes(date.getDay())) return null;
    return { id: "", name: "", start: schedule.start, end: schedule.end };
  }
  const id = shiftIdOfDay(schedule, date);
  return (id && schedule.shifts.find((shift) => shift.id === id)) || null;
}

// The day's shift as instants; a shift that ends at or before its start ends the next day.
export function shiftInterval(schedule: WorkSchedule, date: Date): TimeInterval | null {
  const shift = shiftOfDay(schedule, date);
  if (!shift) return null;
  const startMinute = clockMinutes(shift.start);
  const endMinute = clockMinutes(shift.end);
  const year = date.getFullYear();
  const month = date.getMonth();
  const day = date.getDate() + (endMinute > startMinute ? 0 : 1);
  return {
    start: new Date(year, month, date.getDate(), 0, startMinute),
    end: new Date(year, month, day, 0, endMinute),
  };
}

// Month is 1..12.
export function workingDaysInMonth(schedule: WorkSchedule, year: number, month: number): number {
  const length = new Date(year, month, 0).getDate();
  let count = 0;
  for (let day = 1; day <= length; day++) {
    if (shiftOfDay(schedule, new Date(year, month - 1, day))) count++;
  }
  return count;
}

export function earnedToday(value: WorkSchedule, now: Date): number | null {
  const schedule = normalizeWorkSchedule(value);
  if (!schedule?.monthlySalary) return null;
  const midnight = localMidnight(now).getTime();
  let earned = 0;
  for (const day of [localMidnight(now, -1), localMidnight(now)]) {
    const interval = shiftInterval(schedule, day);
    if (!interval) continue;
    const start = interval.start.getTime();
    const end = interval.end.getTime();
    const worked = Math.min(end, now.getTime()) - Math.max(start, midnight);
    if (worked <= 0) continue;
    const days = workingDaysInMonth(schedule, day.getFullYear(), day.getMonth() + 1);
    earned += (worked / (end - start)) * (schedule.monthlySalary / days);
  }
  return earned;
}

// Month is 1..12. The payday moves off avoided weekdays when asked to, even into another month.
export function paydayInMonth(schedule: WorkSchedule, year: number, month: number): Date | null {
  if (schedule.payday === null) return null;
  const length = new Date(year, month, 0).getDate();
  const payday = new Date(year, month - 1, Math.min(schedule.payday, length));
  const avoid = schedule.paydayAvoidDays;
  if (schedule.paydayShift === "none" || avoid.length === 0 || avoid.length >= 7) return payday;
  const step = schedule.paydayShift === "early" ? -1 : 1;
  while (avoid.includes(payday.getDay())) payday.setDate(payday.getDate() + step);
  return payday;
}

export function nextPayday(schedule: WorkSchedule, now: Date): Date | null {
  const today = localMidnight(now).getTime();
  for (let offset = -1; offset <= 2; offset++) {
    const month = new Date(now.getFullYear(), now.getMonth() + offset, 1);
    const payday = paydayInMonth(schedule, month.getFullYear(), month.getMonth() + 1);
    if (payday && payday.getTime() >= today) return payday;
  }
  return null;
}

function contains(interval: TimeInterval | null, now: number): boolean {
  return !!interval && interval.start.getTime() <= now && now < interval.end.getTime();
}

export function workStatus(schedule: WorkSchedule, now: Date): WorkStatus {
  const at = now.getTime();
  const today = localMidnight(now);
  const yesterday = localMidnight(now, -1);
  const tomorrow = localMidnight(now, 1);
  const yesterdayShift = shiftInterval(schedule, yesterday);
  const todayShift = shiftInterval(schedule, today);

  const current = contains(yesterdayShift, at)
    ? yesterdayShift
    : contains(todayShift, at)
      ? todayShift
      : null;
  const changes = [yesterdayShift?.end, todayShift?.start, todayShift?.end, tomorrow]
    .filter((instant): instant is Date => !!instant && instant.getTime() > at)
    .map((instant) => instant.getTime());

  let phase: WorkStatus["phase"];
  if (current) phase = "working";
  else if (!todayShift) phase = "restDay";
  else if (at >= todayShift.start.getTime()) phase = "afterWork";
  else {
    const endedToday =
      !!yesterdayShift &&
      yesterdayShift.end.getTime() >= today.getTime() &&
      yesterdayShift.end.getTime() <= at;
    phase = endedToday ? "afterWork" : "beforeWork";
  }
  const shown = current ?? (todayShift && at < todayShift.start.getTime() ? todayShift : null);
  const named = shown && shown === yesterdayShift ? yesterday : today;
  const shiftName = shiftOfDay(schedule, named)?.name || null;

  let restInDays: number | null = null;
  let restIsWeekend = false;
  for (let offset = 0; offset < REST_SEARCH_DAYS; offset++) {
    const day = localMidnight(now, offset);
    if (!shiftOfDay(schedule, day)) {
      restInDays = offset;
      restIsWeekend = isWeekend(day);
      break;
    }
  }
  const payday = nextPayday(schedule, now);
  return {
    phase,
    shift: shown,
    shiftName,
    nextChange: new Date(Math.min(...changes)),
    todayIsWeekend: isWeekend(today),
    paydayInDays: payday ? daysBetween(today, payday) : null,
    restInDays,
    restIsWeekend,
  };
}
