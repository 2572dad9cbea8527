// The maker's notice manifest: an optional announcement with its texts per language, its
// time window and the platforms it is meant for. Everything in it is remote input.
import { isSimplifiedLocale } from "../../shell/localisation";

export const NOTICE_LIMIT_BYTES = 16_384;
export const NOTICE_TEXT_MAX = 280;
export const DISMISSED_KEY = "vellacor-desktop-notice-dismissed-v1";
export const DISMISSED_KEEP = 20;

export interface RemoteNoticeData {
  id: string;
  level: "info" | "warning";
  dismissible: boolean;
  /** Milliseconds since the epoch, inclusive; null when unset. */
  startsAt: number | null;
  /** Milliseconds since the epoch, exclusive; null when unset. */
  endsAt: number | null;
  platforms: string[] | null;
  /** Lower-case language tag to text. */
  text: Record<string, string>;
}

const NOTICE_ID = /^[A-Za-z0-9_.-]{1,64}$/;
const LANGUAGE_TAG = /^[A-Za-z]{2,3}(-[A-Za-z0-9]{2,8})?$/;
// Control characters other than the line feed.
const CONTROL = /[\u0000-\u0009\u000B-\u001F\u007F]/g;

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

export function isNoticeId(value: unknown): value is string {
  return typeof value === "string" && NOTICE_ID.test(value);
}

/** Milliseconds, null when absent, undefined when present but unreadable. */
function readDate(value: unknown): number | null | undefined {
  if (value === undefined || value === null) return null;
  if (typeof value !== "string") return undefined;
  const ms = Date.parse(value);
  return Number.isNaN(ms) ? undefined : ms;
}

function readTexts(value: Record<string, unknown>): Record<string, string> {
  const texts: Record<string, string> = {};
  for (const [tag, raw] of Object.entries(value)) {
    if (!LANGUAGE_TAG.test(tag) || typeof raw !== "string") continue;
    const text = raw.replace(CONTROL, "").trim();
    if (text.length > 0 && text.length <= NOTICE_TEXT_MAX) texts[tag.toLowerCase()] = text;
  }
  return texts;
}

function readNotice(value: unknown): RemoteNoticeData | null {
  if (!isRecord(value) || value.active !== true) return null;
  if (!isNoticeId(value.id) || !isRecord(value.text)) return null;
  const startsAt = readDate(value.startsAt);
  const endsAt = readDate(value.endsAt);
  if (startsAt === undefined || endsAt === undefined) return null;
  let platforms: string[] | null = null;
  if (value.platforms !== undefined && value.platforms !== null) {
    const list = value.platforms;
    if (!Array.isArray(list) || !list.every((entry) => typeof entry === "string")) return null;
    platforms = [...list];
  }
  const text = readTexts(value.text);
  if (Object.keys(text).length === 0) return null;
  return {
    id: value.id,
    level: value.level === "info" ? "info" : "warning",
    dismissible: value.dismissible !== false,
    startsAt,
    endsAt,
    platforms,
    text,
  };
}

/** The manifest's notice, or null when it has none to show; throws on a bad manifest. */
export function parseNoticeManifest(value: unknown): RemoteNoticeData | null {
  if (!isRecord(value) || value.schemaVersion !== 1) throw new Error("Invalid notice manifest");
  return readNotice(value.notice);
}

/** The notice's text for the locale, or null when it has none that fits. */
export function noticeText(notice: RemoteNoticeData, locale: string): string | null {
  const lower = locale.toLowerCase();
  const candidates = [lower];
  if (lower.startsWith("zh")) candidates.push(isSimplifiedLocale(lower) ? "zh-cn" : "zh-tw");
  candidates.push(lower.split("-")[0], "en", "zh-tw");
  for (const tag of candidates) {
    if (Object.hasOwn(notice.text, tag)) return notice.text[tag];
  }
  return null;
}

/** Whether the notice shows now on this platform, given the dismissed ids. */
export function isNoticeShown(
  notice: RemoteNoticeData | null,
  now: number,
  platform: string,
  dismissed: readonly string[],
): notice is RemoteNoticeData {
  if (!notice) return false;
  if (notice.startsAt !== null && now < notice.startsAt) return false;
  if (notice.endsAt !== null && now >= notice.endsAt) return false;
  if (notice.platforms !== null && !notice.platforms.includes(platform)) return false;
  return !notice.dismissible || !dismissed.includes(notice.id);
}

/** The stored dismissed ids: only valid ids, the last 20; anything unreadable is none. */
export function readDismissed(storage: Storage | undefined): string[] {
  try {
    const value: unknown = JSON.parse(storage?.getItem(DISMISSED_KEY) ?? "[]");
    return Array.isArray(value) ? value.filter(isNoticeId).slice(-DISMISSED_KEEP) : [];
  } catch {
    return [];
  }
}

/** The list with the id added once and only the last 20 kept; stored when possible. */
export function storeDismissed(
  storage: Storage | undefined,
  dismissed: readonly string[],
  id: string,
): string[] {
  const next = (dismissed.includes(id) ? [...dismissed] : [...dismissed, id]).slice(
    -DISMISSED_KEEP,
  );
  try {
    storage?.setItem(DISMISSED_KEY, JSON.stringify(next));
  } catch {
    // A full or blocked storage only loses the dismissal after a restart.
  }
  return next;
}
