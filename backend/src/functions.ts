// Functions under /functions/v1/: the account deletion and the AI functions, which answer the
// canned replies of a fixture folder instead of asking a model.
import type { IncomingMessage, ServerResponse } from "node:http";
import { readFile } from "node:fs/promises";
import { join } from "node:path";
import type pg from "pg";
import { ApiError, asRecord, readJson, sendJson } from "./http.js";
import type { Storage } from "./storage.js";
import type { Claims } from "./tokens.js";

const AI_FUNCTIONS = new Set(["deepseek-proxy", "gemini-proxy", "tencent-asr"]);

const failure = (status: number, error: string) =>
  new ApiError(status, { ok: false, error, message: error });

export class Functions {
  constructor(
    private readonly pool: pg.Pool,
    private readonly storage: Storage,
    private readonly fixtures: string,
  ) {}

  async handle(
    request: IncomingMessage,
    response: ServerResponse,
    name: string,
    claims: Claims | null,
  ) {
    if (request.method !== "POST") throw failure(405, "method_not_allowed");
    if (name !== "delete-account" && !AI_FUNCTIONS.has(name))
      throw failure(404, "function_not_found");
    if (!claims || claims.role !== "authenticated" || !claims.sub)
      throw failure(401, "unauthorized");
    const body = asRecord(await readJson(request));
    if (name === "delete-account")
      return sendJson(response, 200, await this.deleteAccount(claims.sub, body));
    sendJson(response, 200, await this.cannedReply(name));
  }

  // Removes the caller: their objects, then the user, whose rows go with it.
  private async deleteAccount(userId: string, body: Record<string, unknown>) {
    if (
      typeof body.expectedSupabaseUserId !== "string" ||
      body.expectedSupabaseUserId.toLowerCase() !== userId
    ) {
      throw failure(403, "user_mismatch");
    }
    await this.storage.removeOwner(userId);
    const removed = await this.pool.query("delete from auth.users where id = $1 returning id", [
      userId,
    ]);
    if (removed.rows.length === 0) throw failure(404, "user_not_found");
    const apple = body.apple && typeof body.apple === "object";
    return apple
      ? { ok: true, supabaseDeleted: true, appleRevoked: true }
      : { ok: true, supabaseDeleted: true };
  }

  private async cannedReply(name: string): Promise<unknown> {
    try {
      return JSON.parse(await readFile(join(this.fixtures, `${name}.json`), "utf8"));
    } catch {
      throw failure(500, "fixture_missing");
    }
  }
}
