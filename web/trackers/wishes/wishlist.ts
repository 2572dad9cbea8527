// The wish list: normalising its items and merging two copies of it.
import { normalizePhotoRefs, type PhotoRef } from "../photos/photoRefs";

export const WISH_CATEGORIES = [
  "experience",
  "purchase",
  "travel",
  "skill",
  "relationship",
  "other",
] as const;
export type WishCategory = (typeof WISH_CATEGORIES)[number];

const EPOCH = "1970-01-01T00:00:00.000Z";

export interface Wish {
  id: string;
  title: string;
  note?: string;
  category: WishCategory;
  targetCostMinor?: number;
  currency?: string;
  photos?: PhotoRef[];
  convertedGoalId?: string;
  fulfilledAt?: string;
  archivedAt?: string;
  createdAt: string;
  updatedAt: string;
  deletedAt?: string;
}

function trimmed(value: unknown): string | undefined {
  if (typeof value !== "string") return undefined;
  const text = value.trim();
  return text.length > 0 ? text : undefined;
}

function nonEmpty(value: unknown): string | undefined {
  return typeof value === "string" && value.length > 0 ? value : undefined;
}

export function normalizeWish(value: unknown): Wish | null {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return null;
  const input = value as Record<string, unknown>;
  const id = trimmed(input.id);
  const title = trimmed(input.title);
  if (id === undefined || title === undefined) return null;
  const wish: Partial<Wish> = { id, title };
  const note = trimmed(input.note);
  if (note !== undefined) wish.note = note;
  wish.category = (WISH_CATEGORIES as readonly unknown[]).includes(input.category)
    ? (input.category as WishCategory)
    : "other";
  const cost = input.targetCostMinor;
  if (typeof cost === "number" && Number.isFinite(cost) && cost >= 0) {
    wish.targetCostMinor = Math.round(cost);
  }
  const currency = trimmed(input.currency)?.toUpperCase();
  if (currency !== undefined) wish.currency = currency;
  const photos = normalizePhotoRefs(input.photos);
  if (photos.length > 0) wish.photos = photos;
  const converted = trimmed(input.convertedGoalId);
  if (converted !== undefined) wish.convertedGoalId = converted;
  for (const member of ["fulfilledAt", "archivedAt"] as const) {
    const text = nonEmpty(input[member]);
    if (text !== undefined) wish[member] = text;
  }
  wish.createdAt = nonEmpty(input.createdAt) ?? EPOCH;
  wish.updatedAt = nonEmpty(input.updatedAt) ?? wish.createdAt;
  const deletedAt = nonEmpty(input.deletedAt);
  if (deletedAt !== undefined) wish.deletedAt = deletedAt;
  return wish as Wish;
}

function timeOf(text: string): number {
  const ms = Date.parse(text);
  return Number.isNaN(ms) ? 0 : ms;
}

/** One wish per id (a later item wins on the same or a newer time), newest change first. */
export function normalizeWishlist(value: unknown): Wish[] {
  if (!Array.isArray(value)) return [];
  const byId = new Map<string, Wish>();
  for (const item of value) {
    const wish = normalizeWish(item);
    if (!wish) continue;
    const known = byId.get(wish.id);
    if (!known || timeOf(wish.updatedAt) >= timeOf(known.updatedAt)) byId.set(wish.id, wish);
  }
  return [...byId.values()].sort((a, b) => timeOf(b.updatedAt) - timeOf(a.updatedAt));
}

export function mergeWishlists(first: unknown, second: unknown): Wish[] {
  const list = (value: unknown) => (Array.isArray(value) ? value : []);
  return normalizeWishlist([...list(first), ...list(second)]);
}

export function isVisibleWish(wish: Wish): boolean {
  return wish.deletedAt === undefined && wish.archivedAt === undefined;
}

/** A wish edit applied to the list as stored now, so edits made meanwhile elsewhere are kept. */
export function updateWish(stored: unknown, id: string, change: (wish: Wish) => Wish): Wish[] {
  const list = normalizeWishlist(stored);
  return normalizeWishlist(list.map((wish) => (wish.id === id ? change(wish) : wish)));
}
