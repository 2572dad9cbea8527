import { useCallback, useSyncExternalStore } from "react";
import { nowSnapshot, subscribeNow } from "./sharedClock";

// The shared clock's current time for a view; a view that shows a countdown passes its
// deadline so the clock ticks every second until then.
export function useNow(deadline: number | null = null): number {
  const subscribe = useCallback((notify: () => void) => subscribeNow(deadline, notify), [deadline]);
  return useSyncExternalStore(subscribe, nowSnapshot, nowSnapshot);
}
