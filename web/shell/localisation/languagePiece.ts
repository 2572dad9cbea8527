import type { LanguagePiece } from "./localeStore";

// A language piece made of tables fetched on demand: each locale code needs one table
// (or none, and takes the fallback). A table that cannot be fetched leaves the fallback
// in its place for the page's life.
export function languagePiece<T>(
  tableName: (code: string) => string | null,
  loaders: Readonly<Record<string, () => Promise<T>>>,
  fallback: T,
): LanguagePiece & { table(code: string): T } {
  const loaded = new Map<string, T>();
  const inFlight = new Map<string, Promise<void>>();

  const isReady = (code: string) => {
    const name = tableName(code);
    return name === null || loaded.has(name);
  };

  function load(code: string): Promise<void> {
    const name = tableName(code);
    if (name === null || loaded.has(name)) return Promise.resolve();
    let pending = inFlight.get(name);
    if (!pending) {
      pending = loaders[name]()
        .catch(() => fallback)
        .then((table) => {
          loaded.set(name, table);
          inFlight.delete(name);
        });
      inFlight.set(name, pending);
    }
    return pending;
  }

  function table(code: string): T {
    const name = tableName(code);
    return name === null ? fallback : (loaded.get(name) ?? fallback);
  }

  return { isReady, load, table };
}
