// Parcel pickup codes kept on a task.
import type { ParcelInfo } from "./structureTypes";
import { isRealDate } from "../dates";
import { cutText, isObject } from "./text";

const ORIGINS = new Set(["clipboard", "shortcut", "share", "notification", "manual"]);
const LOCAL_MINUTE = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})(?::00)?$/;

/** A local date and time, written with seconds `:00`. */
function localMinute(value: unknown): string | undefined {
  if (typeof value !== "string") return undefined;
  const match = LOCAL_MINUTE.exec(value);
  if (!match) return undefined;
  const [, y, mo, d, h, mi] = match;
  if (!isRealDate(Number(y), Number(mo), Number(d)) || Number(h) > 23 || Number(mi) > 59) {
    return undefined;
  }
  return `${y}-${mo}-${d}T${h}:${mi}:00`;
}

export function sanitizeParcel(value: unknown): ParcelInfo | undefined {
  if (!isObject(value) || !Array.isArray(value.codes)) return undefined;
  const codes: string[] = [];
  for (const raw of value.codes) {
    const code = cutText(raw, 20);
    if (code !== undefined && !codes.includes(code)) codes.push(code);
    if (codes.length === 10) break;
  }
  if (codes.length === 0) return undefined;
  const parcel: ParcelInfo = { codes };
  const station = cutText(value.station, 60);
  if (station !== undefined) parcel.station = station;
  const source = cutText(value.source, 16);
  if (source !== undefined) parcel.source = source;
  if (typeof value.origin === "string" && ORIGINS.has(value.origin)) {
    parcel.origin = value.origin as ParcelInfo["origin"];
  }
  const until = localMinute(value.until);
  if (until !== undefined) parcel.until = until;
  return parcel;
}
