// The user's manual order of the Today list, per day (`todayTaskOrders`).
import { isRealDate } from "../dates";
import { isObject, sameJson } from "../structure/text";
import type { Account } from "../workspaceTypes";

const MAX_KEY_LENGTH = 1024;
const MAX_LIST_JSON = 2_000_000;
const DAY = /^(\d{4})-(\d{2})-(\d{2})$/;

function isOrderDay(day: unknown): day is string {
  const match = typeof day === "string" ? DAY.exec(day) : null;
  return match !== null && Number(match[1]) >= 1 && isRealDate(+match[1], +match[2], +match[3]);
}

/** The list without duplicates; throws "invalid-today-order" for a bad day or entry. */
export function validateTodayOrder(day: unknown, list: unknown): string[] {
  if (!isOrderDay(day) || !Array.isArray(list)) throw new Error("invalid-today-order");
  for (const key of list) {
    if (typeof key !== "string" || key.trim() === "" || key.length > MAX_KEY_LENGTH) {
      throw new Error("invalid-today-order");
    }
  }
  const unique = [...new Set(list as string[])];
  if (JSON.stringify(unique).length > MAX_LIST_JSON) throw new Error("invalid-today-order");
  return unique;
}

function ordersOf(account: Account): Record<string, unknown> {
  return isObject(account.todayTaskOrders) ? account.todayTaskOrders : {};
}

/** The stored order of a day (checked, duplicates removed), or null. */
export function readTodayOrder(account: Account, day: string): string[] | null {
  const orders = ordersOf(account);
  if (!Object.hasOwn(orders, day)) return null;
  try {
    return validateTodayOrder(day, orders[day]);
  } catch {
    return null;
  }
}

/**
 * Each stored key that the new list holds is replaced, slot by slot, by the new list's keys in
 * order; stored keys it lacks stay where they are; the new keys left over are appended.
 */
export function mergeTodayOrder(stored: string[], next: string[]): string[] {
  const wanted = new Set(next);
  const queue = [...next];
  const merged = stored.map((key) => (wanted.has(key) ? queue.shift()! : key));
  return [...merged, ...queue];
}

/** Stores the day's order merged into the stored one, or removes it for `null`. */
export function setTodayOrder(account: Account, day: string, list: string[] | null): Account {
  const orders = ordersOf(account);
  if (list === null) {
    if (!Object.hasOwn(orders, day)) return account;
    const rest = { ...orders };
    delete rest[day];
    return { ...account, todayTaskOrders: rest };
  }
  const next = validateTodayOrder(day, list);
  const merged = validateTodayOrder(day, mergeTodayOrder(readTodayOrder(account, day) ?? [], next));
  if (Object.hasOwn(orders, day) && sameJson(orders[day], merged)) return account;
  return { ...account, todayTaskOrders: { ...orders, [day]: merged } };
}
