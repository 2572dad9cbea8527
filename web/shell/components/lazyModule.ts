// A module in a chunk of its own, for views that need it only sometimes. The chunk is
// fetched once the page falls idle after painting, or at once when a view wants it before
// that. Unlike React.lazy there is no Suspense: a view renders without the module until
// it has arrived, and with it at once from then on, with no fallback in between.
import { useEffect, useReducer } from "react";
import { whenIdle } from "../time/whenIdle";

export interface LazyModule<T> {
  /** The module once it has arrived, else null. */
  loaded(): T | null;
  /** Fetches the module once; a failed fetch may be tried again. */
  fetch(): Promise<T>;
}

export function lazyModule<T>(load: () => Promise<T>): LazyModule<T> {
  let loaded: T | null = null;
  let pending: Promise<T> | null = null;
  return {
    loaded: () => loaded,
    fetch() {
      pending ??= load().then(
        (module) => (loaded = module),
        (error: unknown) => {
          pending = null;
          throw error;
        },
      );
      return pending;
    },
  };
}

/** The module, or null while it has not arrived; `wanted` fetches it without waiting. */
export function useLazyModule<T>(chunk: LazyModule<T>, wanted: boolean): T | null {
  const [, arrived] = useReducer((count: number) => count + 1, 0);
  const module = chunk.loaded();

  useEffect(() => {
    if (module) return;
    let gone = false;
    const fetch = () => {
      chunk.fetch().then(
        () => gone || arrived(),
        () => {},
      );
    };
    if (wanted) fetch();
    const cancelIdle = wanted ? undefined : whenIdle(fetch);
    return () => {
      gone = true;
      cancelIdle?.();
    };
  }, [chunk, module, wanted]);

  return module;
}
