// Text limits shared by the reminder builders.

/** The first `limit` code points of a text; a surrogate pair is never split. */
export function firstCodePoints(text: unknown, limit: number): string {
  if (typeof text !== "string") return "";
  let result = "";
  let count = 0;
  for (const codePoint of text) {
    if (count === limit) break;
    result += codePoint;
    count += 1;
  }
  return result;
}
