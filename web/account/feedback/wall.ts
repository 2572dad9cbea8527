// The question wall's rows as the panel shows them: read leniently, ordered, filtered by the
// version of the reply and by a search text.
import { timestampMs } from "../../cloud/cloudHelpers";

export interface WallItem {
  id: string;
  title: string;
  description: string;
  category: string;
  status: string | null;
  reply: string;
  repliedAt: string;
  repliedVersion: string | null;
  createdAt: string;
  isMine: boolean;
  replySeen: boolean;
}

const trimmed = (value: unknown) => (typeof value === "string" ? value.trim() : "");
const nonEmpty = (value: unknown) => (typeof value === "string" && value !== "" ? value : null);

/** A wall row as an item, or null for a row the wall does not show. */
export function normaliseWallItem(row: Record<string, unknown>): WallItem | null {
  const item: WallItem = {
    id: typeof row.id === "string" ? row.id : "",
    title: trimmed(row.title),
    description: trimmed(row.description),
    category: nonEmpty(row.category) ?? "other",
    status: nonEmpty(row.status),
    reply: trimmed(row.reply),
    repliedAt: nonEmpty(row.replied_at) ?? "",
    repliedVersion: trimmed(row.replied_version) || null,
    createdAt: nonEmpty(row.created_at) ?? new Date(0).toISOString(),
    isMine: Boolean(row.mine !== undefined ? row.mine : row.is_mine),
    replySeen:
      row.reply_seen_at === undefined ? Boolean(row.reply_seen) : row.reply_seen_at !== null,
  };
  if (item.id === "" || (item.description === "" && item.title === "")) return null;
  if (item.reply === "" && !item.isMine) return null;
  return item;
}

const unseen = (item: WallItem) => item.reply !== "" && !item.replySeen;
const when = (item: WallItem) =>
  timestampMs(item.reply !== "" ? item.repliedAt : item.createdAt) || 0;

/** Own items first, own unseen replies first among them, then newest first. */
export function sortWall(items: readonly WallItem[]): WallItem[] {
  return [...items].sort(
    (a, b) =>
      Number(b.isMine) - Number(a.isMine) ||
      (a.isMine && b.isMine ? Number(unseen(b)) - Number(unseen(a)) : 0) ||
      when(b) - when(a),
  );
}

// Compares runs of digits as numbers, so 1.10 sorts after 1.9.
function compareVersions(a: string, b: string): number {
  return a.localeCompare(b, "en", { numeric: true });
}

/** The distinct replied versions, newest first. */
export function wallVersions(items: readonly WallItem[]): string[] {
  const versions = new Set(items.map((item) => item.repliedVersion).filter((v) => v !== null));
  return [...versions].sort((a, b) => compareVersions(b, a));
}

export function filterWallByVersion(items: readonly WallItem[], version: string): WallItem[] {
  return version === "" ? [...items] : items.filter((item) => item.repliedVersion === version);
}

export function searchWall(items: readonly WallItem[], search: string): WallItem[] {
  const needle = search.trim().toLowerCase();
  if (needle === "") return [...items];
  return items.filter((item) =>
    [item.title, item.description, item.reply, item.category].some((field) =>
      field.toLowerCase().includes(needle),
    ),
  );
}

export function hasUnseenReply(items: readonly WallItem[]): boolean {
  return items.some((item) => item.isMine && unseen(item));
}
