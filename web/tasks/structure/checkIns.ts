// The check-in journal of a habit-like task, with a day-count archive of old entries.
import { dayKey, instantMs, isDayKey, isStrictInstant } from "../dates";
import type { TaskAttachment } from "../taskTypes";
import { sanitizeAttachments } from "./attachments";
import type { CheckInArchive, CheckInEntry, CheckInJournal } from "./structureTypes";
import { cutText, isObject, isWholeNumber } from "./text";

const MAX_REMOVED = 500;
const MAX_ENTRIES = 2000;
const MAX_ARCHIVE_DAYS = 1830;
const MAX_PHOTOS = 400;
const MAX_COUNT = 1_000_000_000;

function sanitizeRemoved(value: unknown): string[] {
  if (!Array.isArray(value)) return [];
  const removed: string[] = [];
  for (const raw of value) {
    const id = cutText(raw, 100);
    if (id === undefined) continue;
    const earlier = removed.indexOf(id);
    if (earlier >= 0) removed.splice(earlier, 1);
    removed.push(id);
  }
  return removed.slice(-MAX_REMOVED);
}

function lastDays(days: Record<string, number>): Record<string, number> {
  const result: Record<string, number> = {};
  for (const day of Object.keys(days).sort().slice(-MAX_ARCHIVE_DAYS)) result[day] = days[day];
  return result;
}

function sumOfDays(days: Record<string, number>): number {
  return Object.values(days).reduce((sum, count) => sum + count, 0);
}

function sanitizeArchive(value: unknown): CheckInArchive | undefined {
  if (!isObject(value) || !isStrictInstant(value.before)) return undefined;
  const days: Record<string, number> = {};
  if (isObject(value.days)) {
    for (const [day, count] of Object.entries(value.days)) {
      if (isDayKey(day) && isWholeNumber(count, 1, MAX_COUNT)) days[day] = count;
    }
  }
  const kept = lastDays(days);
  const stored = isWholeNumber(value.count, 1, MAX_COUNT) ? value.count : 0;
  const count = Math.min(MAX_COUNT, Math.max(stored, sumOfDays(kept)));
  if (count < 1) return undefined;
  const lastAt =
    isStrictInstant(value.lastAt) && value.lastAt !== value.before ? value.lastAt : undefined;
  return buildArchive(value.before, lastAt, count, kept);
}

function buildArchive(
  before: string,
  lastAt: string | undefined,
  count: number,
  days: Record<string, number>,
): CheckInArchive {
  return lastAt === undefined ? { before, count, days } : { before, lastAt, count, days };
}

function sanitizeEntry(value: unknown, removed: Set<string>): CheckInEntry | undefined {
  if (!isObject(value) || typeof value.id !== "string" || !isStrictInstant(value.at)) {
    return undefined;
  }
  const id = value.id.trim();
  if (id === "" || id.length > 100 || removed.has(id)) return undefined;
  const entry: CheckInEntry = { id, at: value.at };
  if (isStrictInstant(value.recordedAt)) entry.recordedAt = value.recordedAt;
  if (isStrictInstant(value.editedAt)) entry.editedAt = value.editedAt;
  if (value.independentCompletion === true) entry.independentCompletion = true;
  return entry;
}

function recorded(entry: CheckInEntry): string {
  return entry.recordedAt ?? entry.at;
}

/** Whether `candidate` replaces `current`, two entries with one id. */
function replaces(candidate: CheckInEntry, current: CheckInEntry): boolean {
  if (candidate.editedAt === undefined) return false;
  if (current.editedAt === undefined) return true;
  const edited = instantMs(candidate.editedAt) - instantMs(current.editedAt);
  return edited > 0 || (edited === 0 && candidate.at > current.at);
}

/** Moves the oldest entries beyond the limit, with all that share the cut-off time, into the archive. */
function archiveOverflow(
  entries: CheckInEntry[],
  archive: CheckInArchive | undefined,
): { entries: CheckInEntry[]; archive: CheckInArchive | undefined } {
  if (entries.length <= MAX_ENTRIES) return { entries, archive };
  const byRecorded = [...entries].sort((a, b) => instantMs(recorded(a)) - instantMs(recorded(b)));
  const cutOff = instantMs(recorded(byRecorded[entries.length - MAX_ENTRIES - 1]));
  const moved = byRecorded.filter((entry) => instantMs(recorded(entry)) <= cutOff);
  const days = { ...archive?.days };
  let lastAt = archive?.lastAt;
  for (const entry of moved) {
    const day = dayKey(new Date(instantMs(entry.at)));
    days[day] = Math.min(MAX_COUNT, (days[day] ?? 0) + 1);
    if (lastAt === undefined || instantMs(entry.at) > instantMs(lastAt)) lastAt = entry.at;
  }
  const before = recorded(moved[moved.length - 1]);
  const next = buildArchive(
    before,
    lastAt === before ? undefined : lastAt,
    Math.min(MAX_COUNT, (archive?.count ?? 0) + moved.length),
    lastDays(days),
  );
  const movedSet = new Set(moved);
  return { entries: entries.filter((entry) => !movedSet.has(entry)), archive: next };
}

function sanitizePhotos(value: unknown, entries: CheckInEntry[]): TaskAttachment[] {
  const photos = new Map<string, TaskAttachment>();
  for (const attachment of sanitizeAttachments(value)) {
    if (attachment.kind === "photo" && !photos.has(attachment.id)) {
      photos.set(attachment.id, attachment);
    }
  }
  const result: TaskAttachment[] = [];
  for (const entry of entries) {
    const photo = photos.get(entry.id);
    if (photo) result.push(photo);
  }
  return result.slice(-MAX_PHOTOS);
}

export function sanitizeCheckIns(value: unknown): CheckInJournal | undefined {
  if (!isObject(value) || value.enabled !== true) return undefined;
  const removed = sanitizeRemoved(value.removed);
  const removedSet = new Set(removed);
  const storedArchive = sanitizeArchive(value.archived);
  const archivedBefore = storedArchive ? instantMs(storedArchive.before) : -Infinity;
  const byId = new Map<string, CheckInEntry>();
  for (const raw of Array.isArray(value.entries) ? value.entries : []) {
    const entry = sanitizeEntry(raw, removedSet);
    if (!entry || instantMs(recorded(entry)) <= archivedBefore) continue;
    const current = byId.get(entry.id);
    if (!current || replaces(entry, current)) byId.set(entry.id, entry);
  }
  const { entries, archive } = archiveOverflow([...byId.values()], storedArchive);
  entries.sort((a, b) => instantMs(a.at) - instantMs(b.at));
  const photos = sanitizePhotos(value.attachments, entries);
  return {
    enabled: true,
    ...(removed.length > 0 ? { removed } : {}),
    ...(archive ? { archived: archive } : {}),
    entries,
    ...(photos.length > 0 ? { attachments: photos } : {}),
  };
}
