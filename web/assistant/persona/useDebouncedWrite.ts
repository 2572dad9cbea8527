// Writes a value once its edits pause: `later` waits for the pause, `now` writes at once in
// place of a waiting value, and a waiting value is written when the view goes away.
import { useEffect, useMemo, useRef } from "react";

export const TYPING_PAUSE_MS = 500;

export interface DebouncedWrite<T> {
  later(value: T): void;
  now(value: T): void;
}

export function useDebouncedWrite<T>(write: (value: T) => void): DebouncedWrite<T> {
  const latestWrite = useRef(write);
  latestWrite.current = write;
  const pending = useRef<{ value: T; timer: ReturnType<typeof setTimeout> } | null>(null);

  const writer = useMemo<DebouncedWrite<T> & { flush(): void }>(() => {
    const flush = () => {
      const waiting = pending.current;
      if (!waiting) return;
      clearTimeout(waiting.timer);
      pending.current = null;
      latestWrite.current(waiting.value);
    };
    return {
      flush,
      later(value) {
        if (pending.current) clearTimeout(pending.current.timer);
        pending.current = { value, timer: setTimeout(flush, TYPING_PAUSE_MS) };
      },
      now(value) {
        if (pending.current) clearTimeout(pending.current.timer);
        pending.current = null;
        latestWrite.current(value);
      },
    };
  }, []);

  useEffect(() => writer.flush, [writer]);
  return writer;
}
