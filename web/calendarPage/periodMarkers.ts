// The user's own period markers on the shown days, when period tracking shows them on the
// calendar.
import {
  normalizePeriodLog,
  normalizePeriodSettings,
  type PeriodLog,
  type PeriodSettings,
} from "../calendar/dayMath";
import type { TextLookup } from "../tasks/copy/keyedTexts";
import {
  periodCalendarMarkers,
  type MarkerMap,
  type PeriodMarker,
} from "../trackers/period/calendarMarkers";
import { cycleOverrides } from "../trackers/period/forecast";

export function calendarPeriodMarkers(
  periodLog: PeriodLog | undefined,
  periodSettings: PeriodSettings | undefined,
  first: string,
  last: string,
  today: string,
): MarkerMap {
  if (!periodLog || !periodSettings) return new Map();
  const settings = normalizePeriodSettings(periodSettings);
  const log = normalizePeriodLog(periodLog);
  if (
    !settings.showOnCalendar ||
    !settings.personalEnabled ||
    log.records.length === 0 ||
    settings.gender === "male"
  ) {
    return new Map();
  }
  const source = {
    owner: "me",
    log,
    config: cycleOverrides(settings),
    showPredicted: settings.predictionEnabled && settings.showPredictedOnCalendar,
    showOvulation: settings.ovulationEnabled && settings.showOvulationOnCalendar,
  };
  return periodCalendarMarkers([source], first, last, today);
}

const MARKER_KEYS = {
  actual: "couple.periodCalActual",
  predicted: "couple.periodCalPredicted",
  ovulation: "couple.periodCalOvulation",
  fertile: "couple.periodCalFertile",
} as const;

export function periodMarkerText(marker: PeriodMarker, lookup: TextLookup): string {
  return lookup(MARKER_KEYS[marker.kind]).replaceAll("{count}", String(marker.dayOfPeriod ?? 1));
}
