// File storage under /storage/v1/: two buckets, each object owned by the user whose id is the
// owner segment of its path. Bytes live on disk under a hashed name; their record in PostgreSQL.
import type { IncomingMessage, ServerResponse } from "node:http";
import { createReadStream, createWriteStream, mkdirSync, renameSync, rmSync } from "node:fs";
import { join } from "node:path";
import { pipeline } from "node:stream/promises";
import { Transform } from "node:stream";
import type pg from "pg";
import { asRecord, readJson, sendJson, storageError } from "./http.js";
import { randomToken, sha256, type Claims, type Tokens } from "./tokens.js";

interface Bucket {
  /** The user id stands at this segment of an object path. */
  ownerSegment: number;
  /** Chat images repeat the bucket's name first. */
  prefix?: string;
  maxObjectBytes: number;
  /** Per user: bytes and objects. */
  quota?: { bytes: number; objects: number };
}

const BUCKETS: Record<string, Bucket> = {
  "vellacor-attachments": {
    ownerSegment: 0,
    maxObjectBytes: 20 * 1024 * 1024,
    quota: { bytes: 524_288_000, objects: 20_000 },
  },
  "chat-images": { ownerSegment: 1, prefix: "chat-images", maxObjectBytes: 8 * 1024 * 1024 },
};
const MAX_SIGN_SECONDS = 365 * 24 * 3600;

/** The attachment space of a user: used bytes, the limit and the number of objects. */
export const ATTACHMENT_QUOTA = BUCKETS["vellacor-attachments"].quota!;

const tooLarge = () =>
  storageError(413, "Payload too large", "The object exceeded the maximum allowed size");
const quotaFull = () =>
  storageError(403, "QuotaExceeded", "The attachment storage quota of this account is full");

/** Types served for display; everything else is served as a download. */
const INLINE_TYPE = /^(image\/(jpeg|png|gif|webp|heic|heif)|audio\/[a-z0-9.+-]+)$/;

// A path segment never carries a slash, a query or fragment mark, a backslash or a control
// character, however it was encoded.
const UNSAFE_KEY = /[\x00-\x1f\x7f/?#\\]/;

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
      name.some((part) => part === "" || part === "." || part === ".." || UNSAFE_KEY.test(part))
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

  /**
   * The caller's own path, or a chat image of a message sent to the caller: its receiver signs
   * links to it for as long as the message exists.
   */
  private async readable(bucket: string, name: string, claims: Claims | null): Promise<void> {
    try {
      this.owned(bucket, name, claims);
      return;
    } catch (refusal) {
      if (bucket !== "chat-images" || !claims || claims.role !== "authenticated") throw refusal;
      const received = await this.pool.query(
        `select 1 from public.messages
         where receiver_id::text = $1 and sender_id::text = $2 and content_type = 'image'
           and metadata ->> 'objectPath' = $3
         limit 1`,
        [claims.sub, name.split("/")[1]?.toLowerCase() ?? "", name],
      );
      if (received.rowCount === 0) throw refusal;
    }
  }

  private file(bucket: string, name: string) {
    return join(this.root, bucket, sha256(name));
  }

  // The body streams to a staging file, counted against the bucket's object limit; the record is
  // written under the owner's lock, so parallel uploads cannot pass the quota together.
  private async upload(
    request: IncomingMessage,
    response: ServerResponse,
    bucket: string,
    name: string,
    upsert: boolean,
  ) {
    const { maxObjectBytes, ownerSegment, quota } = BUCKETS[bucket];
    if (Number(request.headers["content-length"] ?? 0) > maxObjectBytes) throw tooLarge();
    const given = (request.headers["content-type"] ?? "").split(";")[0].trim().toLowerCase();
    const type = /^[a-z]+\/[a-z0-9.+-]{1,100}$/.test(given) ? given : "application/octet-stream";
    const owner = name.split("/")[ownerSegment].toLowerCase();
    const target = this.file(bucket, name);
    mkdirSync(join(this.root, bucket), { recursive: true });
    const staging = `${target}.${randomToken(6)}.part`;
    let size = 0;
    const counter = new Transform({
      transform(chunk: Buffer, _encoding, done) {
        size += chunk.length;
        done(size > maxObjectBytes ? tooLarge() : null, chunk);
      },
    });
    try {
      await pipeline(request, counter, createWriteStream(staging, { mode: 0o600 }));
      const id = await this.recordUpload(bucket, name, owner, size, type, upsert, quota);
      renameSync(staging, target);
      sendJson(response, 200, { Id: id, Key: `${bucket}/${name}` });
    } finally {
      rmSync(staging, { force: true });
    }
  }

  private async recordUpload(
    bucket: string,
    name: string,
    owner: string,
    size: number,
    type: string,
    upsert: boolean,
    quota: Bucket["quota"],
  ): Promise<string> {
    const client = await this.pool.connect();
    try {
      await client.query("begin");
      await client.query("select pg_advisory_xact_lock(hashtext($1))", [`quota:${owner}`]);
      if (quota) {
        const usage = await client.query(
          `select coalesce(sum(size), 0)::bigint as bytes, count(*)::int as objects
           from internal.objects where bucket = $1 and owner = $2 and name <> $3`,
          [bucket, owner, name],
        );
        const { bytes, objects } = usage.rows[0];
        if (Number(bytes) + size > quota.bytes || objects + 1 > quota.objects) throw quotaFull();
      }
      const record = await client.query(
        `insert into internal.objects (bucket, name, owner, size, content_type) values ($1, $2, $3, $4, $5)
         on conflict (bucket, name) do update set size = excluded.size, content_type = excluded.content_type, updated_at = now()
           where $6
         returning id`,
        [bucket, name, owner, size, type, upsert],
      );
      if (record.rows.length === 0)
        throw storageError(409, "Duplicate", "The resource already exists");
      await client.query("commit");
      return record.rows[0].id;
    } catch (error) {
      await client.query("rollback").catch(() => undefined);
      // The token outlived its user (the account was deleted).
      if ((error as { code?: string })?.code === "23503")
        throw storageError(401, "Unauthorized", "User not found");
      throw error;
    } finally {
      client.release();
    }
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

  // Stored bytes are never run as a page: images and audio are shown with their type, everything
  // else is a download, and no type is guessed from the content.
  private async download(response: ServerResponse, bucket: string, name: string) {
    const row = await this.record(bucket, name);
    if (!row) throw notFound();
    const inline = INLINE_TYPE.test(row.content_type);
    response.writeHead(200, {
      "Content-Type": row.content_type,
      "Content-Length": String(row.size),
      "X-Content-Type-Options": "nosniff",
      "Content-Security-Policy": "sandbox",
      ...(inline ? {} : { "Content-Disposition": "attachment" }),
    });
    await pipeline(createReadStream(this.file(bucket, name)), response);
  }

  private async remove(bucket: string, name: string): Promise<boolean> {
    const result = await this.pool.query(
      "delete from internal.objects where bucket = $1 and name = $2 returning name",
      [bucket, name],
    );
    rmSync(this.file(bucket, name), { force: true });
    return result.rows.length > 0;
  }

  // Every path is checked before anything is deleted: one foreign path refuses the whole request.
  private async removeMany(
    request: IncomingMessage,
    response: ServerResponse,
    bucket: string,
    claims: Claims | null,
  ) {
    const prefixes = asRecord(await readJson(request)).prefixes;
    if (!Array.isArray(prefixes) || prefixes.length > 1000)
      throw storageError(400, "InvalidRequest", "prefixes must be a list of at most 1000 paths");
    const names = prefixes.map((prefix) => {
      const [, name] = this.locate([bucket, ...String(prefix).replace(/^\/+/, "").split("/")]);
      return this.owned(bucket, name, claims);
    });
    const removed = await this.pool.query(
      "delete from internal.objects where bucket = $1 and name = any($2) returning name",
      [bucket, names],
    );
    for (const row of removed.rows) rmSync(this.file(bucket, row.name), { force: true });
    sendJson(
      response,
      200,
      removed.rows.map((row) => ({ name: row.name, bucket_id: bucket })),
    );
  }

  private async sign(
    request: IncomingMessage,
    response: ServerResponse,
    bucket: string,
    name: string,
    claims: Claims | null,
  ) {
    await this.readable(bucket, name, claims);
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
