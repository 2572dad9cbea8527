// The period markers the calendar draws: recorded periods, forecast periods and the fertile
// window with its ovulation day, one marker per owner and day.
import {
  type PeriodLog,
  dayKeyDistance,
  dayKeyIndex,
  estimateCycle,
  periodEndDay,
  shiftDayKey,
} from "../../calendar/dayMath";
import {
  type CycleOverrides,
  FORECAST_STALE_DAYS,
  forecastCycles,
  latestRecordFor,
} from "./forecast";

export type MarkerKind = "actual" | "predicted" | "ovulation" | "fertile";

export const MARKER_PRIORITY: Readonly<Record<MarkerKind, number>> = {
  actual: 4,
  predicted: 3,
  ovulation: 2,
  fertile: 1,
};

export interface PeriodMarker {
  kind: MarkerKind;
  owner: string;
  ownerName?: string;
  dayOfPeriod?: number;
}

export interface MarkerSource {
  owner: string;
  ownerName?: string;
  log: PeriodLog;
  config: CycleOverrides | null;
  showPredicted: boolean;
  showOvulation: boolean;
}

export type MarkerMap = Map<string, PeriodMarker[]>;

const MAX_MARKER_CYCLES = 18;

function addMarker(map: MarkerMap, day: string, marker: PeriodMarker): void {
  const list = map.get(day) ?? [];
  const index = list.findIndex((existing) => existing.owner === marker.owner);
  if (index < 0) list.push(marker);
  else if (MARKER_PRIORITY[marker.kind] > MARKER_PRIORITY[list[index].kind]) list[index] = marker;
  map.set(day, list);
}

function markSpan(
  map: MarkerMap,
  from: string,
  to: string,
  range: { fromDay: string; toDay: string },
  marker: (dayOfSpan: number) => PeriodMarker,
): void {
  const length = dayKeyDistance(from, to) + 1;
  for (let i = 0; i < length; i += 1) {
    const day = shiftDayKey(from, i);
    if (day >= range.fromDay && day <= range.toDay) addMarker(map, day, marker(i + 1));
  }
}

export function periodCalendarMarkers(
  sources: readonly MarkerSource[],
  fromDay: string,
  toDay: string,
  today?: string,
): MarkerMap {
  const map: MarkerMap = new Map();
  if (dayKeyIndex(fromDay) === null || dayKeyIndex(toDay) === null || toDay < fromDay) return map;
  const reference = dayKeyIndex(today) !== null ? (today as string) : toDay;
  const range = { fromDay, toDay };
  for (const source of sources) {
    const { log, owner, ownerName } = source;
    if (log.records.length === 0) continue;
    const who = ownerName === undefined ? { owner } : { owner, ownerName };
    const { cycleDays, periodDays } = estimateCycle(log, source.config ?? undefined);
    for (const record of log.records) {
      markSpan(map, record.start, periodEndDay(record, periodDays), range, (dayOfPeriod) => ({
        kind: "actual",
        ...who,
        dayOfPeriod,
      }));
    }
    if (!source.showPredicted && !source.showOvulation) continue;
    const base = latestRecordFor(log, reference);
    if (!base) continue;
    const expected = shiftDayKey(base.start, cycleDays);
    if (dayKeyDistance(expected, reference) > FORECAST_STALE_DAYS) continue;
    const span = Math.ceil(dayKeyDistance(base.start, toDay) / Math.max(18, cycleDays)) + 1;
    const count = Math.min(MAX_MARKER_CYCLES, Math.max(3, span));
    for (const cycle of forecastCycles(log, reference, count, source.config)) {
      if (source.showPredicted) {
        markSpan(map, cycle.periodStart, cycle.periodEnd, range, (dayOfPeriod) => ({
          kind: "predicted",
          ...who,
          dayOfPeriod,
        }));
      }
      if (source.showOvulation) {
        markSpan(map, cycle.fertileStart, cycle.fertileEnd, range, (dayOfSpan) => ({
          kind:
            shiftDayKey(cycle.fertileStart, dayOfSpan - 1) === cycle.ovulationDay
              ? "ovulation"
              : "fertile",
          ...who,
        }));
      }
    }
  }
  return map;
}
