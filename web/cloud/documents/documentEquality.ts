// Equalities of account documents: plain JSON text, and a canonical form in which member order
// does not matter and an absent member equals a null one (both are left out of objects).

/** Member names never copied out of a remote document. */
export const FORBIDDEN_KEYS: ReadonlySet<string> = new Set([
  "__proto__",
  "constructor",
  "prototype",
]);

export function isPlainObject(value: unknown): value is Record<string, unknown> {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return false;
  const prototype = Object.getPrototypeOf(value);
  return prototype === Object.prototype || prototype === null;
}

/** JSON equality: the JSON texts of both, an absent value counting as null. */
export function jsonEqual(a: unknown, b: unknown): boolean {
  return JSON.stringify(a ?? null) === JSON.stringify(b ?? null);
}

export function canonicalJson(value: unknown): string {
  if (value === null || value === undefined) return "null";
  if (Array.isArray(value)) return `[${value.map((element) => canonicalJson(element)).join(",")}]`;
  if (typeof value === "object") {
    const members = Object.keys(value)
      .filter((key) => (value as Record<string, unknown>)[key] != null)
      .sort()
      .map(
        (key) => `${JSON.stringify(key)}:${canonicalJson((value as Record<string, unknown>)[key])}`,
      );
    return `{${members.join(",")}}`;
  }
  return JSON.stringify(value);
}

export function canonicalEqual(a: unknown, b: unknown): boolean {
  return canonicalJson(a) === canonicalJson(b);
}

export function documentsEqual(collection: string, key: string, a: unknown, b: unknown): boolean {
  const canonical =
    collection === "preferences" && (key === "periodLog" || key === "periodSettings");
  return canonical ? canonicalEqual(a, b) : jsonEqual(a, b);
}

/** A deep copy that leaves out the forbidden member names at every depth. */
export function safeCopy<T>(value: T): T {
  if (Array.isArray(value)) return value.map((element) => safeCopy(element)) as T;
  if (typeof value === "object" && value !== null) {
    const copy: Record<string, unknown> = {};
    for (const [key, member] of Object.entries(value)) {
      if (!FORBIDDEN_KEYS.has(key)) copy[key] = safeCopy(member);
    }
    return copy as T;
  }
  return value;
}
