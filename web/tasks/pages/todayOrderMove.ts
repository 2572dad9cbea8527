// Moving an open entry of today's list one place up or down in the user's order.
import { mergeTodayOrder } from "../categories/todayOrder";

/** The open keys with the one at `index` swapped with its neighbour; null at the ends. */
export function movedSequence(
  keys: readonly string[],
  index: number,
  step: -1 | 1,
): string[] | null {
  const target = index + step;
  if (index < 0 || index >= keys.length || target < 0 || target >= keys.length) return null;
  const next = [...keys];
  [next[index], next[target]] = [next[target], next[index]];
  return next;
}

/**
 * The order to store: the stored keys that are not among the open entries keep their slots,
 * the slots of those that are take the new sequence in turn, the rest of it follows.
 */
export function mergedOrder(stored: readonly string[] | null, sequence: string[]): string[] {
  return mergeTodayOrder([...new Set(stored ?? [])], sequence);
}
