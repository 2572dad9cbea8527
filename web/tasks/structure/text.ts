// Value rules shared by the sanitisers of untrusted task data.

export type JsonObject = Record<string, unknown>;

export function isObject(value: unknown): value is JsonObject {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** Cuts a text to its first `max` UTF-16 units without leaving half a surrogate pair. */
function cutUnits(text: string, max: number): string {
  if (text.length <= max) return text;
  const cut = text.slice(0, max);
  const last = cut.charCodeAt(cut.length - 1);
  return last >= 0xd800 && last <= 0xdbff ? cut.slice(0, -1) : cut;
}

/** A text trimmed and cut to `max` characters; empty counts as absent. */
export function cutText(value: unknown, max: number): string | undefined {
  if (typeof value !== "string") return undefined;
  const text = cutUnits(value.trim(), max);
  return text === "" ? undefined : text;
}

const CONTROL = /[\u0000-\u001f\u007f]/;

/** A non-empty text of at most `max` characters, already trimmed and free of control characters. */
export function cleanText(value: unknown, max: number): string | undefined {
  if (typeof value !== "string" || value === "" || value.length > max) return undefined;
  return value === value.trim() && !CONTROL.test(value) ? value : undefined;
}

export function hasControlCharacter(text: string): boolean {
  return CONTROL.test(text);
}

export function round2(value: number): number {
  return Math.round(value * 100) / 100;
}

/** A finite number of absolute value at most 10^12, rounded to two decimals. */
export function amount(value: unknown): number | undefined {
  if (typeof value !== "number" || !Number.isFinite(value) || Math.abs(value) > 1e12) {
    return undefined;
  }
  return round2(value);
}

export function isWholeNumber(value: unknown, min: number, max: number): value is number {
  return Number.isInteger(value) && (value as number) >= min && (value as number) <= max;
}

/** Length of a value's compact JSON text; undefined when it has none. */
export function jsonLength(value: unknown): number | undefined {
  try {
    return JSON.stringify(value)?.length;
  } catch {
    return undefined;
  }
}

/** The longest text of a number in JSON: a sign, "0.00000" and 17 digits. */
const NUMBER_TEXT_MAX = 25;
/** Nesting beyond which a bound is not worked out (a cycle would never end). */
const BOUND_DEPTH = 64;

/**
 * A length that a value's compact JSON text never exceeds: each code unit of a string counted
 * as six (its longest escape), each number as 25. Cheaper than writing the text: the walk
 * stops once the bound passes `limit`. Infinity when only the text itself can tell: a value
 * JSON cannot write, an object of another kind or with its own `toJSON`, or deep nesting.
 */
export function jsonLengthBound(value: unknown, limit: number, depth = 0): number {
  switch (typeof value) {
    case "string":
      return 6 * value.length + 2;
    case "object":
      break;
    case "bigint":
      return Infinity;
    default:
      // Numbers, booleans, and the values an object leaves out or an array writes as null.
      return NUMBER_TEXT_MAX;
  }
  if (value === null) return 4;
  if (depth >= BOUND_DEPTH || typeof (value as { toJSON?: unknown }).toJSON === "function") {
    return Infinity;
  }
  let total = 2;
  if (Array.isArray(value)) {
    for (let index = 0; index < value.length && total <= limit; index += 1) {
      total += jsonLengthBound(value[index], limit - total, depth + 1) + 1;
    }
    return total;
  }
  const prototype = Object.getPrototypeOf(value);
  if (prototype !== Object.prototype && prototype !== null) return Infinity;
  for (const key in value) {
    const member = (value as JsonObject)[key];
    total += 6 * key.length + 4 + jsonLengthBound(member, limit - total, depth + 1);
    if (total > limit) break;
  }
  return total;
}

export function sameJson(a: unknown, b: unknown): boolean {
  return JSON.stringify(a) === JSON.stringify(b);
}

/** Makes `id` distinct from the ids already taken by adding `-1`, `-2`, ... */
export function uniqueId(id: string, taken: Set<string>): string {
  let candidate = id;
  for (let n = 1; taken.has(candidate); n += 1) candidate = `${id}-${n}`;
  taken.add(candidate);
  return candidate;
}

/** Longest checklist item id, wherever an item id is stored (the task validator's limit). */
export const ITEM_ID_MAX = 128;
