// The diary: one entry per day, its rows in the hosted table, and merging fetched rows.
import { normalizeDiaryPhotos, type PhotoRef } from "../photos/photoRefs";

export const DIARY_TEXT_LIMIT = 100_000;
const EPOCH = "1970-01-01T00:00:00.000Z";
const DAY_KEY = /^\d{4}-\d{2}-\d{2}$/;

export interface DiaryEntry {
  dateKey: string;
  text: string;
  photos?: PhotoRef[];
  updatedAt: string;
  deletedAt?: string;
  lastSyncedAt?: string;
}

export interface DiaryJournal {
  entries: Record<string, DiaryEntry>;
  lastCloudCursor?: string;
}

export interface DiaryRow {
  user_id: string;
  day: string;
  body: string | null;
  updated_at: string;
  deleted_at: string | null;
  synced_at?: string;
}

/** A fetched row, which older writers sent with `entry_date` and `content`. */
export interface FetchedDiaryRow {
  day?: unknown;
  entry_date?: unknown;
  body?: unknown;
  content?: unknown;
  updated_at?: unknown;
  deleted_at?: unknown;
  synced_at?: unknown;
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function nonEmpty(value: unknown): string | undefined {
  return typeof value === "string" && value.length > 0 ? value : undefined;
}

function timeOf(text: string | undefined): number {
  const ms = text === undefined ? Number.NaN : Date.parse(text);
  return Number.isNaN(ms) ? 0 : ms;
}

export function normalizeDiaryJournal(value: unknown): DiaryJournal {
  if (!isObject(value)) return { entries: {} };
  const source = isObject(value.entries) ? value.entries : value;
  const entries: Record<string, DiaryEntry> = {};
  for (const [day, item] of Object.entries(source)) {
    if (!DAY_KEY.test(day) || !isObject(item)) continue;
    const entry: DiaryEntry = {
      dateKey: day,
      text: typeof item.text === "string" ? item.text : "",
      updatedAt: EPOCH,
    };
    const photos = normalizeDiaryPhotos(item.photos);
    if (photos.length > 0) entry.photos = photos;
    entry.updatedAt = nonEmpty(item.updatedAt) ?? EPOCH;
    const deletedAt = nonEmpty(item.deletedAt);
    if (deletedAt !== undefined) entry.deletedAt = deletedAt;
    const lastSyncedAt = nonEmpty(item.lastSyncedAt);
    if (lastSyncedAt !== undefined) entry.lastSyncedAt = lastSyncedAt;
    entries[day] = entry;
  }
  const journal: DiaryJournal = { entries };
  const cursor = nonEmpty(value.lastCloudCursor);
  if (cursor !== undefined) journal.lastCloudCursor = cursor;
  return journal;
}

/**
 * The journal with the day's entry set to the text (and the photos, else the entry's own); with
 * no text and no photos the day becomes a deletion. A text over the limit is refused.
 */
export function setDiaryEntry(
  journal: DiaryJournal,
  day: string,
  text: string,
  time: string = new Date().toISOString(),
  photos?: PhotoRef[],
): DiaryJournal {
  if (!DAY_KEY.test(day)) return journal;
  if (text.length > DIARY_TEXT_LIMIT) throw new Error("diary-text-too-long");
  const kept =
    photos === undefined ? (journal.entries[day]?.photos ?? []) : normalizeDiaryPhotos(photos);
  const entry: DiaryEntry =
    text.trim().length > 0 || kept.length > 0
      ? { dateKey: day, text, ...(kept.length > 0 ? { photos: kept } : {}), updatedAt: time }
      : { dateKey: day, text: "", updatedAt: time, deletedAt: time };
  return { ...journal, entries: { ...journal.entries, [day]: entry } };
}

export function diaryEntryToRow(userId: string, entry: DiaryEntry): DiaryRow {
  const deleted = entry.deletedAt !== undefined || entry.text.trim().length === 0;
  return {
    user_id: userId,
    day: entry.dateKey,
    body: deleted ? null : entry.text.slice(0, DIARY_TEXT_LIMIT),
    updated_at: entry.updatedAt,
    deleted_at: deleted ? (entry.deletedAt ?? entry.updatedAt) : null,
  };
}

export function mergeDiaryRows(
  journal: DiaryJournal,
  rows: readonly FetchedDiaryRow[],
): DiaryJournal {
  const entries = { ...journal.entries };
  let cursor = journal.lastCloudCursor;
  for (const row of rows) {
    if (!isObject(row)) continue;
    const day = [row.day, row.entry_date].find(
      (value) => typeof value === "string" && value !== "",
    );
    if (typeof day !== "string" || !DAY_KEY.test(day)) continue;
    const version = nonEmpty(row.updated_at) ?? EPOCH;
    const syncTime = nonEmpty(row.synced_at) ?? version;
    if (cursor === undefined || syncTime > cursor) cursor = syncTime;
    const deletedAt = nonEmpty(row.deleted_at);
    const missing = (value: unknown) => value === null || value === undefined;
    const deleted = deletedAt !== undefined || (missing(row.body) && missing(row.content));
    const local = entries[day];
    const text =
      typeof row.body === "string" ? row.body : typeof row.content === "string" ? row.content : "";
    const entry: DiaryEntry = { dateKey: day, text: deleted ? "" : text, updatedAt: version };
    if (!deleted && local?.photos) entry.photos = local.photos;
    if (deleted) entry.deletedAt = deletedAt ?? version;
    entry.lastSyncedAt = version;
    // Rows carry no photos: a photo-only entry comes back as a deletion of its own version,
    // which must not take the photos with it.
    const ownEcho = deleted && local?.photos !== undefined && local.deletedAt === undefined;
    if (ownEcho && timeOf(version) === timeOf(local.updatedAt)) {
      entries[day] = { ...local, lastSyncedAt: version };
    } else if (!local || timeOf(version) >= timeOf(local.updatedAt)) {
      entries[day] = entry;
    }
  }
  const merged: DiaryJournal = { entries };
  if (cursor !== undefined) merged.lastCloudCursor = cursor;
  return merged;
}

export function unsyncedDiaryEntries(journal: DiaryJournal): DiaryEntry[] {
  return Object.values(journal.entries).filter(
    (entry) =>
      entry.lastSyncedAt === undefined || timeOf(entry.updatedAt) > timeOf(entry.lastSyncedAt),
  );
}

export function markDiarySynced(
  journal: DiaryJournal,
  days: readonly string[],
  time: string,
): DiaryJournal {
  if (days.length === 0) return journal;
  const entries = { ...journal.entries };
  for (const day of days) {
    if (entries[day]) entries[day] = { ...entries[day], lastSyncedAt: time };
  }
  const later = journal.lastCloudCursor === undefined || time > journal.lastCloudCursor;
  return {
    entries,
    ...(later ? { lastCloudCursor: time } : { lastCloudCursor: journal.lastCloudCursor }),
  };
}

export function visibleDiaryEntries(journal: DiaryJournal): DiaryEntry[] {
  return Object.values(journal.entries)
    .filter(
      (entry) =>
        entry.deletedAt === undefined && (entry.text.length > 0 || (entry.photos?.length ?? 0) > 0),
    )
    .sort((a, b) => (a.dateKey < b.dateKey ? 1 : a.dateKey > b.dateKey ? -1 : 0));
}
