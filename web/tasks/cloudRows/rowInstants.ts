// Date members as the hosted `tasks` rows hold them: instants in ISO UTC, read back as local
// wall times.
import { dayKey, isDayKey, parseDateTime } from "../dates";

/** A time text read strictly, else by the web view's own parser (texts the backend writes). */
export function readInstant(text: unknown): Date | undefined {
  if (typeof text !== "string" || text === "") return undefined;
  const strict = parseDateTime(text);
  if (strict) return strict;
  const loose = Date.parse(text);
  return Number.isNaN(loose) ? undefined : new Date(loose);
}

/** Milliseconds of a time text; 0 when it is missing or unreadable. */
export function instantOrZero(text: unknown): number {
  return readInstant(text)?.getTime() ?? 0;
}

/** Whether two time texts denote the same instant. */
export function sameInstant(a: unknown, b: unknown): boolean {
  const first = readInstant(a);
  return first !== undefined && first.getTime() === readInstant(b)?.getTime();
}

/** A date member as a column: a date alone is its local midnight; other times ISO UTC. */
export function toRowInstant(value: string | undefined): string | null {
  if (value === undefined || value === "") return null;
  if (value.length === 10 && isDayKey(value)) {
    const midnight = new Date(2000, 0, 1);
    midnight.setFullYear(
      Number(value.slice(0, 4)),
      Number(value.slice(5, 7)) - 1,
      Number(value.slice(8)),
    );
    return midnight.toISOString();
  }
  const instant = readInstant(value);
  return instant ? instant.toISOString() : value;
}

function pad(value: number, width = 2): string {
  return String(value).padStart(width, "0");
}

/**
 * A column as a date member: the local date and time with milliseconds, without a zone; with
 * `midnight`, a local midnight becomes the date alone. Dates alone and unreadable texts are kept.
 */
export function fromRowInstant(value: unknown, midnight = false): string | undefined {
  if (typeof value !== "string" || value === "") return undefined;
  if (value.length === 10 && isDayKey(value)) return value;
  const instant = readInstant(value);
  if (!instant) return value;
  const day = dayKey(instant);
  const [h, m, s, ms] = [
    instant.getHours(),
    instant.getMinutes(),
    instant.getSeconds(),
    instant.getMilliseconds(),
  ];
  if (midnight && h === 0 && m === 0 && s === 0 && ms === 0) return day;
  return `${day}T${pad(h)}:${pad(m)}:${pad(s)}.${pad(ms, 3)}`;
}
