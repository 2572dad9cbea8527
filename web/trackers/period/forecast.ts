// The cycle forecast over the period log: the next periods with their ovulation, fertile and
// PMS days, the phase of a day, the statistics and the status headline.
import {
  type PeriodLog,
  type PeriodRecord,
  type PeriodSettings,
  type PeriodStatus,
  dayKeyDistance,
  dayKeyIndex,
  estimateCycle,
  periodEndDay,
  shiftDayKey,
} from "../../calendar/dayMath";
import { fillPlaceholders } from "../../shell/localisation";

/** A forecast or phase older than this many days past the expected start is not shown. */
export const FORECAST_STALE_DAYS = 60;
export const FERTILE_AFTER_OVULATION_DAYS = 1;
export const MAX_FORECAST_COUNT = 36;
const OVULATION_BEFORE_PERIOD_DAYS = 14;
const FERTILE_BEFORE_OVULATION_DAYS = 5;
const PMS_DAYS = 5;
const USABLE_GAP_MIN = 18;
const USABLE_GAP_MAX = 50;

export type CycleOverrides = Pick<PeriodSettings, "cycleLengthOverride" | "periodLengthOverride">;

export interface ForecastCycle {
  periodStart: string;
  periodEnd: string;
  ovulationDay: string;
  fertileStart: string;
  fertileEnd: string;
  pmsStart: string;
  pmsEnd: string;
}

export type CyclePhaseName = "menstrual" | "follicular" | "fertile" | "ovulation" | "luteal";

export interface CyclePhase {
  phase: CyclePhaseName;
  cycleDay: number;
  cycleDays: number;
  periodDays: number;
  ovulationDay: string;
  fertileStart: string;
  fertileEnd: string;
  nextPeriodStart: string;
}

export interface CycleStatistics {
  avgCycle: number;
  avgPeriod: number;
  minCycle: number | null;
  maxCycle: number | null;
  cycleCount: number;
  recordCount: number;
}

export const PERIOD_PHASE_KEYS: Readonly<Record<CyclePhaseName, string>> = {
  menstrual: "couple.periodPhaseMenstrual",
  follicular: "couple.periodPhaseFollicular",
  fertile: "couple.periodPhaseFertile",
  ovulation: "couple.periodPhaseOvulation",
  luteal: "couple.periodPhaseLuteal",
};
export const PERIOD_FLOW_KEYS = {
  light: "couple.periodFlowLight",
  medium: "couple.periodFlowMedium",
  heavy: "couple.periodFlowHeavy",
} as const;
export const PERIOD_SYMPTOM_KEYS = {
  cramps: "couple.periodSymptomCramps",
  fatigue: "couple.periodSymptomFatigue",
  headache: "couple.periodSymptomHeadache",
  bloating: "couple.periodSymptomBloating",
  moodSwings: "couple.periodSymptomMoodSwings",
  backache: "couple.periodSymptomBackache",
} as const;

/** The overrides of the settings when either is set, else null. */
export function cycleOverrides(settings: Partial<PeriodSettings>): CycleOverrides | null {
  const { cycleLengthOverride = null, periodLengthOverride = null } = settings;
  if (cycleLengthOverride === null && periodLengthOverride === null) return null;
  return { cycleLengthOverride, periodLengthOverride };
}

/** The last record starting on or before the day, else the last record; null for an empty log. */
export function latestRecordFor(log: PeriodLog, day: string): PeriodRecord | null {
  const { records } = log;
  for (let i = records.length - 1; i >= 0; i -= 1) {
    if (records[i].start <= day) return records[i];
  }
  return records.length > 0 ? records[records.length - 1] : null;
}

function isStale(day: string, expectedStart: string): boolean {
  return dayKeyDistance(expectedStart, day) > FORECAST_STALE_DAYS;
}

export function forecastCycles(
  log: PeriodLog,
  day: string,
  count = 3,
  overrides: CycleOverrides | null = null,
): ForecastCycle[] {
  if (dayKeyIndex(day) === null || typeof count !== "number" || !(count >= 1)) return [];
  const base = latestRecordFor(log, day);
  if (!base) return [];
  const { cycleDays, periodDays } = estimateCycle(log, overrides ?? undefined);
  if (isStale(day, shiftDayKey(base.start, cycleDays))) return [];
  const cycles: ForecastCycle[] = [];
  const wanted = Math.min(MAX_FORECAST_COUNT, Math.floor(count));
  for (let i = 1; i <= wanted; i += 1) {
    const periodStart = shiftDayKey(base.start, cycleDays * i);
    const ovulationDay = shiftDayKey(periodStart, -OVULATION_BEFORE_PERIOD_DAYS);
    cycles.push({
      periodStart,
      periodEnd: shiftDayKey(periodStart, Math.max(1, periodDays) - 1),
      ovulationDay,
      fertileStart: shiftDayKey(ovulationDay, -FERTILE_BEFORE_OVULATION_DAYS),
      fertileEnd: shiftDayKey(ovulationDay, FERTILE_AFTER_OVULATION_DAYS),
      pmsStart: shiftDayKey(periodStart, -PMS_DAYS),
      pmsEnd: shiftDayKey(periodStart, -1),
    });
  }
  return cycles;
}

export function cyclePhase(
  log: PeriodLog,
  day: string,
  overrides: CycleOverrides | null = null,
): CyclePhase | null {
  if (dayKeyIndex(day) === null) return null;
  const base = latestRecordFor(log, day);
  if (!base || base.start > day) return null;
  const { cycleDays, periodDays } = estimateCycle(log, overrides ?? undefined);
  const nextPeriodStart = shiftDayKey(base.start, cycleDays);
  if (isStale(day, nextPeriodStart)) return null;
  const periodEnd = periodEndDay(base, periodDays);
  const ovulationDay = shiftDayKey(nextPeriodStart, -OVULATION_BEFORE_PERIOD_DAYS);
  const fertileStart = shiftDayKey(ovulationDay, -FERTILE_BEFORE_OVULATION_DAYS);
  const fertileEnd = shiftDayKey(ovulationDay, FERTILE_AFTER_OVULATION_DAYS);
  let phase: CyclePhaseName;
  if (day <= periodEnd) phase = "menstrual";
  else if (day === ovulationDay) phase = "ovulation";
  else if (day >= fertileStart && day <= fertileEnd) phase = "fertile";
  else if (day < fertileStart) phase = "follicular";
  else phase = "luteal";
  return {
    phase,
    cycleDay: dayKeyDistance(base.start, day) + 1,
    cycleDays,
    periodDays,
    ovulationDay,
    fertileStart,
    fertileEnd,
    nextPeriodStart,
  };
}

export function cycleStatistics(
  log: PeriodLog,
  overrides: CycleOverrides | null = null,
): CycleStatistics | null {
  const { records } = log;
  if (records.length === 0) return null;
  const gaps: number[] = [];
  for (let i = 1; i < records.length; i += 1) {
    const gap = dayKeyDistance(records[i - 1].start, records[i].start);
    if (gap >= USABLE_GAP_MIN && gap <= USABLE_GAP_MAX) gaps.push(gap);
  }
  const { cycleDays, periodDays } = estimateCycle(log, overrides ?? undefined);
  return {
    avgCycle: cycleDays,
    avgPeriod: periodDays,
    minCycle: gaps.length > 0 ? Math.min(...gaps) : null,
    maxCycle: gaps.length > 0 ? Math.max(...gaps) : null,
    cycleCount: gaps.length,
    recordCount: records.length,
  };
}

export interface Headline {
  key: string;
  fallback: string;
  count: number;
}

/** The key and English text of the status line; null when there is nothing to say. */
export function periodHeadline(status: PeriodStatus): Headline | null {
  switch (status.kind) {
    case "period":
      return { key: "couple.periodDay", fallback: "Period day {count}", count: status.day };
    case "upcoming":
      if (status.daysUntil <= 0)
        return { key: "couple.periodNextToday", fallback: "Expected today", count: 0 };
      if (status.daysUntil === 1)
        return { key: "couple.periodNextTomorrow", fallback: "Next expected tomorrow", count: 1 };
      return {
        key: "couple.periodNextIn",
        fallback: "Next in {count} days",
        count: status.daysUntil,
      };
    case "late":
      return { key: "couple.periodLate", fallback: "Days late: {count}", count: status.daysLate };
    default:
      return null;
  }
}

/** The headline written with the given translation of its key (its English text otherwise). */
export function headlineText(headline: Headline, translated?: string): string {
  return fillPlaceholders(translated ?? headline.fallback, { count: headline.count });
}
