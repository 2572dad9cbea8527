// A cloud attachment space in memory behind a recording `request`, and a local attachment
// store in memory, for the tests of the backup pass, the inventory and the space panel.
import { DesktopCloudError } from "../../cloud/cloudError";
import type { TaskAttachment } from "../../tasks/taskTypes";
import type { CloudRequest } from "../cloudSpace";
import { createLocalAttachmentStore, type LocalAttachmentStore } from "../localAttachmentStore";

export const USER = "0b8a3f8e-3c1d-4c5e-9a7f-2d6c8e4b1a90";
export const OWNER = `supabase:${USER}`;

export interface StoredObject {
  bytes: Uint8Array;
  type: string;
  createdAt?: string;
}

export interface RequestLine {
  line: string;
  options: Parameters<CloudRequest>[1];
}

export function storageFailure(status: number, message: string): DesktopCloudError {
  const code =
    status === 409 ? "conflict" : status === 400 || status === 422 ? "invalid" : "server";
  return new DesktopCloudError(code, status, {
    statusCode: String(status),
    error: message,
    message,
  });
}

export interface FakeSpace {
  request: CloudRequest;
  calls: RequestLine[];
  /** "METHOD path" of every call. */
  lines(): string[];
  objects: Map<string, StoredObject>;
  /** The answer of the usage procedure; null answers no usage. */
  usage: { used_bytes: number; limit_bytes: number; object_count: number } | null;
  exclusions: string[];
  windowDays: number | null;
  bucketMissing: boolean;
  /** A status every upload fails with. */
  uploadStatus: number | undefined;
  /** A status every request fails with (after the test sets it). */
  failAll: number | undefined;
}

async function bytesOf(body: unknown): Promise<Uint8Array> {
  if (body instanceof Blob) {
    return new Uint8Array(
      await new Promise<ArrayBuffer>((resolve, reject) => {
        const reader = new FileReader();
        reader.onload = () => resolve(reader.result as ArrayBuffer);
        reader.onerror = () => reject(reader.error);
        reader.readAsArrayBuffer(body);
      }),
    );
  }
  return new TextEncoder().encode(String(body));
}

export function fakeSpace(): FakeSpace {
  const space: FakeSpace = {
    calls: [],
    lines: () => space.calls.map((call) => call.line),
    objects: new Map(),
    usage: { used_bytes: 0, limit_bytes: 524_288_000, object_count: 0 },
    exclusions: [],
    windowDays: null,
    bucketMissing: false,
    uploadStatus: undefined,
    failAll: undefined,
    request: (async (path: string, options: Parameters<CloudRequest>[1] = {}) => {
      const method = options.method ?? "GET";
      space.calls.push({ line: `${method} ${path}`, options });
      if (space.failAll !== undefined) throw storageFailure(space.failAll, "failure");
      if (path === "/rest/v1/rpc/get_attachment_cloud_storage_usage") {
        return space.usage ? [space.usage] : [];
      }
      if (path === "/rest/v1/rpc/list_attachment_cloud_objects") {
        return [...space.objects].map(([name, object]) => ({
          object_path: name,
          byte_size: object.bytes.length,
          mime_type: object.type,
          created_at: object.createdAt ?? "2026-05-01T08:00:00.000Z",
        }));
      }
      if (path.startsWith("/rest/v1/account_sync_documents")) {
        if (method === "GET") {
          return path.includes("select=revision")
            ? [{ revision: 3 }]
            : [{ payload: { days: space.windowDays }, deleted_at: null }];
        }
        const [row] = JSON.parse(String(options.rawBody)) as { payload: { days: number | null } }[];
        space.windowDays = row.payload.days;
        return null;
      }
      if (path.startsWith("/rest/v1/user_attachment_cloud_exclusions")) {
        if (method === "POST") {
          const rows = JSON.parse(String(options.rawBody)) as { object_path: string }[];
          for (const row of rows) space.exclusions.push(row.object_path);
          return null;
        }
        return space.exclusions.map((object_path) => ({ object_path }));
      }
      const info = /^\/storage\/v1\/object\/info\/vellacor-attachments\/(.+)$/.exec(path);
      if (info) {
        if (space.bucketMissing) throw storageFailure(404, "Bucket not found");
        const object = space.objects.get(info[1]);
        if (!object) throw storageFailure(404, "Object not found");
        return { size: object.bytes.length, content_type: object.type };
      }
      const named = /^\/storage\/v1\/object\/vellacor-attachments\/(.+)$/.exec(path);
      if (named) {
        const name = named[1];
        if (method === "POST") {
          if (space.uploadStatus !== undefined) throw storageFailure(space.uploadStatus, "refused");
          const bytes = await bytesOf(options.rawBody);
          const replacing = space.objects.get(name);
          space.objects.set(name, { bytes, type: options.headers?.["Content-Type"] ?? "" });
          if (space.usage) {
            space.usage = {
              ...space.usage,
              used_bytes: space.usage.used_bytes + bytes.length - (replacing?.bytes.length ?? 0),
              object_count: space.usage.object_count + (replacing ? 0 : 1),
            };
          }
          return { Key: name };
        }
        if (method === "DELETE") {
          const object = space.objects.get(name);
          if (!object) throw storageFailure(404, "Object not found");
          space.objects.delete(name);
          if (space.usage) {
            space.usage = {
              ...space.usage,
              used_bytes: space.usage.used_bytes - object.bytes.length,
              object_count: space.usage.object_count - 1,
            };
          }
          return null;
        }
        const object = space.objects.get(name);
        if (!object) throw storageFailure(404, "Object not found");
        return new Blob([object.bytes as Uint8Array<ArrayBuffer>], { type: object.type });
      }
      throw new Error(`unexpected request ${method} ${path}`);
    }) as CloudRequest,
  };
  return space;
}

export interface MemoryStore extends LocalAttachmentStore {
  files: Map<string, { mimeType: string; bytes: Uint8Array }>;
}

/** The local store over files in memory, keyed "owner/task/id". */
export function memoryStore(): MemoryStore {
  const files = new Map<string, { mimeType: string; bytes: Uint8Array }>();
  const store = createLocalAttachmentStore({
    async saveAttachment(owner, taskId, id, mimeType, bytes) {
      files.set(`${owner}/${taskId}/${id}`, { mimeType, bytes: Uint8Array.from(bytes) });
      return { id, mimeType, size: bytes.length };
    },
    async readAttachment(owner, taskId, id) {
      const file = files.get(`${owner}/${taskId}/${id}`);
      if (!file) throw new Error("Attachment is unavailable on this computer.");
      return file;
    },
    async removeAttachment(owner, taskId, id) {
      files.delete(`${owner}/${taskId}/${id}`);
    },
    async purgeAttachmentOwner(owner) {
      for (const key of [...files.keys()]) if (key.startsWith(`${owner}/`)) files.delete(key);
    },
  });
  return Object.assign(store, { files });
}

/** Bytes 0, 1, 2, … of that length. */
export function bytes(length: number, seed = 0): Uint8Array {
  return Uint8Array.from({ length }, (_, index) => (index + seed) % 251);
}

export function photoEntry(
  id: string,
  taskId: string,
  size: number,
  extra: Partial<TaskAttachment> = {},
): TaskAttachment {
  return {
    id,
    kind: "photo",
    relativePath: `desktop/${OWNER}/${taskId}/${id}`,
    fileName: `${id}.jpg`,
    mimeType: "image/jpeg",
    byteSize: size,
    createdAt: "2026-05-01T08:00:00.000Z",
    ...extra,
  };
}
