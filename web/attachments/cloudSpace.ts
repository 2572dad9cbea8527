// The account's cloud attachment space: its usage against the quota, the automatic-sync
// window for old attachments, and the backend calls that read them and the exclusions.
import { normalizeObjectPath } from "./cloudPaths";

export interface AttachmentQuotaUsage {
  usedBytes: number;
  limitBytes: number;
  objectCount: number;
}

export const DEFAULT_LIMIT_BYTES = 524_288_000;
export const MAX_OBJECTS = 20_000;
export const SYNC_WINDOWS = [90, 180, 365, 730] as const;
export type SyncWindowDays = (typeof SYNC_WINDOWS)[number] | null;
const DAY_MS = 86_400_000;

/** The request function of the cloud client, as the attachment code uses it. */
export type CloudRequest = <T = unknown>(
  path: string,
  options?: {
    method?: string;
    body?: unknown;
    rawBody?: BodyInit;
    headers?: Record<string, string>;
    timeout?: number;
    binary?: boolean;
  },
) => Promise<T>;

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** A non-negative safe integer, given as a number or as 1 to 15 digits; else undefined. */
export function lenientCount(value: unknown): number | undefined {
  if (typeof value === "number") {
    return Number.isSafeInteger(value) && value >= 0 ? value : undefined;
  }
  if (typeof value === "string" && /^\s*\d{1,15}\s*$/.test(value)) return Number(value.trim());
  return undefined;
}

/** The usage in an answer of the backend (an object, or an array of one); else undefined. */
export function readQuotaUsage(answer: unknown): AttachmentQuotaUsage | undefined {
  const record = Array.isArray(answer) ? answer[0] : answer;
  if (!isRecord(record)) return undefined;
  const pick = (snake: string, camel: string) => lenientCount(record[snake] ?? record[camel]);
  const usedBytes = pick("used_bytes", "usedBytes");
  const limitBytes = pick("limit_bytes", "limitBytes") ?? DEFAULT_LIMIT_BYTES;
  const objectCount = pick("object_count", "objectCount") ?? 0;
  if (usedBytes === undefined || limitBytes <= 0) return undefined;
  return { usedBytes, limitBytes, objectCount };
}

/** Full at 20,000 objects, at the limit, or when the added bytes would pass it. */
export function isCloudQuotaFull(usage: AttachmentQuotaUsage, extraBytes = 0): boolean {
  return (
    usage.objectCount >= MAX_OBJECTS ||
    usage.usedBytes >= usage.limitBytes ||
    (extraBytes > 0 && usage.usedBytes + extraBytes > usage.limitBytes)
  );
}

/** One of the four windows, given as a number or a text; anything else is none. */
export function normalizeSyncWindow(value: unknown): SyncWindowDays {
  const number = typeof value === "string" && value.trim() !== "" ? Number(value) : value;
  return SYNC_WINDOWS.find((days) => days === number) ?? null;
}

/** The window in a stored payload: the value itself, or its `days` (else `windowDays`). */
export function readSyncWindow(payload: unknown): SyncWindowDays {
  if (!isRecord(payload)) return normalizeSyncWindow(payload);
  const days = payload.days ?? payload.windowDays;
  return normalizeSyncWindow(days);
}

/** Whether an attachment created at that time lies before the window. */
export function isOutsideWindow(createdAt: unknown, days: SyncWindowDays, now: number): boolean {
  if (days === null || typeof createdAt !== "string") return false;
  const time = Date.parse(createdAt);
  return Number.isFinite(time) && time < now - days * DAY_MS;
}

export const USAGE_PATH = "/rest/v1/rpc/get_attachment_cloud_storage_usage";

export function windowDocumentPath(userId: string, select: string): string {
  return (
    `/rest/v1/account_sync_documents?user_id=eq.${encodeURIComponent(userId)}` +
    `&collection=eq.preferences&record_key=eq.attachmentCloudSyncWindow&select=${select}&limit=1`
  );
}

/** The usage, or undefined when the backend gives none or the request fails. */
export async function fetchUsage(
  request: CloudRequest,
  timeout = 10_000,
): Promise<AttachmentQuotaUsage | undefined> {
  try {
    return readQuotaUsage(await request(USAGE_PATH, { method: "POST", body: {}, timeout }));
  } catch {
    return undefined;
  }
}

/** The stored window; none when there is no live document or the request fails. */
export async function fetchSyncWindow(
  request: CloudRequest,
  userId: string,
): Promise<SyncWindowDays> {
  try {
    const rows = await request(windowDocumentPath(userId, "payload,deleted_at"), {
      timeout: 10_000,
    });
    const row = Array.isArray(rows) ? rows[0] : undefined;
    if (!isRecord(row) || (row.deleted_at !== null && row.deleted_at !== undefined)) return null;
    return readSyncWindow(row.payload);
  } catch {
    return null;
  }
}

/** The normalised paths the user removed from the cloud; none when the request fails. */
export async function fetchExclusions(request: CloudRequest): Promise<Set<string>> {
  const paths = new Set<string>();
  try {
    const rows = await request("/rest/v1/user_attachment_cloud_exclusions?select=object_path", {
      timeout: 10_000,
    });
    for (const row of Array.isArray(rows) ? rows : []) {
      const path = normalizeObjectPath(isRecord(row) ? row.object_path : undefined);
      if (path) paths.add(path);
    }
  } catch {
    // No exclusions are known this time.
  }
  return paths;
}
