// PostgreSQL's text and jsonb hold neither U+0000 nor an unpaired UTF-16 surrogate, and the
// backend refuses a whole row that carries one. Writes to its tables send such text without the
// NUL characters and with U+FFFD in place of a lone surrogate, so that a pasted note never keeps
// a task, a diary day or a conversation from syncing.
const UNSTORABLE = /\u0000|[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/g;

export function storableText(text: string): string {
  return text.replace(UNSTORABLE, (found) => (found === "\u0000" ? "" : "\ufffd"));
}

function storableMember(_key: string, value: unknown): unknown {
  if (typeof value === "string") return storableText(value);
  if (typeof value !== "object" || value === null || Array.isArray(value)) return value;
  const entries = Object.entries(value);
  if (!entries.some(([name]) => storableText(name) !== name)) return value;
  return Object.fromEntries(entries.map(([name, member]) => [storableText(name), member]));
}

/** The JSON text of a value whose texts (member names included) the backend can store. */
export function storableJson(value: unknown): string {
  return JSON.stringify(value, storableMember);
}
