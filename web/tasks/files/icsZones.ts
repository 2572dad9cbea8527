// Time zones of calendar files: Windows zone names, wall clock to instant across daylight-saving
// gaps and overlaps, date values, and the checks that a series keeps its clock time here.
import { isRealDate } from "../dates";
import {
  calendarError,
  ICS_MAX_ZONES,
  step,
  type DaylightGap,
  type IcsContext,
  type ZoneConverter,
} from "./icsContext";

/** Windows time-zone names as calendar programs of that platform write them, to IANA zones. */
export const WINDOWS_TIME_ZONES: ReadonlyMap<string, string> = new Map([
  ["Dateline Standard Time", "Etc/GMT+12"],
  ["UTC-11", "Etc/GMT+11"],
  ["Aleutian Standard Time", "America/Adak"],
  ["Hawaiian Standard Time", "Pacific/Honolulu"],
  ["Marquesas Standard Time", "Pacific/Marquesas"],
  ["Alaskan Standard Time", "America/Anchorage"],
  ["UTC-09", "Etc/GMT+9"],
  ["Pacific Standard Time (Mexico)", "America/Tijuana"],
  ["UTC-08", "Etc/GMT+8"],
  ["Pacific Standard Time", "America/Los_Angeles"],
  ["US Mountain Standard Time", "America/Phoenix"],
  ["Mountain Standard Time (Mexico)", "America/Mazatlan"],
  ["Mountain Standard Time", "America/Denver"],
  ["Yukon Standard Time", "America/Whitehorse"],
  ["Central America Standard Time", "America/Guatemala"],
  ["Central Standard Time", "America/Chicago"],
  ["Easter Island Standard Time", "Pacific/Easter"],
  ["Central Standard Time (Mexico)", "America/Mexico_City"],
  ["Canada Central Standard Time", "America/Regina"],
  ["SA Pacific Standard Time", "America/Bogota"],
  ["Eastern Standard Time (Mexico)", "America/Cancun"],
  ["Eastern Standard Time", "America/New_York"],
  ["Haiti Standard Time", "America/Port-au-Prince"],
  ["Cuba Standard Time", "America/Havana"],
  ["US Eastern Standard Time", "America/Indiana/Indianapolis"],
  ["Turks And Caicos Standard Time", "America/Grand_Turk"],
  ["Paraguay Standard Time", "America/Asuncion"],
  ["Atlantic Standard Time", "America/Halifax"],
  ["Venezuela Standard Time", "America/Caracas"],
  ["Central Brazilian Standard Time", "America/Cuiaba"],
  ["SA Western Standard Time", "America/La_Paz"],
  ["Pacific SA Standard Time", "America/Santiago"],
  ["Newfoundland Standard Time", "America/St_Johns"],
  ["Tocantins Standard Time", "America/Araguaina"],
  ["E. South America Standard Time", "America/Sao_Paulo"],
  ["SA Eastern Standard Time", "America/Cayenne"],
  ["Argentina Standard Time", "America/Argentina/Buenos_Aires"],
  ["Greenland Standard Time", "America/Nuuk"],
  ["Montevideo Standard Time", "America/Montevideo"],
  ["Magallanes Standard Time", "America/Punta_Arenas"],
  ["Saint Pierre Standard Time", "America/Miquelon"],
  ["Bahia Standard Time", "America/Bahia"],
  ["UTC-02", "Etc/GMT+2"],
  ["Azores Standard Time", "Atlantic/Azores"],
  ["Cape Verde Standard Time", "Atlantic/Cape_Verde"],
  ["GMT Standard Time", "Europe/London"],
  ["Greenwich Standard Time", "Atlantic/Reykjavik"],
  ["Sao Tome Standard Time", "Africa/Sao_Tome"],
  ["Morocco Standard Time", "Africa/Casablanca"],
  ["W. Europe Standard Time", "Europe/Berlin"],
  ["Central Europe Standard Time", "Europe/Budapest"],
  ["Romance Standard Time", "Europe/Paris"],
  ["Central European Standard Time", "Europe/Warsaw"],
  ["W. Central Africa Standard Time", "Africa/Lagos"],
  ["Jordan Standard Time", "Asia/Amman"],
  ["GTB Standard Time", "Europe/Bucharest"],
  ["Middle East Standard Time", "Asia/Beirut"],
  ["Egypt Standard Time", "Africa/Cairo"],
  ["E. Europe Standard Time", "Europe/Chisinau"],
  ["Syria Standard Time", "Asia/Damascus"],
  ["West Bank Standard Time", "Asia/Hebron"],
  ["South Africa Standard Time", "Africa/Johannesburg"],
  ["FLE Standard Time", "Europe/Kiev"],
  ["Israel Standard Time", "Asia/Jerusalem"],
  ["South Sudan Standard Time", "Africa/Juba"],
  ["Kaliningrad Standard Time", "Europe/Kaliningrad"],
  ["Sudan Standard Time", "Africa/Khartoum"],
  ["Libya Standard Time", "Africa/Tripoli"],
  ["Namibia Standard Time", "Africa/Windhoek"],
  ["Arabic Standard Time", "Asia/Baghdad"],
  ["Turkey Standard Time", "Europe/Istanbul"],
  ["Arab Standard Time", "Asia/Riyadh"],
  ["Belarus Standard Time", "Europe/Minsk"],
  ["Russian Standard Time", "Europe/Moscow"],
  ["E. Africa Standard Time", "Africa/Nairobi"],
  ["Volgograd Standard Time", "Europe/Volgograd"],
  ["Iran Standard Time", "Asia/Tehran"],
  ["Arabian Standard Time", "Asia/Dubai"],
  ["Astrakhan Standard Time", "Europe/Astrakhan"],
  ["Azerbaijan Standard Time", "Asia/Baku"],
  ["Russia Time Zone 3", "Europe/Samara"],
  ["Mauritius Standard Time", "Indian/Mauritius"],
  ["Saratov Standard Time", "Europe/Saratov"],
  ["Georgian Standard Time", "Asia/Tbilisi"],
  ["Caucasus Standard Time", "Asia/Yerevan"],
  ["Afghanistan Standard Time", "Asia/Kabul"],
  ["West Asia Standard Time", "Asia/Tashkent"],
  ["Ekaterinburg Standard Time", "Asia/Yekaterinburg"],
  ["Pakistan Standard Time", "Asia/Karachi"],
  ["Qyzylorda Standard Time", "Asia/Qyzylorda"],
  ["India Standard Time", "Asia/Kolkata"],
  ["Sri Lanka Standard Time", "Asia/Colombo"],
  ["Nepal Standard Time", "Asia/Kathmandu"],
  ["Central Asia Standard Time", "Asia/Bishkek"],
  ["Bangladesh Standard Time", "Asia/Dhaka"],
  ["Omsk Standard Time", "Asia/Omsk"],
  ["Myanmar Standard Time", "Asia/Yangon"],
  ["SE Asia Standard Time", "Asia/Bangkok"],
  ["Altai Standard Time", "Asia/Barnaul"],
  ["W. Mongolia Standard Time", "Asia/Hovd"],
  ["North Asia Standard Time", "Asia/Krasnoyarsk"],
  ["N. Central Asia Standard Time", "Asia/Novosibirsk"],
  ["Tomsk Standard Time", "Asia/Tomsk"],
  ["China Standard Time", "Asia/Shanghai"],
  ["North Asia East Standard Time", "Asia/Irkutsk"],
  ["Singapore Standard Time", "Asia/Singapore"],
  ["W. Australia Standard Time", "Australia/Perth"],
  ["Taipei Standard Time", "Asia/Taipei"],
  ["Ulaanbaatar Standard Time", "Asia/Ulaanbaatar"],
  ["Aus Central W. Standard Time", "Australia/Eucla"],
  ["Transbaikal Standard Time", "Asia/Chita"],
  ["Tokyo Standard Time", "Asia/Tokyo"],
  ["North Korea Standard Time", "Asia/Pyongyang"],
  ["Korea Standard Time", "Asia/Seoul"],
  ["Yakutsk Standard Time", "Asia/Yakutsk"],
  ["Cen. Australia Standard Time", "Australia/Adelaide"],
  ["AUS Central Standard Time", "Australia/Darwin"],
  ["E. Australia Standard Time", "Australia/Brisbane"],
  ["AUS Eastern Standard Time", "Australia/Sydney"],
  ["West Pacific Standard Time", "Pacific/Port_Moresby"],
  ["Tasmania Standard Time", "Australia/Hobart"],
  ["Vladivostok Standard Time", "Asia/Vladivostok"],
  ["Lord Howe Standard Time", "Australia/Lord_Howe"],
  ["Bougainville Standard Time", "Pacific/Bougainville"],
  ["Russia Time Zone 10", "Asia/Srednekolymsk"],
  ["Magadan Standard Time", "Asia/Magadan"],
  ["Norfolk Standard Time", "Pacific/Norfolk"],
  ["Sakhalin Standard Time", "Asia/Sakhalin"],
  ["Central Pacific Standard Time", "Pacific/Guadalcanal"],
  ["Russia Time Zone 11", "Asia/Kamchatka"],
  ["New Zealand Standard Time", "Pacific/Auckland"],
  ["UTC+12", "Etc/GMT-12"],
  ["Fiji Standard Time", "Pacific/Fiji"],
  ["Chatham Islands Standard Time", "Pacific/Chatham"],
  ["UTC+13", "Etc/GMT-13"],
  ["Tonga Standard Time", "Pacific/Tongatapu"],
  ["Samoa Standard Time", "Pacific/Apia"],
  ["Line Islands Standard Time", "Pacific/Kiritimati"],
]);

export interface WallClock {
  year: number;
  month: number;
  day: number;
  hour: number;
  minute: number;
  second: number;
}

export interface TimeValue {
  /** `YYYY-MM-DD`, or the computer's wall clock `YYYY-MM-DDTHH:MM:SS`. */
  value: string;
  day: string;
  epoch: number;
  dateOnly: boolean;
  /** Absent for a date or floating time, "UTC" for a time ending in Z, else the TZID. */
  zone?: string;
  source: WallClock;
}

export interface IcsProperty {
  name: string;
  params: Map<string, string>;
  value: string;
}

const HOUR_MS = 3_600_000;
const DAY_MS = 86_400_000;

function converterFor(name: string): ZoneConverter | undefined {
  try {
    const format = new Intl.DateTimeFormat("en-US", {
      timeZone: name,
      hourCycle: "h23",
      year: "numeric",
      month: "numeric",
      day: "numeric",
      hour: "numeric",
      minute: "numeric",
      second: "numeric",
    });
    return { name: format.resolvedOptions().timeZone, format, hours: new Map() };
  } catch {
    return undefined;
  }
}

/** The converter of the computer's zone, or undefined when the platform does not know it. */
export function systemZone(name: string | undefined): ZoneConverter | undefined {
  if (!name || name === "Etc/Unknown") return undefined;
  return converterFor(name);
}

/** The converter of a TZID: a Windows name of the table, else an IANA name. */
export function zoneFormatter(context: IcsContext, tzid: string): ZoneConverter {
  const cached = context.zones.get(tzid);
  if (cached) return cached;
  if (context.zones.size >= ICS_MAX_ZONES) calendarError("too-large", "Too many time zones.");
  const converter = converterFor(WINDOWS_TIME_ZONES.get(tzid) ?? tzid);
  if (!converter) calendarError("unsupported-timezone", `Unknown time zone ${tzid}.`);
  context.zones.set(tzid, converter);
  return converter;
}

const FORMATTED = /^(\d+)\/(\d+)\/(\d+), (\d+):(\d+):(\d+)$/;

function utcClock(epoch: number): WallClock {
  const date = new Date(epoch);
  return {
    year: date.getUTCFullYear(),
    month: date.getUTCMonth() + 1,
    day: date.getUTCDate(),
    hour: date.getUTCHours(),
    minute: date.getUTCMinutes(),
    second: date.getUTCSeconds(),
  };
}

function asUtc(clock: WallClock): number {
  const date = new Date(0);
  date.setUTCFullYear(clock.year, clock.month - 1, clock.day);
  date.setUTCHours(clock.hour, clock.minute, clock.second, 0);
  return date.getTime();
}

/** The offset at a whole second, straight from the platform's rules. */
function platformOffset(second: number, zone: ZoneConverter): number {
  const match = FORMATTED.exec(zone.format.format(second))!;
  const [month, day, year, hour, minute, secondOfMinute] = match.slice(1).map(Number);
  return asUtc({ year, month, day, hour, minute, second: secondOfMinute }) - second;
}

/** The zone's offset from UTC at an instant, in milliseconds (whole seconds). */
export function zoneOffset(epoch: number, zone: ZoneConverter): number {
  const second = Math.floor(epoch / 1000) * 1000;
  if (zone.name === "UTC") return 0;
  const hour = Math.floor(second / HOUR_MS);
  const cached = zone.hours.get(hour);
  if (cached !== undefined) return cached;
  const first = platformOffset(hour * HOUR_MS, zone);
  if (first === platformOffset(hour * HOUR_MS + HOUR_MS - 1000, zone)) {
    zone.hours.set(hour, first);
    return first;
  }
  return platformOffset(second, zone);
}

/** The wall clock of an instant in a zone. */
export function zoneWallClock(epoch: number, zone: ZoneConverter): WallClock {
  const second = Math.floor(epoch / 1000) * 1000;
  return utcClock(second + zoneOffset(second, zone));
}

function sameClock(a: WallClock, b: WallClock): boolean {
  return (
    a.year === b.year &&
    a.month === b.month &&
    a.day === b.day &&
    a.hour === b.hour &&
    a.minute === b.minute &&
    a.second === b.second
  );
}

/** The instant of a wall clock in a zone; the earlier one in an overlap; fails in a gap. */
export function zoneInstant(clock: WallClock, zone: ZoneConverter): number {
  const guess = asUtc(clock);
  const offsets = new Set(
    [guess - 36 * HOUR_MS, guess, guess + 36 * HOUR_MS].map((at) => zoneOffset(at, zone)),
  );
  const matches = [...offsets]
    .map((offset) => guess - offset)
    .filter((candidate) => sameClock(zoneWallClock(candidate, zone), clock));
  if (matches.length === 0) {
    calendarError("invalid-event", "A calendar time does not exist in its time zone.");
  }
  return Math.min(...matches);
}

const pad = (value: number, width = 2) => String(value).padStart(width, "0");

export function clockDay(clock: WallClock): string {
  return `${pad(clock.year, 4)}-${pad(clock.month)}-${pad(clock.day)}`;
}

/** `YYYY-MM-DDTHH:MM:SS` of a wall clock. */
export function clockText(clock: WallClock): string {
  return `${clockDay(clock)}T${pad(clock.hour)}:${pad(clock.minute)}:${pad(clock.second)}`;
}

/** The computer's zone of the import (its first converter). */
export function localZone(context: IcsContext): ZoneConverter {
  return context.zones.values().next().value!;
}

/** The zone a timed value was written in: its TZID, UTC, or the computer's for a floating time. */
export function valueZone(context: IcsContext, value: TimeValue): ZoneConverter {
  if (value.zone === undefined) return localZone(context);
  if (value.zone === "UTC") return utcZone();
  return zoneFormatter(context, value.zone);
}

const DATE_ONLY = /^(\d{4})(\d{2})(\d{2})$/;
const DATE_TIME = /^(\d{4})(\d{2})(\d{2})T(\d{2})(\d{2})(\d{2})([Zz]?)$/;

/** Reads a DATE or DATE-TIME property as a time value. */
export function parseIcsDateValue(context: IcsContext, property: IcsProperty): TimeValue {
  step(context);
  const kind = property.params.get("VALUE")?.toUpperCase();
  if (kind !== undefined && kind !== "DATE" && kind !== "DATE-TIME") {
    calendarError("invalid-event", "Unsupported date value.");
  }
  const dateOnly = kind === "DATE" || (kind === undefined && /^\d{8}$/.test(property.value));
  const match = (dateOnly ? DATE_ONLY : DATE_TIME).exec(property.value);
  if (!match) calendarError("invalid-event", `Invalid ${property.name}.`);
  const [year, month, day, hour, minute, second] = match
    .slice(1, 7)
    .map((part) => Number(part ?? 0));
  const source = { year, month, day, hour, minute, second };
  if (
    year < 1000 ||
    year > 9999 ||
    !isRealDate(year, month, day) ||
    hour > 23 ||
    minute > 59 ||
    second > 59
  ) {
    calendarError("invalid-event", "Invalid calendar date.");
  }
  context.event.years.add(year);
  const utc = !dateOnly && match[7] !== "";
  const tzid = property.params.get("TZID");
  if (tzid !== undefined && (dateOnly || utc)) {
    calendarError("invalid-event", "TZID is invalid for this date value.");
  }
  if (tzid !== undefined) context.event.zones.add(tzid);
  if (dateOnly) {
    const text = clockDay(source);
    return { value: text, day: text, epoch: asUtc(source), dateOnly, source };
  }
  const zone = utc ? "UTC" : tzid;
  const epoch = utc
    ? asUtc(source)
    : zoneInstant(source, valueZone(context, { zone } as TimeValue));
  const value = clockText(zoneWallClock(epoch, localZone(context)));
  return { value, day: value.slice(0, 10), epoch, dateOnly, zone, source };
}

/** The years over which a series' zone is checked. */
export function zoneCheckYears(
  startYear: number,
  endDate: string | undefined,
  nowYear: number,
): { first: number; last: number } {
  const endYear = endDate ? Number(endDate.slice(0, 4)) : 9999;
  const last = Math.min(endYear, Math.max(startYear, nowYear) + 10, 9999);
  const first = Math.max(startYear, Math.min(nowYear - 1, last - 10));
  return { first, last };
}

/** The UTC fields of an instant as wall-clock text. */
function utcText(epoch: number): string {
  return clockText(utcClock(epoch));
}

function utcMidnight(year: number, month: number, day: number): number {
  return asUtc({ year, month, day, hour: 0, minute: 0, second: 0 });
}

/** The second at which a zone's offset changes between two instants of different offsets. */
function changeMoment(zone: ZoneConverter, low: number, high: number): number {
  const before = zoneOffset(low, zone);
  while (high - low > 1000) {
    const middle = low + Math.floor((high - low) / 2000) * 1000;
    if (zoneOffset(middle, zone) === before) low = middle;
    else high = middle;
  }
  return high;
}

/** Whether two zones keep the same clock over the years, daylight-saving changes included. */
export function zonesShareClock(
  context: IcsContext,
  a: ZoneConverter,
  b: ZoneConverter,
  years: { first: number; last: number },
): boolean {
  if (a.name === b.name) return true;
  const key = JSON.stringify([a.name, b.name, years.first, years.last]);
  const cached = context.clocks.get(key);
  if (cached !== undefined) return cached;
  let shared = true;
  const end = utcMidnight(years.last + 1, 1, 2);
  let previous = utcMidnight(years.first - 1, 12, 31);
  for (let day = previous; day <= end && shared; day += DAY_MS) {
    step(context);
    const offsetA = zoneOffset(day, a);
    if (offsetA !== zoneOffset(day, b)) shared = false;
    else if (day > previous && offsetA !== zoneOffset(previous, a)) {
      shared = changeMoment(a, previous, day) === changeMoment(b, previous, day);
    }
    previous = day;
  }
  context.clocks.set(key, shared);
  return shared;
}

/** The daylight-saving gaps of a zone in a year, as wall-clock texts. */
export function daylightGaps(
  context: IcsContext,
  zone: ZoneConverter,
  year: number,
): DaylightGap[] {
  if (zone.name === "UTC" || zone.name.startsWith("Etc/GMT")) return [];
  const key = JSON.stringify([zone.name, year]);
  const cached = context.gaps.get(key);
  if (cached) return cached;
  const gaps: DaylightGap[] = [];
  const end = utcMidnight(year + 1, 1, 2);
  let previous = utcMidnight(year - 1, 12, 31);
  let previousOffset = zoneOffset(previous, zone);
  for (let day = previous + DAY_MS; day <= end; day += DAY_MS) {
    step(context);
    const offset = zoneOffset(day, zone);
    if (offset > previousOffset) {
      const moment = changeMoment(zone, previous, day);
      gaps.push({ from: utcText(moment + previousOffset), to: utcText(moment + offset) });
    }
    previous = day;
    previousOffset = offset;
  }
  context.gaps.set(key, gaps);
  return gaps;
}

/** A timed series as the gap check sees it. */
export interface SeriesTimes {
  /** Start and end time of day, `HH:MM:SS`. */
  startTime: string;
  endTime: string;
  /** Whole days from the start's day to the end's day. */
  lengthDays: number;
  occursOn: (day: string) => boolean;
}

/** Fails when a series starts or ends inside a daylight-saving gap of the computer's zone. */
export function checkSeriesGaps(
  context: IcsContext,
  series: SeriesTimes,
  years: { first: number; last: number },
  shiftDay: (day: string, count: number) => string,
): void {
  const zone = localZone(context);
  for (let year = years.first; year <= years.last; year += 1) {
    for (const gap of daylightGaps(context, zone, year)) {
      const inGap = (text: string) => text >= gap.from && text < gap.to;
      for (let day = gap.from.slice(0, 10); day <= gap.to.slice(0, 10); day = shiftDay(day, 1)) {
        const startsInGap = series.occursOn(day) && inGap(`${day}T${series.startTime}`);
        const endsInGap =
          series.occursOn(shiftDay(day, -series.lengthDays)) && inGap(`${day}T${series.endTime}`);
        if (startsInGap || endsInGap) {
          calendarError(
            "unsupported-timezone",
            "A recurring start or end falls in a nonexistent daylight-saving time.",
          );
        }
      }
    }
  }
}

/** Whether a zone keeps one UTC offset through the years from `first` to `last`. */
export function hasFixedOffset(
  context: IcsContext,
  zone: ZoneConverter,
  first: number,
  last: number,
): boolean {
  const base = zoneOffset(utcMidnight(first, 1, 1), zone);
  for (let year = first; year <= Math.min(last, 9999); year += 1) {
    for (let month = 1; month <= 12; month += 1) {
      for (const day of [1, 15]) {
        step(context);
        if (zoneOffset(utcMidnight(year, month, day) + 12 * HOUR_MS, zone) !== base) return false;
      }
    }
  }
  return true;
}

const UTC_ZONE = converterFor("UTC")!;

/** The converter of UTC itself. */
export function utcZone(): ZoneConverter {
  return UTC_ZONE;
}
