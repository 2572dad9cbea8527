// The state of one calendar import: the computer's zone, the clock, identifiers, the caches of
// the zone checks, and the work counters that bound what a file can make the import do.
export type CalendarErrorCode =
  | "too-large"
  | "invalid-calendar"
  | "invalid-event"
  | "unsupported-timezone"
  | "unsupported-recurrence"
  | "empty-calendar";

/** A zone's rules through the platform's time-zone database. */
export interface ZoneConverter {
  name: string;
  format: Intl.DateTimeFormat;
  /** Offsets of whole hours in which the offset does not change, by hour since the epoch. */
  hours: Map<number, number>;
}

/** Why a calendar, or one of its events, cannot be imported. */
export class CalendarImportError extends Error {
  constructor(
    readonly code: CalendarErrorCode,
    readonly detail = "",
    readonly fatal = false,
  ) {
    super(detail ? `${code}: ${detail}` : code);
    this.name = "CalendarImportError";
  }
}

export function calendarError(code: CalendarErrorCode, detail: string, fatal = false): never {
  throw new CalendarImportError(code, detail, fatal);
}

export const ICS_WORK_LIMIT = 1_000_000;
export const ICS_EVENT_WORK_LIMIT = 200_000;
export const ICS_MAX_ZONES = 32;
export const EVENT_WORK_DETAIL = "Recurrence expansion exceeds the import limit.";

/** What one event (with its overrides) has touched so far. */
export interface EventState {
  work: number;
  years: Set<number>;
  zones: Set<string>;
  notes: string[];
}

export interface IcsContext {
  /** The computer's IANA zone. */
  timeZone: string;
  now: Date;
  newId: () => string;
  /** Zone converters by TZID as written; the computer's zone is the first entry. */
  zones: Map<string, ZoneConverter>;
  gaps: Map<string, DaylightGap[]>;
  clocks: Map<string, boolean>;
  work: number;
  event: EventState;
}

/** A daylight-saving gap as wall-clock texts, `from` inclusive and `to` exclusive. */
export interface DaylightGap {
  from: string;
  to: string;
}

export function freshEventState(): EventState {
  return { work: 0, years: new Set(), zones: new Set(), notes: [] };
}

/** Counts one step of work against the import's and the current event's limits. */
export function step(context: IcsContext): void {
  context.work += 1;
  context.event.work += 1;
  if (context.work > ICS_WORK_LIMIT) {
    calendarError("too-large", "Calendar needs more work than the import limit.", true);
  }
  if (context.event.work > ICS_EVENT_WORK_LIMIT) {
    calendarError("too-large", EVENT_WORK_DETAIL);
  }
}
