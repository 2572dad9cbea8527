// The life clock: the user's lifespan mapped onto one 24-hour day, and the exact age shown
// beside it. Dates are counted as days of the proleptic Gregorian calendar.
import { dayNumber } from "../calendar/lunar";
import { isRealDate } from "../tasks/dates";

export interface LifeClock {
  birthDate: string;
  lifespanYears: number;
}

export type LifeClockPeriod = "dawn" | "morning" | "noon" | "afternoon" | "evening" | "night";

export type LifeClockState =
  | { kind: "invalid" }
  | {
      kind: "running";
      minutes: number;
      hour: number;
      minute: number;
      period: LifeClockPeriod;
      lifePercent: number;
      yearPercent: number;
      ageYears: number;
    }
  | { kind: "overtime"; overtimeYear: number; yearPercent: number; ageYears: number };

export interface ExactAge {
  years: number;
  dayOfLife: number;
  msSinceMidnight: number;
}

export const DEFAULT_LIFE_CLOCK: LifeClock = Object.freeze({
  birthDate: "1995-01-01",
  lifespanYears: 80,
});
export const LIFESPAN_MIN = 60;
export const LIFESPAN_MAX = 100;

const DAY_KEY = /^(\d{4,})-(\d{2})-(\d{2})$/;
const PERIOD_ENDS: [number, LifeClockPeriod][] = [
  [360, "dawn"],
  [660, "morning"],
  [780, "noon"],
  [1020, "afternoon"],
  [1140, "evening"],
];

interface Day {
  year: number;
  month: number;
  day: number;
}

// A real day from 1900 on; the year has no upper limit.
function readBirthDate(value: unknown): Day | null {
  if (typeof value !== "string") return null;
  const match = DAY_KEY.exec(value);
  if (!match) return null;
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  if (year < 1900 || !isRealDate(year, month, day)) return null;
  return { year, month, day };
}

/** A lifespan as stored: 80 for a non-number, else rounded into 60..100. */
export function clampLifespan(value: unknown): number {
  if (typeof value !== "number" || !Number.isFinite(value)) return DEFAULT_LIFE_CLOCK.lifespanYears;
  return Math.min(LIFESPAN_MAX, Math.max(LIFESPAN_MIN, Math.round(value)));
}

/** The stored life clock, or the starting one when it is missing or its birth date invalid. */
export function readLifeClock(value: unknown): LifeClock {
  if (typeof value !== "object" || value === null) return { ...DEFAULT_LIFE_CLOCK };
  const { birthDate, lifespanYears } = value as Record<string, unknown>;
  if (!readBirthDate(birthDate)) return { ...DEFAULT_LIFE_CLOCK };
  return { birthDate: birthDate as string, lifespanYears: clampLifespan(lifespanYears) };
}

function isLeapYear(year: number): boolean {
  return (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
}

// The birthday in a year; 29 February counts as 28 February in common years.
function birthdayIn(birth: Day, year: number): Day {
  const day = birth.month === 2 && birth.day === 29 && !isLeapYear(year) ? 28 : birth.day;
  return { year, month: birth.month, day };
}

const number = (day: Day) => dayNumber(day.year, day.month, day.day);

function ageOn(birth: Day, today: Day): number {
  const beforeBirthday = number(today) < number(birthdayIn(birth, today.year));
  return today.year - birth.year - (beforeBirthday ? 1 : 0);
}

function readToday(today: string): Day | null {
  const match = DAY_KEY.exec(today);
  if (!match) return null;
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  return isRealDate(year, month, day) ? { year, month, day } : null;
}

/** The life clock on a day (a day key). */
export function lifeClockState(
  birthDate: string,
  lifespanYears: number,
  todayKey: string,
): LifeClockState {
  const birth = readBirthDate(birthDate);
  const today = readToday(todayKey);
  if (!birth || !today || number(birth) > number(today)) return { kind: "invalid" };

  const age = ageOn(birth, today);
  const yearStart = dayNumber(today.year, 1, 1);
  const yearLength = dayNumber(today.year + 1, 1, 1) - yearStart;
  const yearPercent = Math.floor(((number(today) - yearStart) * 100) / yearLength);
  if (age >= lifespanYears) {
    return { kind: "overtime", overtimeYear: age - lifespanYears + 1, yearPercent, ageYears: age };
  }

  const last = number(birthdayIn(birth, birth.year + age));
  const length = number(birthdayIn(birth, birth.year + age + 1)) - last;
  const elapsed = age * length + (number(today) - last);
  const total = lifespanYears * length;
  const minutes = Math.floor((elapsed * 1440) / total);
  return {
    kind: "running",
    minutes,
    hour: Math.floor(minutes / 60),
    minute: minutes % 60,
    period: PERIOD_ENDS.find(([end]) => minutes < end)?.[1] ?? "night",
    lifePercent: Math.floor((elapsed * 100) / total),
    yearPercent,
    ageYears: age,
  };
}

const localMidnight = (day: Day) => new Date(day.year, day.month - 1, day.day);

/**
 * The age in years with the share of the current year of life (between the local midnights of
 * the last and the next birthday), the day of life (the birth day is day 1) and the
 * milliseconds since local midnight; null for an invalid or future birth date.
 */
export function exactAge(birthDate: string, now: Date): ExactAge | null {
  const birth = readBirthDate(birthDate);
  if (!birth || Number.isNaN(now.getTime())) return null;
  const today = { year: now.getFullYear(), month: now.getMonth() + 1, day: now.getDate() };
  if (number(birth) > number(today)) return null;
  const age = ageOn(birth, today);
  const last = localMidnight(birthdayIn(birth, birth.year + age)).getTime();
  const next = localMidnight(birthdayIn(birth, birth.year + age + 1)).getTime();
  return {
    years: age + (now.getTime() - last) / (next - last),
    dayOfLife: number(today) - number(birth) + 1,
    msSinceMidnight: now.getTime() - localMidnight(today).getTime(),
  };
}
