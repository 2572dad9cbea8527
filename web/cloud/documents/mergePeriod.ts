// Merges of the period documents: records matched by their start day, settings member by
// member, and a deletion on either side wins over an edit.
import {
  DEFAULT_PERIOD_SETTINGS,
  normalizePeriodLog,
  normalizePeriodSettings,
  type PeriodRecord,
  type PeriodSettings,
} from "../../calendar/dayMath";
import { canonicalEqual, FORBIDDEN_KEYS, isPlainObject, safeCopy } from "./documentEquality";

export interface CloudPeriodLog {
  records: PeriodRecord[];
  sectionHidden: boolean;
}

export const EMPTY_CLOUD_PERIOD_LOG: CloudPeriodLog = Object.freeze({
  records: [],
  sectionHidden: false,
});

/** A cloud period log document read into its normal form; anything but a plain object fails. */
export function parseCloudPeriodLog(value: unknown): CloudPeriodLog {
  if (!isPlainObject(value)) throw new Error("Invalid cloud period log");
  return {
    records: normalizePeriodLog(value).records,
    sectionHidden: value.sectionHidden === true,
  };
}

export function parseCloudPeriodSettings(value: unknown): PeriodSettings {
  if (!isPlainObject(value)) throw new Error("Invalid cloud periodSettings");
  return normalizePeriodSettings(value);
}

/** The merge of period settings member by member; forbidden member names are never copied. */
export function mergePlainObjects(base: unknown, local: unknown, remote: unknown): unknown {
  if (canonicalEqual(local, base)) return safeCopy(remote);
  if (canonicalEqual(remote, base) || canonicalEqual(local, remote)) return safeCopy(local);
  if (!isPlainObject(local) || !isPlainObject(remote)) return safeCopy(local);
  const baseObject = isPlainObject(base) ? base : {};
  const result: Record<string, unknown> = {};
  const keys = new Set([...Object.keys(remote), ...Object.keys(local), ...Object.keys(baseObject)]);
  for (const key of keys) {
    if (FORBIDDEN_KEYS.has(key)) continue;
    const [a, o, s] = [baseObject[key], local[key], remote[key]];
    let member: unknown;
    if (canonicalEqual(o, a)) member = s;
    else if (canonicalEqual(s, a) || canonicalEqual(o, s)) member = o;
    else if (isPlainObject(o) && isPlainObject(s)) member = mergePlainObjects(a, o, s);
    else member = o;
    if (member !== undefined) result[key] = safeCopy(member);
  }
  return result;
}

function updatedMs(record: PeriodRecord): number {
  const ms = record.updatedAt ? Date.parse(record.updatedAt) : NaN;
  return Number.isFinite(ms) ? ms : 0;
}

export function mergePeriodLog(
  base: CloudPeriodLog | null,
  local: CloudPeriodLog,
  remote: CloudPeriodLog | null,
): CloudPeriodLog {
  if (remote === null) return local;
  const baseLog = base ?? EMPTY_CLOUD_PERIOD_LOG;
  if (canonicalEqual(local, baseLog)) return remote;
  if (canonicalEqual(remote, baseLog) || canonicalEqual(local, remote)) return local;
  const byStart = (log: CloudPeriodLog) =>
    new Map(log.records.map((record) => [record.start, record]));
  const [baseRecords, localRecords, remoteRecords] = [
    byStart(baseLog),
    byStart(local),
    byStart(remote),
  ];
  const records: PeriodRecord[] = [];
  for (const start of new Set([...remoteRecords.keys(), ...localRecords.keys()])) {
    const [b, l, r] = [baseRecords.get(start), localRecords.get(start), remoteRecords.get(start)];
    if (b && !(l && r)) continue;
    if (!r) records.push(l!);
    else if (!l) records.push(r);
    else if (b && canonicalEqual(l, b)) records.push(r);
    else if ((b && canonicalEqual(r, b)) || canonicalEqual(l, r)) records.push(l);
    else records.push(updatedMs(r) > updatedMs(l) ? r : l);
  }
  const sectionHidden =
    local.sectionHidden !== baseLog.sectionHidden ? local.sectionHidden : remote.sectionHidden;
  return { records: normalizePeriodLog({ records }).records, sectionHidden };
}

export function mergePeriodSettings(
  base: unknown,
  local: unknown,
  remote: unknown,
): PeriodSettings {
  const localSettings = normalizePeriodSettings(local);
  if (remote === null || remote === undefined) return localSettings;
  const baseSettings =
    base === null || base === undefined ? DEFAULT_PERIOD_SETTINGS : normalizePeriodSettings(base);
  const remoteSettings = normalizePeriodSettings(remote);
  if (canonicalEqual(localSettings, baseSettings)) return remoteSettings;
  if (
    canonicalEqual(remoteSettings, baseSettings) ||
    canonicalEqual(localSettings, remoteSettings)
  ) {
    return localSettings;
  }
  return normalizePeriodSettings(mergePlainObjects(baseSettings, localSettings, remoteSettings));
}

export function mergePeriodDocument(
  key: string,
  base: unknown,
  local: unknown,
  remote: unknown,
): unknown {
  const present = (value: unknown) => value !== null && value !== undefined;
  if (key === "periodLog") {
    return mergePeriodLog(
      present(base) ? parseCloudPeriodLog(base) : null,
      present(local) ? parseCloudPeriodLog(local) : { records: [], sectionHidden: false },
      present(remote) ? parseCloudPeriodLog(remote) : null,
    );
  }
  return mergePeriodSettings(
    present(base) ? parseCloudPeriodSettings(base) : null,
    present(local) ? parseCloudPeriodSettings(local) : DEFAULT_PERIOD_SETTINGS,
    present(remote) ? parseCloudPeriodSettings(remote) : null,
  );
}

export function isEmptyPeriodDocument(key: string, value: unknown): boolean {
  if (value === null || value === undefined) return true;
  if (key === "periodLog") {
    const log = parseCloudPeriodLog(value);
    return log.records.length === 0 && !log.sectionHidden;
  }
  return canonicalEqual(value, DEFAULT_PERIOD_SETTINGS);
}
