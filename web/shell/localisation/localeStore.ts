// The locale tables of one page: loaded on demand, looked up by dotted key, with the
// Traditional Chinese source table behind every lookup. Texts of a language kept outside
// the tables (its pieces) are loaded in the same step, so a locale is ready only with them.

export type LocaleTable = Record<string, unknown>;
export type LocaleLoaders = Readonly<Record<string, () => Promise<unknown>>>;

/** Texts that some languages need besides their locale table. */
export interface LanguagePiece {
  /** Whether what the code needs is there; true for a code that needs nothing. */
  isReady(code: string): boolean;
  /** Fetches what the code needs; never rejects, and leaves the piece ready. */
  load(code: string): Promise<void>;
}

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

export function createLocaleStore(
  loaders: LocaleLoaders,
  initialPieces: readonly LanguagePiece[] = [],
) {
  const pieces = [...initialPieces];
  const requested = new Set<string>();
  const loaded = new Map<string, LocaleTable>();
  const inFlight = new Map<string, Promise<void>>();
  const subscribers = new Set<() => void>();
  let version = 0;

  // A code that is not one of ours has no table to load.
  function isTableReady(code: string): boolean {
    return loaded.has(code) || !Object.hasOwn(loaders, code);
  }

  function isLocaleReady(code: string): boolean {
    return isTableReady(code) && pieces.every((piece) => piece.isReady(code));
  }

  function changed() {
    version += 1;
    for (const subscriber of [...subscribers]) subscriber();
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
        changed();
      });
    inFlight.set(code, promise);
    return promise;
  }

  function loadPiece(piece: LanguagePiece, code: string): Promise<void> {
    return piece.load(code).then(changed);
  }

  // Loads the code's table and pieces and the source table; never rejects.
  async function loadLocale(code: string): Promise<void> {
    requested.add(code);
    const codes = new Set([code, SOURCE_LOCALE]);
    await Promise.all([
      ...[...codes].filter((c) => !isTableReady(c)).map(load),
      ...pieces.filter((piece) => !piece.isReady(code)).map((piece) => loadPiece(piece, code)),
    ]);
  }

  // A feature adds the texts it keeps outside the tables when its module loads; the locales
  // asked for before that fetch them at once.
  function addLanguagePiece(piece: LanguagePiece): void {
    if (pieces.includes(piece)) return;
    pieces.push(piece);
    for (const code of requested) if (!piece.isReady(code)) void loadPiece(piece, code);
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
    addLanguagePiece,
    isLocaleReady,
    loadLocale,
    subscribeLocales,
    localeVersion: () => version,
    translate,
  };
}
