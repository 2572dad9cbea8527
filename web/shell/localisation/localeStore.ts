// The locale tables of one page: loaded on demand, looked up by dotted key, with the
// Traditional Chinese source table behind every lookup.

export type LocaleTable = Record<string, unknown>;
export type LocaleLoaders = Readonly<Record<string, () => Promise<unknown>>>;

export const SOURCE_LOCALE = "zh-TW";

function isTable(value: unknown): value is LocaleTable {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

// Steps through the table one key segment at a time; only a text is an answer.
function lookup(table: LocaleTable | undefined, key: string): string | undefined {
  let value: unknown = table;
  for (const segment of key.split(".")) {
    if (!isTable(value) || !Object.hasOwn(value, segment)) return undefined;
    value = value[segment];
  }
  return typeof value === "string" ? value : undefined;
}

export function createLocaleStore(loaders: LocaleLoaders) {
  const loaded = new Map<string, LocaleTable>();
  const inFlight = new Map<string, Promise<void>>();
  const subscribers = new Set<() => void>();
  let version = 0;

  // A code that is not one of ours has nothing to load, so it is ready at once.
  function isLocaleReady(code: string): boolean {
    return loaded.has(code) || !Object.hasOwn(loaders, code);
  }

  function load(code: string): Promise<void> {
    const pending = inFlight.get(code);
    if (pending) return pending;
    // A table that cannot be fetched counts as loaded, empty, for the page's life.
    const promise = loaders[code]()
      .then((table) => (isTable(table) ? table : {}))
      .catch(() => ({}))
      .then((table) => {
        loaded.set(code, table);
        inFlight.delete(code);
        version += 1;
        for (const subscriber of [...subscribers]) subscriber();
      });
    inFlight.set(code, promise);
    return promise;
  }

  // Loads the code's table and the source table; never rejects.
  async function loadLocale(code: string): Promise<void> {
    const codes = new Set([code, SOURCE_LOCALE]);
    await Promise.all([...codes].filter((c) => !isLocaleReady(c)).map(load));
  }

  function subscribeLocales(callback: () => void): () => void {
    subscribers.add(callback);
    return () => {
      subscribers.delete(callback);
    };
  }

  function translate(locale: string, key: string, fallback: string): string;
  function translate(locale: string, key: string, fallback?: string): string | undefined;
  function translate(locale: string, key: string, fallback?: string): string | undefined {
    return lookup(loaded.get(locale), key) ?? lookup(loaded.get(SOURCE_LOCALE), key) ?? fallback;
  }

  return {
    isLocaleReady,
    loadLocale,
    subscribeLocales,
    localeVersion: () => version,
    translate,
  };
}
