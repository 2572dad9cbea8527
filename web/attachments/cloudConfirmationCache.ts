// The cloud backup's cache of confirmed uploads in local storage:
// {"version": 1, "owners": {owner id: [token, ...]}}. Only forgetting an owner lives here
// for now: a purge of the owner's originals must not leave tokens that vouch for them.

export const ATTACHMENT_CLOUD_CACHE_KEY = "vellacor-desktop-attachment-cloud-v1";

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
