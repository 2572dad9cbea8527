// The calls on `account_sync_documents`: listing versions (by collection in key pages, or
// incrementally by update time), loading payloads in batches, and the conditional write.
import { BackupConflictError, UnreadableDocumentError } from "../backupErrors";
import type { BaselineEntry } from "../backupJournal";
import {
  SYNCED_COLLECTIONS,
  documentKey,
  isReadableRecordKey,
  isValidDocument,
  isValidRecordKey,
} from "../documents/accountDocuments";
import { safeCopy } from "../documents/documentEquality";
import { parseCloudPeriodLog, parseCloudPeriodSettings } from "../documents/mergePeriod";
import { validateParcelHistoryDocument } from "../documents/parcelHistoryDocuments";
import { validateDraftDocument } from "../drafts/draftDocuments";

const TABLE = "/rest/v1/account_sync_documents";
const VERSION_COLUMNS = "user_id,collection,record_key,revision,deleted_at,updated_at";
const FULL_COLUMNS = "user_id,collection,record_key,payload,revision,deleted_at,updated_at";
export const PAGE_SIZE = 100;
const BATCH_KEYS = 50;
const BATCH_CHARACTERS = 6_000;
const LISTING_OVERLAP_MS = 120_000;
const MAX_DOCUMENT_BYTES = 4_000_000;

export type Request = <T = unknown>(
  path: string,
  options?: { method?: string; body?: unknown; headers?: Record<string, string> },
) => Promise<T>;

export interface DocumentVersion {
  key: string;
  revision: number;
  deleted: boolean;
  updatedAt: string;
}

export interface AccountDocumentValue extends DocumentVersion {
  value: unknown;
}

/** What the client remembers of the listing between passes. */
export interface DocumentsCache {
  userId?: string;
  /** documentKey → version. */
  versions?: Map<string, DocumentVersion & { collection: string }>;
  /** The listing cursor (ISO text). */
  updatedAt?: string;
  /** documentKey → stamp (revision, NUL, updatedAt) of a row found unreadable. */
  unreadable?: Map<string, string>;
}

const fail = (message: string): never => {
  throw new Error(message);
};

const isDateText = (value: unknown) =>
  typeof value === "string" && Number.isFinite(Date.parse(value));

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

export function documentScope(userId: string, collection: string, key?: string): string {
  if (!UUID.test(userId) || (key !== undefined && !isValidRecordKey(key)))
    fail("Invalid account backup scope");
  const scope = `user_id=eq.${userId}&collection=eq.${collection}`;
  return key === undefined ? scope : `${scope}&record_key=eq.${encodeURIComponent(key)}`;
}

/** Code-point order: code point by code point, then the shorter first. */
export function compareCodePoints(a: string, b: string): number {
  const left = [...a];
  const right = [...b];
  for (let index = 0; index < Math.min(left.length, right.length); index += 1) {
    const difference = left[index].codePointAt(0)! - right[index].codePointAt(0)!;
    if (difference) return difference;
  }
  return left.length - right.length;
}

export function parseDocumentVersion(
  row: unknown,
  userId: string,
  collection: string,
): DocumentVersion {
  const invalid = () => fail("Invalid account backup document");
  if (typeof row !== "object" || row === null) return invalid();
  const fields = row as Record<string, unknown>;
  if (fields.user_id !== userId || fields.collection !== collection) invalid();
  if (typeof fields.record_key !== "string" || fields.record_key === "") invalid();
  if (!Number.isSafeInteger(fields.revision) || (fields.revision as number) < 1) invalid();
  if (!isDateText(fields.updated_at)) invalid();
  if (fields.deleted_at !== null && !isDateText(fields.deleted_at)) invalid();
  return {
    key: fields.record_key as string,
    revision: fields.revision as number,
    deleted: fields.deleted_at !== null,
    updatedAt: fields.updated_at as string,
  };
}

/** A full row as the document's value; a key or payload this device cannot read is unreadable. */
export function parseDocument(
  row: unknown,
  userId: string,
  collection: string,
): AccountDocumentValue {
  const version = parseDocumentVersion(row, userId, collection);
  const fields = row as Record<string, unknown>;
  if (!Object.hasOwn(fields, "payload")) fail("Invalid account backup document");
  if ((fields.deleted_at !== null) !== (fields.payload === null))
    fail("Invalid account backup tombstone");
  const key = version.key;
  if (!isReadableRecordKey(collection, key)) throw new UnreadableDocumentError(key);
  // A remote document never brings member names that could reach an object's prototype.
  let value = safeCopy(fields.payload);
  try {
    if (value !== null) {
      if (collection === "parcel-history") value = validateParcelHistoryDocument(key, value);
      else if (collection === "preferences" && key === "periodLog")
        value = parseCloudPeriodLog(value);
      else if (collection === "preferences" && key === "periodSettings")
        value = parseCloudPeriodSettings(value);
    }
  } catch {
    throw new UnreadableDocumentError(key);
  }
  if (value !== null && !isValidDocument(collection, key, value))
    throw new UnreadableDocumentError(key);
  return { ...version, value };
}

export async function listCollectionVersions(
  request: Request,
  userId: string,
  collection: string,
  ensure: () => void,
): Promise<DocumentVersion[]> {
  const versions: DocumentVersion[] = [];
  let last: string | undefined;
  for (;;) {
    ensure();
    const after = last === undefined ? "" : `&record_key=gt.${encodeURIComponent(last)}`;
    const rows = await request<unknown>(
      `${TABLE}?select=${VERSION_COLUMNS}&${documentScope(userId, collection)}&order=record_key.asc&limit=${PAGE_SIZE}${after}`,
    );
    ensure();
    if (!Array.isArray(rows) || rows.length > PAGE_SIZE) fail("Invalid account backup page");
    const list = rows as unknown[];
    for (const row of list) {
      const version = parseDocumentVersion(row, userId, collection);
      if (last !== undefined && compareCodePoints(version.key, last) <= 0)
        fail("Unordered account backup page");
      last = version.key;
      versions.push(version);
    }
    if (list.length < PAGE_SIZE) return versions;
  }
}

type ListedVersions = Map<string, DocumentVersion & { collection: string }>;

const later = (a: string | undefined, b: string) =>
  a === undefined || Date.parse(b) > Date.parse(a) ? b : a;

async function listIncrementally(
  request: Request,
  userId: string,
  ensure: () => void,
  cache: DocumentsCache,
): Promise<ListedVersions | null> {
  ensure();
  const since =
    cache.updatedAt === undefined
      ? ""
      : `&updated_at=gt.${encodeURIComponent(new Date(Date.parse(cache.updatedAt) - LISTING_OVERLAP_MS).toISOString())}`;
  const rows = await request<unknown>(
    `${TABLE}?select=${VERSION_COLUMNS}&user_id=eq.${userId}&collection=in.(${SYNCED_COLLECTIONS.join(",")})${since}&order=updated_at.asc&limit=${PAGE_SIZE}`,
  );
  ensure();
  if (!Array.isArray(rows) || rows.length > PAGE_SIZE) fail("Invalid account backup page");
  const list = rows as Record<string, unknown>[];
  if (list.length === PAGE_SIZE) return null;
  const versions: ListedVersions = new Map(cache.versions);
  const seen = new Set<string>();
  let cursor = cache.updatedAt;
  for (const row of list) {
    const collection = row?.collection;
    if (!(SYNCED_COLLECTIONS as readonly unknown[]).includes(collection))
      fail("Invalid account backup document");
    const version = parseDocumentVersion(row, userId, collection as string);
    const key = documentKey(collection as string, version.key);
    if (seen.has(key)) fail("Invalid account backup page");
    seen.add(key);
    versions.set(key, { ...version, collection: collection as string });
    cursor = later(cursor, version.updatedAt);
  }
  cache.versions = versions;
  if (cursor !== undefined) cache.updatedAt = cursor;
  return versions;
}

/** Every synced document's version: incrementally when the cache allows, else in full. */
export async function listAllVersions(
  request: Request,
  userId: string,
  ensure: () => void,
  cache: DocumentsCache,
  full: boolean,
  clock: () => number,
): Promise<ListedVersions> {
  if (cache.userId !== userId) {
    cache.userId = userId;
    delete cache.versions;
    delete cache.updatedAt;
    delete cache.unreadable;
  }
  if (!full && cache.versions) {
    const listed = await listIncrementally(request, userId, ensure, cache);
    if (listed) return listed;
  }
  const started = clock();
  const lists = await Promise.all(
    SYNCED_COLLECTIONS.map((collection) =>
      listCollectionVersions(request, userId, collection, ensure),
    ),
  );
  const versions: ListedVersions = new Map();
  let latest: string | undefined;
  SYNCED_COLLECTIONS.forEach((collection, index) => {
    for (const version of lists[index]) {
      versions.set(documentKey(collection, version.key), { ...version, collection });
      latest = later(latest, version.updatedAt);
    }
  });
  cache.versions = versions;
  cache.unreadable = new Map();
  if (latest === undefined) delete cache.updatedAt;
  else {
    const took = Math.max(0, clock() - started);
    cache.updatedAt = new Date(Date.parse(latest) - took).toISOString();
  }
  return versions;
}

const stampOf = (version: DocumentVersion) => `${version.revision}\u0000${version.updatedAt}`;

export interface LoadedCollection {
  documents: AccountDocumentValue[];
  /** Keys whose baseline revision lies above the backend's (for example after a restore). */
  rewound: string[];
}

/** Payloads of one collection's versions (sorted by key), fetched only where needed. */
export async function loadPayloads(
  request: Request,
  userId: string,
  collection: string,
  ensure: () => void,
  versions: DocumentVersion[],
  baseline: Record<string, BaselineEntry>,
  onUnreadable: (key: string) => void,
  unreadable: Map<string, string>,
): Promise<LoadedCollection> {
  const known = new Map<string, AccountDocumentValue>();
  const queue: DocumentVersion[] = [];
  const skipped: string[] = [];
  const rewound: string[] = [];
  for (const version of versions) {
    const key = documentKey(collection, version.key);
    if (!isReadableRecordKey(collection, version.key)) {
      skipped.push(version.key);
      continue;
    }
    const settled = baseline[key];
    if (settled && settled.revision > version.revision) {
      // The backend went back to an earlier revision: its document is fetched and adopted.
      rewound.push(key);
      if (version.deleted) known.set(version.key, { ...version, value: null });
      else queue.push(version);
      continue;
    }
    if (version.deleted) {
      known.set(version.key, { ...version, value: null });
      continue;
    }
    if (
      settled &&
      settled.revision === version.revision &&
      settled.value !== null &&
      isValidDocument(collection, version.key, settled.value)
    ) {
      known.set(version.key, { ...version, value: settled.value });
      continue;
    }
    if (unreadable.get(key) === stampOf(version)) {
      skipped.push(version.key);
      continue;
    }
    queue.push(version);
  }
  for (let start = 0; start < queue.length;) {
    const batch: DocumentVersion[] = [];
    let list = "";
    while (start + batch.length < queue.length && batch.length < BATCH_KEYS) {
      const next = queue[start + batch.length];
      const keys = [...batch, next].map((version) => JSON.stringify(version.key)).join(",");
      const encoded = encodeURIComponent(`(${keys})`);
      if (batch.length > 0 && encoded.length > BATCH_CHARACTERS) break;
      batch.push(next);
      list = encoded;
    }
    start += batch.length;
    ensure();
    const rows = await request<unknown>(
      `${TABLE}?select=${FULL_COLUMNS}&${documentScope(userId, collection)}&record_key=in.${list}&limit=${batch.length}`,
    );
    ensure();
    if (!Array.isArray(rows) || rows.length !== batch.length)
      fail("Incomplete account backup payload batch");
    const wanted = new Map(batch.map((version) => [version.key, version]));
    const answered = new Set<string>();
    for (const row of rows as unknown[]) {
      const version = parseDocumentVersion(row, userId, collection);
      const listed = wanted.get(version.key);
      if (
        !listed ||
        answered.has(version.key) ||
        version.revision < listed.revision ||
        (version.revision === listed.revision &&
          (version.deleted !== listed.deleted || version.updatedAt !== listed.updatedAt))
      ) {
        fail("Invalid account backup payload batch");
      }
      answered.add(version.key);
      const key = documentKey(collection, version.key);
      try {
        known.set(version.key, parseDocument(row, userId, collection));
        unreadable.delete(key);
      } catch (error) {
        if (!(error instanceof UnreadableDocumentError)) throw error;
        unreadable.set(key, stampOf(version));
        skipped.push(version.key);
      }
    }
  }
  for (const key of skipped) onUnreadable(key);
  const documents = versions
    .map((version) => known.get(version.key))
    .filter((document): document is AccountDocumentValue => document !== undefined);
  return { documents, rewound };
}

export async function loadCollection(
  request: Request,
  userId: string,
  collection: string,
  ensure: () => void,
  baseline: Record<string, BaselineEntry>,
  onUnreadable: (key: string) => void,
): Promise<AccountDocumentValue[]> {
  const versions = await listCollectionVersions(request, userId, collection, ensure);
  const loaded = await loadPayloads(
    request,
    userId,
    collection,
    ensure,
    versions,
    baseline,
    onUnreadable,
    new Map(),
  );
  return loaded.documents;
}

/** Writes a document (null: a tombstone) on the revision the writer believes the backend holds. */
export async function writeDocument(
  request: Request,
  userId: string,
  collection: string,
  key: string,
  value: unknown,
  expectedRevision: number,
  ensure: () => void,
  now: () => number = Date.now,
): Promise<AccountDocumentValue> {
  if (
    !Number.isSafeInteger(expectedRevision) ||
    expectedRevision < 0 ||
    expectedRevision >= Number.MAX_SAFE_INTEGER
  )
    fail("Invalid backup revision");
  let payload = value ?? null;
  if (collection === "parcel-history") payload = validateParcelHistoryDocument(key, payload);
  if (collection === "drafts" || collection === "desktop")
    validateDraftDocument(collection, key, payload);
  if (new TextEncoder().encode(JSON.stringify(payload)).length > MAX_DOCUMENT_BYTES)
    fail("Account backup document too large");
  const scope = documentScope(userId, collection, key);
  const deletedAt = payload === null ? new Date(now()).toISOString() : null;
  ensure();
  let reply: unknown = [];
  try {
    reply =
      expectedRevision === 0
        ? await request(`${TABLE}?${scope}`, {
            method: "POST",
            headers: { Prefer: "return=representation" },
            body: {
              user_id: userId,
              collection,
              record_key: key,
              payload,
              revision: 1,
              deleted_at: deletedAt,
            },
          })
        : await request(`${TABLE}?${scope}&revision=eq.${expectedRevision}`, {
            method: "PATCH",
            headers: { Prefer: "return=representation" },
            body: { payload, revision: expectedRevision + 1, deleted_at: deletedAt },
          });
  } catch (error) {
    if ((error as { code?: unknown })?.code !== "conflict") throw error;
  }
  ensure();
  if (!Array.isArray(reply) || reply.length > 1) fail("Invalid backup write response");
  if ((reply as unknown[]).length === 1)
    return parseDocument((reply as unknown[])[0], userId, collection);
  const current = await request<unknown>(`${TABLE}?select=${FULL_COLUMNS}&${scope}&limit=1`);
  ensure();
  if (!Array.isArray(current) || current.length > 1) fail("Invalid conflict response");
  throw new BackupConflictError(
    (current as unknown[]).length
      ? parseDocument((current as unknown[])[0], userId, collection)
      : null,
  );
}
