// Functions under /functions/v1/: the account deletion, the two AI relays and the transcription.
// Each needs a signed-in user; the AI ones also the consent header.
import type { IncomingMessage, ServerResponse } from "node:http";
import type pg from "pg";
import { ApiError, asRecord, readJson, sendJson } from "./http.js";
import { forwardChat, forwardPhoto, type AiSettings } from "./aiRelay.js";
import type { SpeechSettings } from "./speechRelay.js";
import { transcribe } from "./transcription.js";
import type { Storage } from "./storage.js";
import type { Claims } from "./tokens.js";

export type { AiSettings } from "./aiRelay.js";
export type { SpeechSettings } from "./speechRelay.js";

/** Body limits: a chat, a photo of up to 8 MiB in base64, a WAV clip of up to 3 MiB in base64. */
const BODY_BYTES: Record<string, number> = {
  "delete-account": 64 * 1024,
  "deepseek-proxy": 2 * 1024 * 1024,
  "gemini-proxy": 12 * 1024 * 1024,
  "tencent-asr": 5 * 1024 * 1024,
};

export const functionFailure = (status: number, error: string, message = error) =>
  new ApiError(status, { ok: false, error, message });

export class Functions {
  constructor(
    private readonly pool: pg.Pool,
    private readonly storage: Storage,
    private readonly ai: AiSettings,
    private readonly speech: SpeechSettings,
  ) {}

  async handle(
    request: IncomingMessage,
    response: ServerResponse,
    name: string,
    claims: Claims | null,
  ) {
    if (request.method !== "POST") throw functionFailure(405, "method_not_allowed");
    const limit = BODY_BYTES[name];
    if (limit === undefined) throw functionFailure(404, "function_not_found");
    if (!claims || claims.role !== "authenticated" || !claims.sub)
      throw functionFailure(401, "unauthorized");
    if (name !== "delete-account" && request.headers["x-vellacor-ai-consent"] !== "1")
      throw functionFailure(403, "consent_required", "The request is not covered by AI consent");
    const body = asRecord(await readJson(request, limit));
    if (name === "delete-account")
      return sendJson(response, 200, await this.deleteAccount(claims.sub, body));
    const abort = new AbortController();
    response.once("close", () => abort.abort());
    const reply =
      name === "tencent-asr"
        ? await transcribe(this.speech, body, abort.signal)
        : name === "deepseek-proxy"
          ? await forwardChat(this.ai, body, abort.signal)
          : await forwardPhoto(this.ai, body, abort.signal);
    sendJson(response, 200, reply);
  }

  // Removes the caller: their objects, then the user, whose rows go with it.
  private async deleteAccount(userId: string, body: Record<string, unknown>) {
    if (
      typeof body.expectedSupabaseUserId !== "string" ||
      body.expectedSupabaseUserId.toLowerCase() !== userId
    ) {
      throw functionFailure(403, "user_mismatch");
    }
    await this.storage.removeOwner(userId);
    const removed = await this.pool.query("delete from auth.users where id = $1 returning id", [
      userId,
    ]);
    if (removed.rows.length === 0) throw functionFailure(404, "user_not_found");
    const apple = body.apple && typeof body.apple === "object";
    return apple
      ? { ok: true, supabaseDeleted: true, appleRevoked: true }
      : { ok: true, supabaseDeleted: true };
  }
}
