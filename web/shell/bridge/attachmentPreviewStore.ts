// The browser preview's attachment store: one IndexedDB database whose records are keyed
// by the JSON text of [owner id, task id, attachment id]. Every operation opens the
// database, runs one transaction and closes it again.

const DATABASE = "vellacor-desktop-attachments-v1";
const STORE = "attachments";

interface PreviewRecord {
  mimeType: string;
  bytes: number[];
}

export interface StoredAttachment {
  taskId: string;
  id: string;
  size: number;
}

function errorOf(error: DOMException | null, fallback: string): Error {
  return error ?? new Error(fallback);
}

function openDatabase(): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    let request: IDBOpenDBRequest;
    try {
      request = indexedDB.open(DATABASE, 1);
    } catch (error) {
      reject(error instanceof Error ? error : new Error("Attachment storage unavailable."));
      return;
    }
    request.onupgradeneeded = () => {
      if (!request.result.objectStoreNames.contains(STORE)) request.result.createObjectStore(STORE);
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(errorOf(request.error, "Attachment storage unavailable."));
  });
}

// Runs `work` in one transaction and resolves with what it produced once the
// transaction has completed.
async function inTransaction<T>(
  mode: IDBTransactionMode,
  work: (store: IDBObjectStore, done: (value: T) => void) => void,
): Promise<T> {
  const database = await openDatabase();
  try {
    return await new Promise<T>((resolve, reject) => {
      const transaction = database.transaction(STORE, mode);
      let result: T;
      const fail = () => reject(errorOf(transaction.error, "Attachment could not be saved."));
      transaction.oncomplete = () => resolve(result);
      transaction.onerror = fail;
      transaction.onabort = fail;
      work(transaction.objectStore(STORE), (value) => {
        result = value;
      });
    });
  } finally {
    database.close();
  }
}

export function attachmentKey(ownerId: string, taskId: string, id: string): string {
  return JSON.stringify([ownerId, taskId, id]);
}

function parseKey(key: IDBValidKey): unknown[] | null {
  if (typeof key !== "string") return null;
  try {
    const value: unknown = JSON.parse(key);
    return Array.isArray(value) && value.length === 3 ? value : null;
  } catch {
    return null;
  }
}

export function readPreviewAttachment(key: string): Promise<PreviewRecord | undefined> {
  return inTransaction("readonly", (store, done) => {
    const request = store.get(key);
    request.onsuccess = () => done(request.result as PreviewRecord | undefined);
  });
}

function sameRecord(stored: PreviewRecord, mimeType: string, bytes: Uint8Array): boolean {
  if (stored.mimeType !== mimeType || !Array.isArray(stored.bytes)) return false;
  if (stored.bytes.length !== bytes.length) return false;
  return bytes.every((value, index) => stored.bytes[index] === value);
}

export async function savePreviewAttachment(
  key: string,
  mimeType: string,
  bytes: Uint8Array,
): Promise<void> {
  const stored = await readPreviewAttachment(key);
  if (stored && !sameRecord(stored, mimeType, bytes)) {
    throw new Error("Attachment ID already exists.");
  }
  const record: PreviewRecord = { mimeType, bytes: Array.from(bytes) };
  await inTransaction<void>("readwrite", (store) => {
    store.put(record, key);
  });
}

export function removePreviewAttachment(key: string): Promise<void> {
  return inTransaction<void>("readwrite", (store) => {
    store.delete(key);
  });
}

// Walks every record; `visit` sees the parsed key of each record keyed by a
// three-element array.
function walk(
  mode: IDBTransactionMode,
  visit: (key: unknown[], cursor: IDBCursorWithValue) => void,
): Promise<void> {
  return inTransaction<void>(mode, (store) => {
    const request = store.openCursor();
    request.onsuccess = () => {
      const cursor = request.result;
      if (!cursor) return;
      const key = parseKey(cursor.key);
      if (key) visit(key, cursor);
      cursor.continue();
    };
  });
}

export function purgePreviewAttachments(ownerId: string): Promise<void> {
  return walk("readwrite", (key, cursor) => {
    if (key[0] === ownerId) cursor.delete();
  });
}

export async function listPreviewAttachments(ownerId: string): Promise<StoredAttachment[]> {
  const found: StoredAttachment[] = [];
  await walk("readonly", (key, cursor) => {
    const [owner, taskId, id] = key;
    if (owner !== ownerId || typeof taskId !== "string" || typeof id !== "string") return;
    const bytes = (cursor.value as Partial<PreviewRecord> | undefined)?.bytes;
    found.push({ taskId, id, size: Array.isArray(bytes) ? bytes.length : 0 });
  });
  return found;
}
