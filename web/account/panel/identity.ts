// The signed-in user's identity as people read it: the player id and the avatar's initials.

/** `#VL-` and the first 8 characters of the user id, upper-cased; an owner key works too. */
export function playerId(id: string): string {
  return `#VL-${id
    .replace(/^supabase:/, "")
    .slice(0, 8)
    .toUpperCase()}`;
}

const ALPHABETIC_START = /^[A-Za-z\u00C0-\u024F\u0370-\u03FF\u0400-\u04FF]/u;

/** Up to `count` initials of a name: of two words, else a Latin, Greek or Cyrillic word's first letter. */
export function avatarInitials(text: string, count = 2): string {
  const trimmed = text.trim();
  if (trimmed === "") return "VL";
  const words = trimmed.split(/\s+/).filter((word) => word !== "");
  let letters: string[];
  if (words.length >= 2) letters = words.slice(0, 2).map((word) => Array.from(word)[0]);
  else if (ALPHABETIC_START.test(trimmed)) letters = [Array.from(trimmed)[0]];
  else letters = Array.from(trimmed);
  const initials = letters.slice(0, Math.max(1, count)).join("").toUpperCase();
  return initials === "" ? "VL" : initials;
}

/** The name the profile shows: `display_name`, else `full_name`, else empty. */
export function displayName(user: object): string {
  const meta = ((user as { user_metadata?: unknown }).user_metadata ?? {}) as Record<
    string,
    unknown
  >;
  if (meta.display_name !== undefined && meta.display_name !== null) {
    return typeof meta.display_name === "string" ? meta.display_name : "";
  }
  return typeof meta.full_name === "string" ? meta.full_name : "";
}
