// A day's manual Today order as an account document.
const MAX_KEY = 1024;
const MAX_JSON = 2_000_000;

/** The order without repeats; anything but a list of short non-blank texts is refused. */
export function validateTodayOrder(value: unknown): string[] {
  if (!Array.isArray(value) || JSON.stringify(value).length > MAX_JSON)
    throw new Error("invalid-today-order");
  const seen = new Set<string>();
  for (const key of value) {
    if (typeof key !== "string" || !key.trim() || key.length > MAX_KEY)
      throw new Error("invalid-today-order");
    seen.add(key);
  }
  return [...seen];
}
