// Calendar-day arithmetic on day keys (YYYY-MM-DD), without time of day or time zone, and the
// account's period log built on it.

export const DAY_KEY_MIN = "1900-01-01";
export const DAY_KEY_MAX = "2100-12-31";

const DAY_MS = 86_400_000;
const DAY_KEY_PATTERN = /^(\d{4})-(\d{2})-(\d{2})$/;

export interface CalendarDay {
  year: number;
  month: number;
  day: number;
}

function pad(value: number, width: number): string {
  return String(value).padStart(width, "0");
}

export function formatDayKey(year: number, month: number, day: number): string {
  return `${pad(year, 4)}-${pad(month, 2)}-${pad(day, 2)}`;
}

function utcDayStart(year: number, month: number, day: number): number {
  const date = new Date(0);
  date.setUTCFullYear(year, month - 1, day);
  return date.getTime();
}

export function readDayKey(value: unknown): CalendarDay | null {
  if (typeof value !== "string") return null;
  const match = DAY_KEY_PATTERN.exec(value);
  if (!match || value < DAY_KEY_MIN || value > DAY_KEY_MAX) return null;
  const year = Number(match[1]);
  const month = Number(match[2]);
  const day = Number(match[3]);
  const date = new Date(utcDayStart(year, month, day));
  if (date.getUTCMonth() !== month - 1 || date.getUTCDate() !== day) return null;
  return { year, month, day };
}

export function dayKeyIndex(value: unknown): number | null {
  const parts = readDayKey(value);
  return parts ? utcDayStart(parts.year, parts.month, parts.day) / DAY_MS : null;
}

export function dayKeyFromIndex(index: number): string {
  if (!Number.isFinite(index)) return "1970-01-01";
  const date = new Date(Math.trunc(index) * DAY_MS);
  const year = date.getUTCFullYear();
  if (Number.isNaN(year) || year < 0 || year > 9999) return "1970-01-01";
  return formatDayKey(year, date.getUTCMonth() + 1, date.getUTCDate());
}

export function dayKeyDistance(from: string, to: string): number {
  const start = dayKeyIndex(from);
  const end = dayKeyIndex(to);
  return start === null || end === null ? 0 : end - start;
}

export function shiftDayKey(key: string, days: number): string {
  const index = dayKeyIndex(key);
  if (index === null || !Number.isFinite(days)) return key;
  const shifted = dayKeyFromIndex(index + Math.trunc(days));
  return readDayKey(shifted) ? shifted : key;
}

// ---------------------------------------------------------------------------------------------
// Period log

export const PERIOD_FLOWS = ["light", "medium", "heavy"] as const;
export const PERIOD_SYMPTOMS = [
  "cramps",
  "fatigue",
  "headache",
  "bloating",
  "moodSwings",
  "backache",
] as const;
export const PERIOD_MERGE_DAYS = 14;
export const PERIOD_MAX_DAYS = 10;
export const PERIOD_LATE_LIMIT = 45;

const MAX_RECORDS = 36;
const MAX_NOTE_CODE_POINTS = 120;
const MIN_CYCLE_DAYS = 18;
const MAX_CYCLE_DAYS = 50;
const ESTIMATE_SAMPLES = 6;
const DEFAULT_CYCLE_DAYS = 28;
const DEFAULT_PERIOD_DAYS = 5;

export type PeriodFlow = (typeof PERIOD_FLOWS)[number];
export type PeriodSymptom = (typeof PERIOD_SYMPTOMS)[number];

export interface PeriodRecord {
  start: string;
  end: string | null;
  flow?: PeriodFlow;
  symptoms?: PeriodSymptom[];
  note?: string;
  updatedAt?: string;
}

export interface PeriodLog {
  records: PeriodRecord[];
}

export const EMPTY_PERIOD_LOG: PeriodLog = Object.freeze({
  records: Object.freeze([]) as unknown as PeriodRecord[],
});

export interface PeriodSettings {
  gender: "female" | "male" | null;
  personalEnabled: boolean;
  showOnCalendar: boolean;
  predictionEnabled: boolean;
  showPredictedOnCalendar: boolean;
  ovulationEnabled: boolean;
  showOvulationOnCalendar: boolean;
  symptomsEnabled: boolean;
  reminderEnabled: boolean;
  reminderDaysBefore: number;
  cycleLengthOverride: number | null;
  periodLengthOverride: number | null;
  showPartnerOnCalendar: boolean;
}

export const DEFAULT_PERIOD_SETTINGS: PeriodSettings = Object.freeze({
  gender: null,
  personalEnabled: true,
  showOnCalendar: true,
  predictionEnabled: true,
  showPredictedOnCalendar: true,
  ovulationEnabled: false,
  showOvulationOnCalendar: true,
  symptomsEnabled: true,
  reminderEnabled: false,
  reminderDaysBefore: 2,
  cycleLengthOverride: null,
  periodLengthOverride: null,
  showPartnerOnCalendar: true,
});

export type PeriodStatus =
  | { kind: "none" }
  | { kind: "period"; day: number; start: string; end: string }
  | { kind: "upcoming"; next: string; daysUntil: number }
  | { kind: "late"; next: string; daysLate: number };

export interface CycleEstimate {
  cycleDays: number;
  periodDays: number;
}

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function isFlow(value: unknown): value is PeriodFlow {
  return (PERIOD_FLOWS as readonly unknown[]).includes(value);
}

function normalizeSymptoms(value: unknown): PeriodSymptom[] | undefined {
  if (!Array.isArray(value)) return undefined;
  const symptoms = PERIOD_SYMPTOMS.filter((symptom) => value.includes(symptom));
  return symptoms.length > 0 ? symptoms : undefined;
}

function normalizeNote(value: unknown): string | undefined {
  if (typeof value !== "string") return undefined;
  const cleaned = value.replace(/[\p{Cc}\u2028\u2029]/gu, " ").trim();
  const note = Array.from(cleaned).slice(0, MAX_NOTE_CODE_POINTS).join("");
  return note.length > 0 ? note : undefined;
}

function isReadableMoment(value: unknown): value is string {
  return typeof value === "string" && !Number.isNaN(Date.parse(value));
}

function normalizeRecord(value: unknown): PeriodRecord | null {
  if (!isPlainObject(value)) return null;
  const { start } = value;
  if (typeof start !== "string" || dayKeyIndex(start) === null) return null;
  const length = dayKeyIndex(value.end) === null ? -1 : dayKeyDistance(start, value.end as string);
  const end = length >= 0 && length <= PERIOD_MERGE_DAYS ? (value.end as string) : null;
  const record: PeriodRecord = { start, end };
  if (isFlow(value.flow)) record.flow = value.flow;
  const symptoms = normalizeSymptoms(value.symptoms);
  if (symptoms) record.symptoms = symptoms;
  const note = normalizeNote(value.note);
  if (note !== undefined) record.note = note;
  if (isReadableMoment(value.updatedAt)) record.updatedAt = value.updatedAt;
  return record;
}

export function normalizePeriodLog(value: unknown): PeriodLog {
  const input = isPlainObject(value) && Array.isArray(value.records) ? value.records : [];
  const byStart = new Map<string, PeriodRecord>();
  for (const element of input) {
    const record = normalizeRecord(element);
    if (record) byStart.set(record.start, record);
  }
  const records = [...byStart.values()].sort((a, b) => (a.start < b.start ? -1 : 1));
  return { records: records.slice(-MAX_RECORDS) };
}

function roundedMean(values: number[], fallback: number): number {
  const recent = values.slice(-ESTIMATE_SAMPLES);
  if (recent.length === 0) return fallback;
  return Math.round(recent.reduce((sum, value) => sum + value, 0) / recent.length);
}

function integerIn(value: unknown, min: number, max: number): value is number {
  return Number.isInteger(value) && (value as number) >= min && (value as number) <= max;
}

export function estimateCycle(log: PeriodLog, settings?: Partial<PeriodSettings>): CycleEstimate {
  const { records } = log;
  const cycles: number[] = [];
  for (let i = 1; i < records.length; i += 1) {
    const gap = dayKeyDistance(records[i - 1].start, records[i].start);
    if (gap >= MIN_CYCLE_DAYS && gap <= MAX_CYCLE_DAYS) cycles.push(gap);
  }
  const periods: number[] = [];
  for (const record of records) {
    if (record.end === null) continue;
    const days = dayKeyDistance(record.start, record.end) + 1;
    if (days >= 1 && days <= PERIOD_MAX_DAYS) periods.push(days);
  }
  const cycleOverride = settings?.cycleLengthOverride;
  const periodOverride = settings?.periodLengthOverride;
  return {
    cycleDays: integerIn(cycleOverride, MIN_CYCLE_DAYS, MAX_CYCLE_DAYS)
      ? cycleOverride
      : roundedMean(cycles, DEFAULT_CYCLE_DAYS),
    periodDays: integerIn(periodOverride, 1, 12)
      ? periodOverride
      : roundedMean(periods, DEFAULT_PERIOD_DAYS),
  };
}

export function periodEndDay(record: PeriodRecord, periodLength: number): string {
  if (record.end !== null) return record.end;
  const length = Number.isFinite(periodLength)
    ? Math.max(1, Math.round(periodLength))
    : DEFAULT_PERIOD_DAYS;
  return shiftDayKey(record.start, length - 1);
}

function latestRecordIndex(log: PeriodLog, day: string): number {
  for (let i = log.records.length - 1; i >= 0; i -= 1) {
    if (log.records[i].start <= day) return i;
  }
  return -1;
}

function replaceRecord(log: PeriodLog, index: number, record: PeriodRecord): PeriodLog {
  const records = log.records.slice();
  records[index] = record;
  return normalizePeriodLog({ records });
}

export function logPeriodDay(
  log: PeriodLog,
  day: string,
  settings?: Partial<PeriodSettings>,
): PeriodLog {
  if (dayKeyIndex(day) === null) return log;
  const latest = latestRecordIndex(log, day);
  if (latest >= 0 && dayKeyDistance(log.records[latest].start, day) <= PERIOD_MERGE_DAYS) {
    const record = log.records[latest];
    if (day <= periodEndDay(record, estimateCycle(log, settings).periodDays)) return log;
    return replaceRecord(log, latest, { ...record, end: day });
  }
  const following = log.records.findIndex(
    (record) => record.start > day && dayKeyDistance(day, record.start) <= PERIOD_MERGE_DAYS,
  );
  if (following >= 0) {
    const record = log.records[following];
    const end =
      record.end !== null && dayKeyDistance(day, record.end) < PERIOD_MERGE_DAYS + 1
        ? record.end
        : null;
    return replaceRecord(log, following, { ...record, start: day, end });
  }
  return normalizePeriodLog({ records: [...log.records, { start: day, end: null }] });
}

export function endPeriodOn(log: PeriodLog, day: string): PeriodLog {
  if (dayKeyIndex(day) === null) return log;
  const latest = latestRecordIndex(log, day);
  if (latest < 0) return log;
  const record = log.records[latest];
  if (dayKeyDistance(record.start, day) > PERIOD_MERGE_DAYS || record.end === day) return log;
  return replaceRecord(log, latest, { ...record, end: day });
}

export interface PeriodRecordChange {
  flow?: unknown;
  symptoms?: unknown;
  note?: unknown;
}

export function updatePeriodRecord(
  log: PeriodLog,
  start: string,
  change: PeriodRecordChange,
): PeriodLog {
  const index = log.records.findIndex((record) => record.start === start);
  if (index < 0) return log;
  const record: PeriodRecord = { ...log.records[index] };
  if ("flow" in change) {
    if (isFlow(change.flow)) record.flow = change.flow;
    else delete record.flow;
  }
  if ("symptoms" in change) {
    const symptoms = normalizeSymptoms(change.symptoms);
    if (symptoms) record.symptoms = symptoms;
    else delete record.symptoms;
  }
  if ("note" in change) {
    const note = normalizeNote(change.note);
    if (note !== undefined) record.note = note;
    else delete record.note;
  }
  record.updatedAt = new Date().toISOString();
  return replaceRecord(log, index, record);
}

export function removePeriodRecord(log: PeriodLog, start: string): PeriodLog {
  if (!log.records.some((record) => record.start === start)) return log;
  return normalizePeriodLog({ records: log.records.filter((record) => record.start !== start) });
}

export function periodStatus(
  log: PeriodLog,
  day: string,
  settings?: Partial<PeriodSettings>,
): PeriodStatus {
  if (dayKeyIndex(day) === null) return { kind: "none" };
  const latest = latestRecordIndex(log, day);
  if (latest < 0) return { kind: "none" };
  const record = log.records[latest];
  const { cycleDays, periodDays } = estimateCycle(log, settings);
  const end = periodEndDay(record, periodDays);
  if (day <= end) {
    return { kind: "period", day: dayKeyDistance(record.start, day) + 1, start: record.start, end };
  }
  const next = shiftDayKey(record.start, cycleDays);
  if (day <= next) return { kind: "upcoming", next, daysUntil: dayKeyDistance(day, next) };
  const daysLate = dayKeyDistance(next, day);
  return daysLate > PERIOD_LATE_LIMIT ? { kind: "none" } : { kind: "late", next, daysLate };
}

export function recentPeriodRecords(log: PeriodLog, count = 6): PeriodRecord[] {
  const wanted = Number.isFinite(count) ? Math.max(0, Math.trunc(count)) : 0;
  return log.records.slice(log.records.length - wanted).reverse();
}

export function normalizeGender(value: unknown): PeriodSettings["gender"] {
  return value === "female" || value === "male" ? value : null;
}

export function normalizePeriodSettings(value: unknown): PeriodSettings {
  const input = isPlainObject(value) ? value : {};
  const flag = (key: keyof PeriodSettings): boolean => {
    const given = input[key];
    return typeof given === "boolean" ? given : (DEFAULT_PERIOD_SETTINGS[key] as boolean);
  };
  return {
    gender: normalizeGender(input.gender),
    personalEnabled: flag("personalEnabled"),
    showOnCalendar: flag("showOnCalendar"),
    predictionEnabled: flag("predictionEnabled"),
    showPredictedOnCalendar: flag("showPredictedOnCalendar"),
    ovulationEnabled: flag("ovulationEnabled"),
    showOvulationOnCalendar: flag("showOvulationOnCalendar"),
    symptomsEnabled: flag("symptomsEnabled"),
    reminderEnabled: flag("reminderEnabled"),
    reminderDaysBefore: integerIn(input.reminderDaysBefore, 1, 7) ? input.reminderDaysBefore : 2,
    cycleLengthOverride: integerIn(input.cycleLengthOverride, MIN_CYCLE_DAYS, MAX_CYCLE_DAYS)
      ? input.cycleLengthOverride
      : null,
    periodLengthOverride: integerIn(input.periodLengthOverride, 1, 12)
      ? input.periodLengthOverride
      : null,
    showPartnerOnCalendar: flag("showPartnerOnCalendar"),
  };
}
