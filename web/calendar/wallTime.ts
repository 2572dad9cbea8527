// Wall-clock times and time zones. A wall time is a Date whose UTC fields are the fields of a
// wall clock (09:00 on 1 March 2026 on the wall is 2026-03-01T09:00:00Z), so that rule arithmetic
// never meets a daylight-saving change; only the conversion to and from real moments does.
import { digits } from "../shell/time/digits";

const HOUR_MS = 3_600_000;
const FIXED_OFFSET = /^(?:UTC|GMT)([+-])(\d{1,2})(?::?(\d{2}))?$/;
const WALL_TEXT = /^(\d{4})-(\d{2})-(\d{2})(?:T(\d{2}):(\d{2}):(\d{2}))?$/;
const FORMATTED = /^(\d{1,2})\/(\d{1,2})\/(\d{4}), (\d{2}):(\d{2}):(\d{2})$/;
const FORMATTER_CACHE_SIZE = 16;
const OFFSET_CACHE_SIZE = 256;
const DAY_MS = 24 * HOUR_MS;
/** Moments whose zone offsets are remembered: a week grid and the probes around changes. */
const PROBE_GRID_MS = 7 * DAY_MS;
const PROBE_CACHE_SIZE = 4096;

/** The wall time of wall-clock fields (month 1 to 12), in milliseconds. */
function wallMs(
  year: number,
  month: number,
  day: number,
  hour: number,
  minute: number,
  second: number,
): number {
  const wall = Date.UTC(year, month - 1, day, hour, minute, second);
  if (year >= 100) return wall;
  // Date.UTC reads the years 0 to 99 as 1900 to 1999.
  const date = new Date(wall);
  date.setUTCFullYear(year);
  return date.getTime();
}

/** The wall text of a wall time: a date alone, or a date and time with seconds. */
export function formatWallText(wall: number, dateOnly: boolean): string {
  const date = new Date(wall);
  const day = `${digits(date.getUTCFullYear(), 4)}-${digits(date.getUTCMonth() + 1)}-${digits(date.getUTCDate())}`;
  if (dateOnly) return day;
  return `${day}T${digits(date.getUTCHours())}:${digits(date.getUTCMinutes())}:${digits(date.getUTCSeconds())}`;
}

/**
 * Wall texts read so far: every walk through a series reads its start again, and the same
 * starts are read for every view of the same days.
 */
const wallTexts = new Map<string, number | null>();
const WALL_TEXTS_SIZE = 20_000;
/** The length of the longest wall text, a date with a time: `YYYY-MM-DDThh:mm:ss`. */
const WALL_TEXT_LENGTH = 19;

/** The wall time of a wall text, in milliseconds, or null. */
export function parseWallMs(text: unknown): number | null {
  // A longer text is no wall text, and is not kept.
  if (typeof text !== "string" || text.length > WALL_TEXT_LENGTH) return null;
  let wall = wallTexts.get(text);
  if (wall === undefined) {
    wall = readWallText(text);
    if (wallTexts.size >= WALL_TEXTS_SIZE) wallTexts.clear();
    wallTexts.set(text, wall);
  }
  return wall;
}

function readWallText(text: string): number | null {
  const match = WALL_TEXT.exec(text);
  if (!match) return null;
  const wall = wallMs(
    Number(match[1]),
    Number(match[2]),
    Number(match[3]),
    Number(match[4] ?? 0),
    Number(match[5] ?? 0),
    Number(match[6] ?? 0),
  );
  return formatWallText(wall, match[4] === undefined) === text ? wall : null;
}

export function parseWallTime(text: unknown): Date | null {
  const wall = parseWallMs(text);
  return wall === null ? null : new Date(wall);
}

export function wallDayKey(wall: Date | number): string {
  return formatWallText(typeof wall === "number" ? wall : wall.getTime(), true);
}

/** The offset in milliseconds of a fixed-offset zone ("UTC+8", "GMT-05:30"), or null. */
function fixedOffsetMs(zone: string): number | null {
  if (!zone.startsWith("UTC") && !zone.startsWith("GMT")) return null;
  const match = FIXED_OFFSET.exec(zone);
  if (!match) return null;
  const hours = Number(match[2]);
  const minutes = Number(match[3] ?? 0);
  if (hours > 23 || minutes > 59) return null;
  return (match[1] === "-" ? -1 : 1) * (hours * HOUR_MS + minutes * 60_000);
}

const formatters = new Map<string, Intl.DateTimeFormat>();

function zoneFormatter(zone: string): Intl.DateTimeFormat {
  let formatter = formatters.get(zone);
  if (formatter) return formatter;
  formatter = new Intl.DateTimeFormat("en-US", {
    timeZone: zone,
    calendar: "gregory",
    numberingSystem: "latn",
    hourCycle: "h23",
    year: "numeric",
    month: "numeric",
    day: "numeric",
    hour: "numeric",
    minute: "numeric",
    second: "numeric",
  });
  if (formatters.size >= FORMATTER_CACHE_SIZE) formatters.delete(formatters.keys().next().value!);
  formatters.set(zone, formatter);
  return formatter;
}

export function isValidTimeZone(zone: unknown): zone is string {
  if (typeof zone !== "string" || zone.length < 1 || zone.length > 100) return false;
  if (fixedOffsetMs(zone) !== null) return true;
  try {
    zoneFormatter(zone);
    return true;
  } catch {
    return false;
  }
}

/**
 * Moments of both seasons over the years: the device's offsets at them change with its zone.
 * Zones with the same offsets at all of them keep their clocks alike.
 */
const ZONE_PROBE_MOMENTS = [1980, 1995, 2010, 2025].flatMap((year) => [
  Date.UTC(year, 0, 15),
  Date.UTC(year, 6, 15),
]);

/**
 * What tells the device's zone from others without asking its name (asking a date formatter is
 * slow the first time): its offsets at moments of both seasons over the years.
 */
export function deviceZoneKey(): string {
  return ZONE_PROBE_MOMENTS.map((moment) => new Date(moment).getTimezoneOffset()).join();
}

function localWallMs(moment: number): number {
  const date = new Date(moment);
  return wallMs(
    date.getFullYear(),
    date.getMonth() + 1,
    date.getDate(),
    date.getHours(),
    date.getMinutes(),
    date.getSeconds(),
  );
}

/** The wall time of a moment in a zone (the device's zone when none is given), in milliseconds. */
export function wallMsInZone(moment: number, zone?: string): number {
  if (zone === undefined) return localWallMs(moment);
  const offset = fixedOffsetMs(zone);
  const seconds = Math.floor(moment / 1000) * 1000;
  if (offset !== null) return seconds + offset;
  const formatter = zoneFormatter(zone);
  // The formatted text ("3/1/2026, 09:30:45") is read directly: much faster than its parts.
  const match = FORMATTED.exec(formatter.format(moment));
  if (match) {
    return wallMs(
      Number(match[3]),
      Number(match[1]),
      Number(match[2]),
      Number(match[4]),
      Number(match[5]),
      Number(match[6]),
    );
  }
  const fields: Record<string, number> = {};
  for (const part of formatter.formatToParts(moment)) {
    if (part.type !== "literal") fields[part.type] = Number(part.value);
  }
  return wallMs(fields.year, fields.month, fields.day, fields.hour, fields.minute, fields.second);
}

export function localWallTime(moment: Date): Date {
  return new Date(localWallMs(moment.getTime()));
}

export function wallTimeInZone(moment: Date, zone?: string): Date {
  return new Date(wallMsInZone(moment.getTime(), zone));
}

const offsetCache = new Map<string, number[]>();
/** The one Date that reads the device's offsets at probe moments. */
const localProbe = new Date(0);
const probeCache = new Map<string, Map<number, number>>();

/** The offset of a named zone at a moment (wall time minus moment), remembered per zone. */
function zoneOffsetAt(moment: number, zone: string): number {
  let offsets = probeCache.get(zone);
  if (!offsets) {
    if (probeCache.size >= FORMATTER_CACHE_SIZE) probeCache.delete(probeCache.keys().next().value!);
    probeCache.set(zone, (offsets = new Map()));
  }
  let offset = offsets.get(moment);
  if (offset === undefined) {
    offset = wallMsInZone(moment, zone) - moment;
    if (offsets.size >= PROBE_CACHE_SIZE) offsets.delete(offsets.keys().next().value!);
    offsets.set(moment, offset);
  }
  return offset;
}

/**
 * The offset of a named zone all around the wall day of a wall time, when it has only one. The
 * probes of that day lie within 36 hours of its noon; zones do not change their offset and
 * change it back within two weeks, so the same offset at the week-grid moments around them is
 * the only one.
 */
function singleOffset(wall: number, zone: string): number | null {
  const noon = Math.floor(wall / DAY_MS) * DAY_MS + 12 * HOUR_MS;
  const before = zoneOffsetAt(
    Math.floor((noon - 36 * HOUR_MS) / PROBE_GRID_MS) * PROBE_GRID_MS,
    zone,
  );
  const after = zoneOffsetAt(
    Math.ceil((noon + 36 * HOUR_MS) / PROBE_GRID_MS) * PROBE_GRID_MS,
    zone,
  );
  return before === after ? before : null;
}

/** The distinct offsets of a named zone around the wall day of a wall time. */
function candidateOffsets(wall: number, zone: string): number[] {
  const key = `${zone}|${wallDayKey(wall)}`;
  let offsets = offsetCache.get(key);
  if (offsets) return offsets;
  const noon = Math.floor(wall / DAY_MS) * DAY_MS + 12 * HOUR_MS;
  offsets = [];
  for (const hours of [-36, -12, 0, 12, 36]) {
    const offset = zoneOffsetAt(noon + hours * HOUR_MS, zone);
    if (!offsets.includes(offset)) offsets.push(offset);
  }
  if (offsetCache.size >= OFFSET_CACHE_SIZE) offsetCache.delete(offsetCache.keys().next().value!);
  offsetCache.set(key, offsets);
  return offsets;
}

/**
 * The moment of a wall time in a zone (the device's zone when none is given), or null when the
 * wall time does not exist there (a daylight-saving gap) unless `allowGap` accepts the moment
 * just after the gap. In an overlap the earlier moment wins unless it is before `notBefore`.
 */
export function instantMsOfWall(
  wall: number,
  zone: string | undefined,
  allowGap = false,
  notBefore?: number,
): number | null {
  const admissible = (moment: number) => notBefore === undefined || moment >= notBefore;
  if (zone === undefined) {
    // One local offset from 36 hours before to 36 hours after: the wall time exists once.
    localProbe.setTime(wall - 36 * HOUR_MS);
    const offsetBefore = localProbe.getTimezoneOffset();
    localProbe.setTime(wall + 36 * HOUR_MS);
    if (offsetBefore === localProbe.getTimezoneOffset()) {
      const moment = wall + offsetBefore * 60_000;
      return admissible(moment) ? moment : null;
    }
    const date = new Date(wall);
    const local = new Date(
      date.getUTCFullYear(),
      date.getUTCMonth(),
      date.getUTCDate(),
      date.getUTCHours(),
      date.getUTCMinutes(),
      date.getUTCSeconds(),
    );
    const moment = local.getTime();
    if (localWallMs(moment) !== wall && !allowGap) return null;
    return admissible(moment) ? moment : null;
  }
  const offset = fixedOffsetMs(zone);
  if (offset !== null) return admissible(wall - offset) ? wall - offset : null;

  const single = singleOffset(wall, zone);
  if (single !== null) return admissible(wall - single) ? wall - single : null;
  const offsets = candidateOffsets(wall, zone);
  if (offsets.length === 1) {
    // One offset all around the day: the wall time exists exactly once.
    return admissible(wall - offsets[0]) ? wall - offsets[0] : null;
  }
  const candidates = offsets.map((zoneOffset) => wall - zoneOffset).sort((a, b) => a - b);
  const exact = candidates.filter((moment) => wallMsInZone(moment, zone) === wall);
  if (exact.length > 0) return exact.find(admissible) ?? null;
  if (!allowGap) return null;
  let best: { moment: number; wall: number } | null = null;
  for (const moment of candidates) {
    const candidateWall = wallMsInZone(moment, zone);
    if (candidateWall <= wall || !admissible(moment)) continue;
    if (!best || candidateWall < best.wall) best = { moment, wall: candidateWall };
  }
  return best ? best.moment : null;
}

function localOffsetAt(moment: number): number {
  localProbe.setTime(moment);
  return -localProbe.getTimezoneOffset() * 60_000;
}

/** The device's offsets at week-grid moments, kept while its zone stays the same. */
let deviceGrid = { key: "", offsets: new Map<number, number>() };

/** The device's offset at week-grid moments, remembered while its zone stays the same. */
function deviceGridOffsets(): (moment: number) => number {
  const key = deviceZoneKey();
  if (key !== deviceGrid.key) deviceGrid = { key, offsets: new Map() };
  const { offsets } = deviceGrid;
  return (moment) => {
    let offset = offsets.get(moment);
    if (offset === undefined) {
      offset = localOffsetAt(moment);
      if (offsets.size >= PROBE_CACHE_SIZE) offsets.delete(offsets.keys().next().value!);
      offsets.set(moment, offset);
    }
    return offset;
  };
}

/**
 * The moment of the one offset change between two moments (whole seconds) of which the earlier
 * has the offset `before` and the later another, to the second.
 */
function changeBetween(
  low: number,
  high: number,
  before: number,
  offsetAt: (moment: number) => number,
): number {
  while (high - low > 1000) {
    const middle = Math.floor((low + high) / 2000) * 1000;
    if (offsetAt(middle) === before) low = middle;
    else high = middle;
  }
  return high;
}

/** How many places in the week of a zone's recent changes are tried first. */
const CHANGE_PHASES = 4;

interface ZoneChanges {
  /** The change after each week-grid moment looked at. */
  changes: Map<number, number>;
  /** Where in their grid week the zone's recent changes fell, most recent last. */
  phases: number[];
}

const changeCache = new Map<string, ZoneChanges>();

/**
 * `changeBetween` for a named zone, remembered per zone and week-grid moment. A zone changes at
 * the same hour of the same weekday year after year, so the places of its recent changes in
 * their weeks are tried first: a change is there when the offset differs at it and not a
 * second before.
 */
function zoneChangeBetween(low: number, high: number, before: number, zone: string): number {
  let record = changeCache.get(zone);
  if (!record) {
    if (changeCache.size >= FORMATTER_CACHE_SIZE)
      changeCache.delete(changeCache.keys().next().value!);
    changeCache.set(zone, (record = { changes: new Map(), phases: [] }));
  }
  const { changes, phases } = record;
  let change = changes.get(low);
  if (change === undefined) {
    const offsetAt = (moment: number) => wallMsInZone(moment, zone) - moment;
    const isChange = (moment: number) =>
      moment <= high &&
      offsetAt(moment) !== before &&
      (moment - 1000 === low || offsetAt(moment - 1000) === before);
    const phase = phases.find((candidate) => isChange(low + candidate));
    change = phase === undefined ? changeBetween(low, high, before, offsetAt) : low + phase;
    if (changes.size >= PROBE_CACHE_SIZE) changes.delete(changes.keys().next().value!);
    changes.set(low, change);
    if (phase === undefined) {
      if (phases.length >= CHANGE_PHASES) phases.shift();
      phases.push(change - low);
    }
  }
  return change;
}

/**
 * How a walk through a zone (the device's zone when none is given) reads its offset at
 * week-grid moments, and finds the moment of its one change between two of them. The device's
 * zone is looked at once for each walk: it may change between walks.
 */
function zoneProbes(zone: string | undefined) {
  return {
    offsetAt:
      zone === undefined ? deviceGridOffsets() : (moment: number) => zoneOffsetAt(moment, zone),
    changeIn: (low: number, high: number, before: number) =>
      zone === undefined
        ? changeBetween(low, high, before, localOffsetAt)
        : zoneChangeBetween(low, high, before, zone),
  };
}

/**
 * The moments of wall times in one zone (the device's zone when none is given), as
 * `instantMsOfWall` gives them without a gap allowed, for a walk through many wall times. It
 * remembers the offsets at the week-grid moments around its last wall times and the moment of
 * an offset change among them, so that in a walk in order the zone is asked about once a week
 * of the walk and about each change once, instead of at every wall time. Zones do not change
 * their offset and change it back within a week, so between two grid moments with the same
 * offset the zone keeps it, and between two with different offsets it changes once.
 */
export function wallMoments(zone: string | undefined): (wall: number) => number | null {
  const fixed = zone === undefined ? null : fixedOffsetMs(zone);
  if (fixed !== null) return (wall) => wall - fixed;
  const { offsetAt, changeIn } = zoneProbes(zone);
  // From `first` to `last` the zone has the offset `before` until `change` (NaN: none) and
  // `after` from then on.
  let first = Number.NaN;
  let last = Number.NaN;
  let change = Number.NaN;
  let before = 0;
  let after = 0;
  return (wall) => {
    const noon = Math.floor(wall / DAY_MS) * DAY_MS + 12 * HOUR_MS;
    const from = Math.floor((noon - 36 * HOUR_MS) / PROBE_GRID_MS) * PROBE_GRID_MS;
    const to = Math.ceil((noon + 36 * HOUR_MS) / PROBE_GRID_MS) * PROBE_GRID_MS;
    if (!(from >= first && from <= last)) {
      first = last = from;
      before = after = offsetAt(from);
      change = Number.NaN;
    } else if (from >= change) {
      first = from;
      before = after;
      change = Number.NaN;
    }
    while (last < to) {
      const next = last + PROBE_GRID_MS;
      const offset = offsetAt(next);
      if (offset !== after) {
        // A second change within the wall day's reach: the exact search answers.
        if (!Number.isNaN(change)) return instantMsOfWall(wall, zone);
        change = changeIn(last, next, after);
        after = offset;
      }
      last = next;
    }
    if (Number.isNaN(change) || change > to) return wall - before;
    // Around a change the wall time exists before it, after it, both (the earlier wins) or
    // neither (a gap).
    const early = wall - before;
    const late = wall - after;
    const earlyExists = early < change;
    const lateExists = late >= change;
    if (earlyExists && lateExists) return Math.min(early, late);
    return earlyExists ? early : lateExists ? late : null;
  };
}

/** An offset rise of a zone: within the grid week from `week`, at `change`. */
interface Rise {
  week: number;
  change: number;
  before: number;
  after: number;
}

/** The rises of a zone over the grid weeks from `low` to `high` looked at so far. */
interface ZoneRises {
  low: number;
  high: number;
  rises: Rise[];
}

const riseCache = new Map<string, ZoneRises>();

/** The rises of a zone in the grid weeks that start from `low` up to before `high`. */
function scanRises(zone: string | undefined, low: number, high: number): Rise[] {
  const { offsetAt, changeIn } = zoneProbes(zone);
  const rises: Rise[] = [];
  let before = offsetAt(low);
  for (let week = low; week < high; week += PROBE_GRID_MS) {
    const after = offsetAt(week + PROBE_GRID_MS);
    if (after > before) {
      rises.push({ week, change: changeIn(week, week + PROBE_GRID_MS, before), before, after });
    }
    before = after;
  }
  return rises;
}

/**
 * The rises of a zone in the grid weeks from `low` up to before `high`. The weeks looked at are
 * remembered per zone (for the device's zone, while it stays the same), so that the many
 * series counted from years back walk the years once between them. Weeks apart from those
 * looked at start over, rather than walking the years between.
 */
function zoneRises(zone: string | undefined, low: number, high: number): Rise[] {
  const key = zone ?? `device ${deviceZoneKey()}`;
  let record = riseCache.get(key);
  if (!record || high < record.low || low > record.high) {
    if (!record && riseCache.size >= FORMATTER_CACHE_SIZE) {
      riseCache.delete(riseCache.keys().next().value!);
    }
    record = { low, high: low, rises: [] };
    riseCache.set(key, record);
  }
  if (low < record.low) {
    record.rises = [...scanRises(zone, low, record.low), ...record.rises];
    record.low = low;
  }
  if (high > record.high) {
    record.rises.push(...scanRises(zone, record.high, high));
    record.high = high;
  }
  return record.rises.filter((rise) => rise.week >= low && rise.week < high);
}

/**
 * The stretches of wall times from `fromWall` to `toWall` that do not exist in a zone (the
 * device's zone when none is given): daylight-saving gaps, each from its first missing wall
 * time to the first one after it. They are found as `wallMoments` finds changes, so that a wall
 * time lies in one exactly when `wallMoments` gives it no moment.
 */
export function wallGaps(
  zone: string | undefined,
  fromWall: number,
  toWall: number,
): [number, number][] {
  if (zone !== undefined && fixedOffsetMs(zone) !== null) return [];
  const low = Math.floor((fromWall - DAY_MS) / PROBE_GRID_MS) * PROBE_GRID_MS;
  const high = Math.ceil((toWall + DAY_MS) / PROBE_GRID_MS) * PROBE_GRID_MS;
  return zoneRises(zone, low, high)
    .filter(({ change, before, after }) => change + after > fromWall && change + before <= toWall)
    .map(({ change, before, after }) => [change + before, change + after]);
}

export function instantOfWallTime(
  wall: Date,
  zone: string | undefined,
  allowGap = false,
  notBefore?: Date,
): Date | null {
  const moment = instantMsOfWall(wall.getTime(), zone, allowGap, notBefore?.getTime());
  return moment === null ? null : new Date(moment);
}
