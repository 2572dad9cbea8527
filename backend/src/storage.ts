// File storage under /storage/v1/: two buckets, each object owned by the user whose id is the
// owner segment of its path. Bytes live on disk under a hashed name; their record in PostgreSQL.
import type { IncomingMessage, ServerResponse } from "node:http";
import { mkdirSync, renameSync, rmSync, writeFileSync } from "node:fs";
import { readFile } from "node:fs/promises";
import { join } from "node:path";
import type pg from "pg";
import { asRecord, readBody, readJson, send, sendJson, storageError } from "./http.js";
import { randomToken, sha256, type Claims, type Tokens } from "./tokens.js";

// The user id stands at this segment of an object path; chat images repeat the bucket's name first.
const BUCKETS: Record<string, { ownerSegment: number; prefix?: string }> = {
  "vellacor-attachments": { ownerSegment: 0 },
  "chat-images": { ownerSegment: 1, prefix: "chat-images" },
};
const MAX_SIGN_SECONDS = 365 * 24 * 3600;

const notFound = () => storageError(404, "not_found", "Object not found");

export class Storage {
  constructor(
    private readonly pool: pg.Pool,
    private readonly tokens: Tokens,
    private readonly root: string,
  ) {}

  async handle(
    request: IncomingMessage,
    response: ServerResponse,
    path: string,
    params: URLSearchParams,
    claims: Claims | null,
  ) {
    const parts = path.split("/");
    if (parts[0] !== "object") throw storageError(404, "not_found", "Not found");
    const method = request.method ?? "GET";
    const head = parts[1];
    if (head === "sign") {
      const [bucket, name] = this.locate(parts.slice(2));
      if (method === "GET") return this.signedDownload(response, bucket, name, params.get("token"));
      if (method === "POST") return this.sign(request, response, bucket, name, claims);
    } else if (head === "info") {
      const rest = parts[2] === "authenticated" ? parts.slice(3) : parts.slice(2);
      const [bucket, name] = this.locate(rest);
      if (method === "GET")
        return sendJson(response, 200, await this.info(bucket, this.owned(bucket, name, claims)));
    } else if (parts.length === 2 && method === "DELETE") {
      return this.removeMany(request, response, this.bucketOf(head), claims);
    } else {
      const rest = head === "authenticated" ? parts.slice(2) : parts.slice(1);
      const [bucket, name] = this.locate(rest);
      const owned = () => this.owned(bucket, name, claims);
      if (method === "POST" || method === "PUT") {
        const upsert = method === "PUT" || request.headers["x-upsert"] === "true";
        return this.upload(request, response, bucket, owned(), upsert);
      }
      if (method === "GET") return this.download(response, bucket, owned());
      if (method === "DELETE") {
        if (!(await this.remove(bucket, owned()))) throw notFound();
        return sendJson(response, 200, { message: "Successfully deleted" });
      }
    }
    throw storageError(405, "method_not_allowed", `${method} is not supported here`);
  }

  private bucketOf(name: string | undefined): string {
    if (!name || !(name in BUCKETS))
      throw storageError(404, "Bucket not found", "Bucket not found");
    return name;
  }

  private locate(parts: string[]): [string, string] {
    const bucket = this.bucketOf(parts[0]);
    const name = parts.slice(1).map((part) => {
      try {
        return decodeURIComponent(part);
      } catch {
        throw storageError(400, "InvalidKey", "Invalid key");
      }
    });
    if (
      name.length === 0 ||
      name.some((part) => part === "" || part === "." || part === ".." || /[\x00-\x1f/]/.test(part))
    ) {
      throw storageError(400, "InvalidKey", "Invalid key");
    }
    const joined = name.join("/");
    if (joined.length > 1024) throw storageError(400, "InvalidKey", "Invalid key");
    return [bucket, joined];
  }

  /** The path's owner must be the caller; answers the path. */
  private owned(bucket: string, name: string, claims: Claims | null): string {
    if (!claims || claims.role !== "authenticated")
      throw storageError(401, "Unauthorized", "Invalid JWT");
    const { ownerSegment, prefix } = BUCKETS[bucket];
    const segments = name.split("/");
    const ownPath =
      segments.length > ownerSegment + 1 &&
      segments[ownerSegment].toLowerCase() === claims.sub &&
      (!prefix || segments[0] === prefix);
    if (!ownPath)
      throw storageError(403, "Unauthorized", "new row violates row-level security policy");
    return name;
  }

  private file(bucket: string, name: string) {
    return join(this.root, bucket, sha256(name));
  }

  private async upload(
    request: IncomingMessage,
    response: ServerResponse,
    bucket: string,
    name: string,
    upsert: boolean,
  ) {
    const body = await readBody(request);
    const type = (request.headers["content-type"] ?? "application/octet-stream")
      .split(";")[0]
      .trim();
    const owner = name.split("/")[BUCKETS[bucket].ownerSegment].toLowerCase();
    const record = await this.pool
      .query(
        `insert into internal.objects (bucket, name, owner, size, content_type) values ($1, $2, $3, $4, $5)
       on conflict (bucket, name) do update set size = excluded.size, content_type = excluded.content_type, updated_at = now()
         where $6
       returning id`,
        [bucket, name, owner, body.length, type, upsert],
      )
      .catch((error) => {
        // The token outlived its user (the account was deleted).
        if (error?.code === "23503") throw storageError(401, "Unauthorized", "User not found");
        throw error;
      });
    if (record.rows.length === 0)
      throw storageError(409, "Duplicate", "The resource already exists");
    const target = this.file(bucket, name);
    mkdirSync(join(this.root, bucket), { recursive: true });
    const staging = `${target}.${randomToken(6)}.part`;
    writeFileSync(staging, body);
    renameSync(staging, target);
    sendJson(response, 200, { Id: record.rows[0].id, Key: `${bucket}/${name}` });
  }

  private async record(bucket: string, name: string) {
    const result = await this.pool.query(
      `select id, name, size, content_type, internal.iso(created_at) as created_at, internal.iso(updated_at) as updated_at
       from internal.objects where bucket = $1 and name = $2`,
      [bucket, name],
    );
    return result.rows[0] ?? null;
  }

  private async info(bucket: string, name: string) {
    const row = await this.record(bucket, name);
    if (!row) throw notFound();
    return { ...row, size: Number(row.size), bucket_id: bucket };
  }

  private async download(response: ServerResponse, bucket: string, name: string) {
    const row = await this.record(bucket, name);
    if (!row) throw notFound();
    send(response, 200, await readFile(this.file(bucket, name)), row.content_type);
  }

  private async remove(bucket: string, name: string): Promise<boolean> {
    const result = await this.pool.query(
      "delete from internal.objects where bucket = $1 and name = $2 returning name",
      [bucket, name],
    );
    rmSync(this.file(bucket, name), { force: true });
    return result.rows.length > 0;
  }

  private async removeMany(
    request: IncomingMessage,
    response: ServerResponse,
    bucket: string,
    claims: Claims | null,
  ) {
    const prefixes = asRecord(await readJson(request)).prefixes;
    if (!Array.isArray(prefixes))
      throw storageError(400, "InvalidRequest", "prefixes must be a list of paths");
    const removed = [];
    for (const prefix of prefixes) {
      const [, name] = this.locate([bucket, ...String(prefix).replace(/^\/+/, "").split("/")]);
      if (await this.remove(bucket, this.owned(bucket, name, claims)))
        removed.push({ name, bucket_id: bucket });
    }
    sendJson(response, 200, removed);
  }

  private async sign(
    request: IncomingMessage,
    response: ServerResponse,
    bucket: string,
    name: string,
    claims: Claims | null,
  ) {
    this.owned(bucket, name, claims);
    const seconds = Number(asRecord(await readJson(request)).expiresIn);
    if (!Number.isInteger(seconds) || seconds < 1 || seconds > MAX_SIGN_SECONDS) {
      throw storageError(400, "InvalidRequest", "expiresIn must be a whole number of seconds");
    }
    if (!(await this.record(bucket, name))) throw notFound();
    const token = await this.tokens.signObject(`${bucket}/${name}`, seconds);
    const path = name.split("/").map(encodeURIComponent).join("/");
    sendJson(response, 200, { signedURL: `/object/sign/${bucket}/${path}?token=${token}` });
  }

  private async signedDownload(
    response: ServerResponse,
    bucket: string,
    name: string,
    token: string | null,
  ) {
    const signed = token ? await this.tokens.objectOf(token) : null;
    if (signed !== `${bucket}/${name}`)
      throw storageError(400, "InvalidSignature", "The signature is invalid or has expired");
    await this.download(response, bucket, name);
  }

  /** Removes every object of a user, files and records. */
  async removeOwner(userId: string) {
    const objects = await this.pool.query(
      "delete from internal.objects where owner = $1 returning bucket, name",
      [userId],
    );
    for (const row of objects.rows) rmSync(this.file(row.bucket, row.name), { force: true });
  }
}
