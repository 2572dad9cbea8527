// Importing the events of a calendar file as new tasks: strict, with a list of the events that
// were skipped or adjusted and why.
import { snapshotOf } from "../occurrences/version";
import type { RecurrenceException, Task } from "../taskTypes";
import { validateTask } from "../validateTask";
import {
  CalendarImportError,
  freshEventState,
  type EventState,
  type IcsContext,
} from "./icsContext";
import { legacyOccursOn } from "./icsDays";
import { eventToTask } from "./icsEvent";
import {
  allProperties,
  parseCalendarText,
  singleProperty,
  singleText,
  type IcsComponent,
} from "./icsParse";
import { importRecurrence } from "./icsRecurrence";
import { verifyVTimezone } from "./icsVTimezone";
import { parseIcsDateValue, systemZone, type TimeValue } from "./icsZones";

export const ICS_MAX_EVENTS = 2_000;
export const ICS_MAX_UID = 1_000;

export interface CalendarImportOptions {
  /** The computer's IANA zone; the platform's when absent. */
  timeZone?: string;
  now?: Date;
  newId?: () => string;
}

export interface SkippedEvent {
  uid?: string;
  title?: string;
  code: string;
  reason: string;
}

export interface AdjustedEvent {
  uid: string;
  title: string;
  code: "invalid-event";
  reason: string;
}

export interface CalendarImportResult {
  tasks: Task[];
  skipped: SkippedEvent[];
  adjusted: AdjustedEvent[];
}

/** A series or single event that has been read and is kept so far. */
interface KeptEvent {
  uid: string;
  task: Task;
  start: TimeValue;
  state: EventState;
  exceptions?: Map<string, RecurrenceException>;
  overridden: Set<string>;
}

function readable<T>(read: () => T): T | undefined {
  try {
    return read();
  } catch {
    return undefined;
  }
}

/** Runs an event step; a non-fatal calendar error is answered as the error, others end the import. */
function attempt(run: () => void): CalendarImportError | undefined {
  try {
    run();
    return undefined;
  } catch (error) {
    if (error instanceof CalendarImportError && !error.fatal) return error;
    throw error;
  }
}

function skipEntry(error: CalendarImportError, uid?: string, title?: string): SkippedEvent {
  return {
    ...(uid !== undefined && { uid }),
    ...(title !== undefined && { title }),
    code: error.code,
    reason: error.detail || error.code,
  };
}

function summaryOf(component: IcsComponent): string | undefined {
  return readable(() => singleText(component, "SUMMARY")?.trim());
}

function unsupportedOverride(): never {
  throw new CalendarImportError("unsupported-recurrence", "Unsupported recurrence override.");
}

function applyOverride(context: IcsContext, kept: KeptEvent, override: IcsComponent): void {
  const recurrenceId = singleProperty(override, "RECURRENCE-ID")!;
  const changesRecurrence = ["RRULE", "RDATE", "EXDATE", "EXRULE"].some(
    (name) => allProperties(override, name).length > 0,
  );
  if (!kept.exceptions || recurrenceId.params.has("RANGE") || changesRecurrence) {
    unsupportedOverride();
  }
  const original = parseIcsDateValue(context, recurrenceId);
  const identifies =
    !kept.overridden.has(original.day) &&
    original.dateOnly === kept.start.dateOnly &&
    legacyOccursOn(kept.task, original.day) &&
    (original.dateOnly || original.value.slice(11) === kept.start.value.slice(11));
  if (!identifies) {
    throw new CalendarImportError(
      "unsupported-recurrence",
      "Override does not identify one original occurrence.",
    );
  }
  kept.overridden.add(original.day);
  if (singleText(override, "STATUS")?.trim().toUpperCase() === "CANCELLED") {
    kept.exceptions.set(original.day, { cancelled: true });
  } else {
    const { task } = eventToTask(context, override, kept.task, kept.start);
    kept.exceptions.set(original.day, { task: snapshotOf(task) });
  }
}

/** The state of one import; fails when the computer's time zone is unknown. */
export function createImportContext(options: CalendarImportOptions = {}): IcsContext {
  const zoneName = options.timeZone ?? Intl.DateTimeFormat().resolvedOptions().timeZone;
  const local = systemZone(zoneName);
  if (!local) {
    throw new CalendarImportError(
      "unsupported-timezone",
      "This computer's time zone is unknown.",
      true,
    );
  }
  return {
    timeZone: local.name,
    now: options.now ?? new Date(),
    newId: options.newId ?? (() => crypto.randomUUID()),
    zones: new Map([[zoneName, local]]),
    gaps: new Map(),
    clocks: new Map(),
    work: 0,
    event: freshEventState(),
  };
}

/** The tasks of a calendar file, with the events that were skipped or adjusted. */
export function importCalendar(
  text: string,
  options: CalendarImportOptions = {},
): CalendarImportResult {
  const context = createImportContext(options);
  const calendar = parseCalendarText(text);
  const events = calendar.children.filter((component) => component.name === "VEVENT");
  if (events.length > ICS_MAX_EVENTS) {
    throw new CalendarImportError("too-large", "Calendar contains more than 2000 events.", true);
  }
  const skipped: SkippedEvent[] = [];
  for (const component of calendar.children) {
    if (component.name === "VEVENT" || component.name === "VTIMEZONE") continue;
    const error = new CalendarImportError("invalid-event", `${component.name} is not an event.`);
    const uid = readable(() => singleText(component, "UID"));
    skipped.push(skipEntry(error, uid, summaryOf(component)));
  }

  const kept = new Map<string, KeptEvent>();
  const failed = new Set<string>();
  const overrides: { uid: string; component: IcsComponent }[] = [];
  for (const component of events) {
    context.event = freshEventState();
    const title = summaryOf(component);
    let uid: string | undefined;
    const error = attempt(() => {
      uid = singleText(component, "UID");
      if (!uid || uid.length > ICS_MAX_UID) {
        uid = undefined;
        throw new CalendarImportError("invalid-event", "Event needs a valid UID.");
      }
    });
    if (error || uid === undefined) {
      skipped.push(skipEntry(error!, undefined, title));
      continue;
    }
    if (component.properties.some((property) => property.name === "RECURRENCE-ID")) {
      overrides.push({ uid, component });
      continue;
    }
    if (kept.has(uid) || failed.has(uid)) {
      const duplicate = new CalendarImportError("invalid-event", "Duplicate event UID.");
      skipped.push(skipEntry(duplicate, uid, title));
      continue;
    }
    const seriesUid = uid;
    const eventError = attempt(() => {
      const { task, start, end } = eventToTask(context, component);
      const exceptions = importRecurrence(context, component, task, start, end);
      const event = { uid: seriesUid, task, start, state: context.event, exceptions };
      kept.set(seriesUid, { ...event, overridden: new Set() });
    });
    if (eventError) {
      failed.add(uid);
      skipped.push(skipEntry(eventError, uid, title));
    }
  }

  for (const { uid, component } of overrides) {
    const series = kept.get(uid);
    if (!series) {
      if (failed.has(uid)) continue;
      const error = new CalendarImportError(
        "unsupported-recurrence",
        "A changed occurrence has no series in this file.",
      );
      skipped.push(skipEntry(error, uid, summaryOf(component)));
      continue;
    }
    context.event = series.state;
    const error = attempt(() => applyOverride(context, series, component));
    if (error) {
      kept.delete(uid);
      failed.add(uid);
      skipped.push(skipEntry(error, uid, series.task.title));
    }
  }

  const definitions = new Map<string, IcsComponent | CalendarImportError>();
  for (const component of calendar.children) {
    if (component.name !== "VTIMEZONE") continue;
    const tzid = readable(() => singleProperty(component, "TZID")?.value);
    if (!tzid) continue;
    definitions.set(
      tzid,
      definitions.has(tzid)
        ? new CalendarImportError("unsupported-timezone", "Repeated VTIMEZONE identifier.")
        : component,
    );
  }
  const verified = new Map<string, CalendarImportError | undefined>();
  for (const event of [...kept.values()]) {
    context.event = event.state;
    let failure: CalendarImportError | undefined;
    for (const tzid of event.state.zones) {
      const definition = definitions.get(tzid);
      if (!definition) continue;
      for (const year of event.state.years) {
        const key = JSON.stringify([tzid, year]);
        if (!verified.has(key)) {
          verified.set(
            key,
            definition instanceof CalendarImportError
              ? definition
              : attempt(() => verifyVTimezone(context, definition, year)),
          );
        }
        failure ??= verified.get(key);
      }
    }
    if (failure) {
      kept.delete(event.uid);
      skipped.push(skipEntry(failure, event.uid, event.task.title));
    }
  }

  const tasks: Task[] = [];
  const adjusted: AdjustedEvent[] = [];
  for (const event of kept.values()) {
    const task = event.task;
    if (event.exceptions) {
      task.recurrenceState = { exceptions: Object.fromEntries(event.exceptions), revisions: [] };
    }
    try {
      validateTask(task);
    } catch {
      const error = new CalendarImportError(
        "invalid-event",
        "Event cannot be represented by a Vellacor task.",
      );
      skipped.push(skipEntry(error, event.uid, task.title));
      continue;
    }
    tasks.push(task);
    if (event.state.notes.length > 0) {
      const reason = [...new Set(event.state.notes)].join(" ");
      adjusted.push({ uid: event.uid, title: task.title, code: "invalid-event", reason });
    }
  }
  if (tasks.length === 0) {
    const first = skipped[0];
    throw first
      ? new CalendarImportError(
          first.code as CalendarImportError["code"],
          first.reason === first.code ? "" : first.reason,
        )
      : new CalendarImportError("empty-calendar", "Calendar has no events.");
  }
  if (new Set(tasks.map((task) => task.id)).size !== tasks.length) {
    throw new CalendarImportError("invalid-event", "Generated task IDs must be unique.", true);
  }
  return { tasks, skipped, adjusted };
}
