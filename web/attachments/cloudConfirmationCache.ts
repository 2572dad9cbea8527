// The cloud backup's cache of confirmed uploads in local storage:
// {"version": 1, "owners": {owner id: [token, ...]}}. A token vouches that one original was
// seen in the cloud with its size and type; at most 2,000 per owner and 8 owners are kept.

export const ATTACHMENT_CLOUD_CACHE_KEY = "vellacor-desktop-attachment-cloud-v1";
export const MAX_OWNER_TOKENS = 2_000;
const MAX_OWNERS = 8;
const TOKEN = /^[0-9a-f]{64}$/;

interface CacheDocument {
  version: 1;
  owners: Record<string, unknown>;
}

function readCache(): CacheDocument | null {
  try {
    const text = localStorage.getItem(ATTACHMENT_CLOUD_CACHE_KEY);
    if (text === null) return null;
    const value: unknown = JSON.parse(text);
    if (typeof value !== "object" || value === null) return null;
    const { version, owners } = value as { version?: unknown; owners?: unknown };
    if (version !== 1 || typeof owners !== "object" || owners === null || Array.isArray(owners)) {
      return null;
    }
    return { version: 1, owners: owners as Record<string, unknown> };
  } catch {
    return null;
  }
}

/** Removes the owner's tokens; an unreadable cache or a failed write changes nothing. */
export function forgetCloudConfirmations(owner: string): void {
  const cache = readCache();
  if (!cache || !Object.hasOwn(cache.owners, owner)) return;
  const owners = { ...cache.owners };
  delete owners[owner];
  try {
    localStorage.setItem(ATTACHMENT_CLOUD_CACHE_KEY, JSON.stringify({ version: 1, owners }));
  } catch {
    // The tokens stay; the backup pass checks its generation before trusting them.
  }
}

/** The last 2,000 valid tokens of a list. */
function validTokens(value: unknown): string[] {
  if (!Array.isArray(value)) return [];
  const tokens = value.filter(
    (token): token is string => typeof token === "string" && TOKEN.test(token),
  );
  return tokens.slice(-MAX_OWNER_TOKENS);
}

/** The owner's tokens; an unreadable cache reads as none. */
export function readCloudConfirmations(owner: string): string[] {
  const cache = readCache();
  return cache && Object.hasOwn(cache.owners, owner) ? validTokens(cache.owners[owner]) : [];
}

/**
 * Stores the owner's tokens as the newest member, keeping at most seven other owners (the
 * oldest go first). A failed write is ignored.
 */
export function writeCloudConfirmations(owner: string, tokens: readonly string[]): void {
  const owners = { ...(readCache()?.owners ?? {}) };
  delete owners[owner];
  const others = Object.keys(owners);
  for (const key of others.slice(0, Math.max(0, others.length - (MAX_OWNERS - 1)))) {
    delete owners[key];
  }
  owners[owner] = validTokens(tokens);
  try {
    localStorage.setItem(ATTACHMENT_CLOUD_CACHE_KEY, JSON.stringify({ version: 1, owners }));
  } catch {
    // The next pass asks the backend again.
  }
}
