// DURATION values of calendar files (event lengths and alarm offsets).
import { calendarError } from "./icsContext";

export const ICS_MAX_DURATION_DAYS = 3_660;
export const ICS_MAX_DURATION_SECONDS = 316_224_000;

export interface IcsDuration {
  /** -1 for an offset before, else 1. */
  sign: number;
  days: number;
  seconds: number;
  hasTime: boolean;
}

const DURATION = /^([+-]?)P(?:(\d+)W|(?:(\d+)D)?(T(?:(\d+)H)?(?:(\d+)M)?(?:(\d+)S)?)?)$/;

/** Reads a DURATION; a sign is accepted only where `signed` (alarm triggers). */
export function parseIcsDuration(text: string, signed = false): IcsDuration {
  const match = DURATION.exec(text);
  const numbers = match ? [2, 3, 5, 6, 7].map((index) => match[index]) : [];
  if (!match || (match[1] !== "" && !signed) || numbers.every((part) => part === undefined)) {
    calendarError("invalid-event", "Unsupported duration.");
  }
  const value = (index: number) => Number(match[index] ?? 0);
  const days = value(2) * 7 + value(3);
  const seconds = value(5) * 3600 + value(6) * 60 + value(7);
  if (days > ICS_MAX_DURATION_DAYS || seconds > ICS_MAX_DURATION_SECONDS) {
    calendarError("too-large", "Event duration is too long.");
  }
  return { sign: match[1] === "-" ? -1 : 1, days, seconds, hasTime: match[4] !== undefined };
}
