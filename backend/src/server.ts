// The HTTP front: finds the caller from the key and bearer token, and routes each path prefix.
import { createServer, type IncomingMessage, type Server, type ServerResponse } from "node:http";
import type pg from "pg";
import { Auth } from "./auth.js";
import { loadCatalogue } from "./database.js";
import { Functions, type AiSettings, type SpeechSettings } from "./functions.js";
import { Limiter } from "./limits.js";
import { testHook } from "./testHooks.js";
import { Mailer } from "./mail.js";
import { ApiError, authError, bearer, restError, sendJson } from "./http.js";
import { queryParams, Rest } from "./rest.js";
import { Storage } from "./storage.js";
import type { Claims, Tokens } from "./tokens.js";

export interface ServerOptions {
  /** Connections of the backend itself (authentication, storage records, functions). */
  pool: pg.Pool;
  /** Connections that run the callers' table and procedure requests under their role. */
  callers: pg.Pool;
  tokens: Tokens;
  storageRoot: string;
  ai: AiSettings;
  /** The speech provider of the transcription; without one it runs on this computer. */
  speech: SpeechSettings;
  confirmSignups: boolean;
  /** Development mode: mail is printed and the outbox is readable from this computer. */
  development: boolean;
  testHooks: boolean;
}

type Caller = { claims: Claims | null; failure: ApiError | null };

const CORS_HEADERS = {
  "Access-Control-Allow-Methods": "GET, HEAD, POST, PUT, PATCH, DELETE, OPTIONS",
  "Access-Control-Allow-Headers":
    "authorization, apikey, content-type, prefer, accept, range, x-upsert, x-client-info, x-vellacor-version, x-vellacor-ai-consent, cache-control",
  "Access-Control-Expose-Headers": "content-range, content-type",
};

// Pages that may read the authentication answers: the program's own pages and pages served on
// this computer. The other paths need a bearer token and may answer any page.
const APP_ORIGIN = "vellacor://localhost";
const trustedOrigin = (origin: string) =>
  origin === APP_ORIGIN || /^http:\/\/(127\.0\.0\.1|localhost|\[::1\])(:\d+)?$/.test(origin);

const isLoopbackPeer = (request: IncomingMessage) =>
  ["127.0.0.1", "::1", "::ffff:127.0.0.1"].includes(request.socket.remoteAddress ?? "");

/** How long the health check waits for the database before it answers that it is unavailable. */
const HEALTH_WAIT_MS = 5000;

/** Whether the database answers a query within the health check's wait. */
async function databaseAnswers(pool: pg.Pool): Promise<boolean> {
  let timer: NodeJS.Timeout | undefined;
  const late = new Promise<boolean>((resolve) => {
    timer = setTimeout(() => resolve(false), HEALTH_WAIT_MS);
  });
  const answered = pool.query("select 1").then(
    () => true,
    () => false,
  );
  try {
    return await Promise.race([answered, late]);
  } finally {
    clearTimeout(timer);
  }
}

/** Bytes of a refused body read and dropped before its connection is simply closed. */
const DRAIN_BYTES = 128 * 1024 * 1024;

function drain(request: IncomingMessage): Promise<boolean> {
  if (request.complete) return Promise.resolve(true);
  if (request.destroyed) return Promise.resolve(false);
  return new Promise((done) => {
    let size = 0;
    request.on("data", (chunk: Buffer) => {
      size += chunk.length;
      if (size > DRAIN_BYTES) done(false);
    });
    request.once("end", () => done(true));
    request.once("error", () => done(false));
    request.once("close", () => done(request.complete));
    request.resume();
  });
}

export interface Backend {
  server: Server;
  /** Tells the backend the address it is reached at, once it listens. */
  setPublicUrl(url: string): void;
}

export async function createBackend(options: ServerOptions): Promise<Backend> {
  const { pool, tokens } = options;
  let publicUrl = "http://127.0.0.1";
  const catalogue = await loadCatalogue(pool);
  const mailer = new Mailer(pool, options.development);
  const limiter = new Limiter(pool);
  const auth = new Auth(pool, tokens, {
    confirmSignups: options.confirmSignups,
    mailer,
    limiter,
    publicUrl: () => publicUrl,
  });
  const rest = new Rest(options.callers, catalogue, limiter);
  const storage = new Storage(pool, tokens, options.storageRoot);
  const functions = new Functions(pool, storage, options.ai, options.speech);

  // The bearer token decides who calls; without one, the public key in `apikey` makes the call
  // anonymous. A bad or expired token, or one of an ended session, is a failure whenever the
  // route needs a caller. `tokenCaller` reads the token alone; `callerOf` checks its session too.
  async function tokenCaller(request: IncomingMessage): Promise<Caller> {
    const apikey = request.headers.apikey;
    const token = bearer(request) ?? (typeof apikey === "string" ? apikey : null);
    if (!token)
      return {
        claims: null,
        failure: restError(401, "no_token", "No API key or bearer token found in the request"),
      };
    const verified = await tokens.verify(token);
    if (!verified.ok) {
      const failure = verified.expired
        ? restError(401, "jwt_expired", "JWT expired")
        : restError(401, "invalid_jwt", "Invalid JWT");
      return { claims: null, failure };
    }
    return { claims: verified.claims, failure: null };
  }

  /** Settles when the session of a signed-in caller's token is live; fails with 401 when not. */
  async function liveSession(claims: Claims): Promise<void> {
    if (claims.role !== "authenticated") return;
    const live = await pool.query({
      name: "live-session",
      text: "select 1 from auth.sessions where id = $1 and user_id = $2 and ended_at is null",
      values: [
        /^[0-9a-f-]{36}$/.test(claims.session_id ?? "") ? claims.session_id : null,
        claims.sub,
      ],
    });
    if (live.rows.length === 0)
      throw restError(401, "session_not_found", "The session of this token has ended");
  }

  async function callerOf(request: IncomingMessage): Promise<Caller> {
    const caller = await tokenCaller(request);
    if (!caller.claims) return caller;
    try {
      await liveSession(caller.claims);
      return caller;
    } catch (error) {
      if (error instanceof ApiError) return { claims: null, failure: error };
      throw error;
    }
  }

  const required = (caller: Caller): Claims => {
    if (caller.failure) throw caller.failure;
    return caller.claims!;
  };

  async function route(request: IncomingMessage, response: ServerResponse) {
    const url = request.url ?? "/";
    const queryAt = url.indexOf("?");
    const path = queryAt < 0 ? url : url.slice(0, queryAt);
    const search = queryAt < 0 ? "" : url.slice(queryAt);
    const params = queryParams(search);
    let match: RegExpExecArray | null;
    if ((match = /^\/rest\/v1\/(.+)$/.exec(path))) {
      const claims = required(await tokenCaller(request));
      let name: string;
      try {
        name = decodeURIComponent(match[1]);
      } catch {
        throw restError(400, "invalid_path", "malformed percent-encoding in the path");
      }
      // The table or procedure learns when the session is known to be live: a read runs beside
      // the check, anything else waits for it. Its failure is the answer when it fails.
      const live = liveSession(claims);
      const [session, handled] = await Promise.allSettled([
        live,
        rest.handle(request, response, name, search, claims, live),
      ]);
      if (session.status === "rejected") throw session.reason;
      if (handled.status === "rejected") throw handled.reason;
      return;
    }
    const caller = await callerOf(request);
    if ((match = /^\/auth\/v1\/([a-z]+)$/.exec(path))) {
      const open =
        match[1] === "health" ||
        match[1] === "authorize" ||
        (match[1] === "verify" && request.method === "GET");
      if (!open) required(caller);
      if (match[1] === "health" && !(await databaseAnswers(pool)))
        throw authError(503, "unavailable", "The database does not answer");
      return auth.handle(request, response, match[1], params, caller.claims);
    }
    if ((match = /^\/storage\/v1\/(.+)$/.exec(path))) {
      const signedLink = request.method === "GET" && match[1].startsWith("object/sign/");
      return storage.handle(
        request,
        response,
        match[1],
        params,
        signedLink ? null : required(caller),
      );
    }
    if ((match = /^\/functions\/v1\/([a-z-]+)$/.exec(path))) {
      return functions.handle(request, response, match[1], required(caller));
    }
    if (path === "/dev/v1/outbox" && options.development && isLoopbackPeer(request)) {
      return sendJson(response, 200, await mailer.outbox(params.get("email") ?? ""));
    }
    if (options.testHooks && (match = /^\/test\/v1\/([a-z-]+)$/.exec(path))) {
      return testHook(pool, auth, request, response, match[1]);
    }
    throw restError(404, "not_found", "Not found");
  }

  const server = createServer((request, response) => {
    for (const [name, value] of Object.entries(CORS_HEADERS)) response.setHeader(name, value);
    const origin = request.headers.origin ?? "";
    if (!(request.url ?? "").startsWith("/auth/")) {
      response.setHeader("Access-Control-Allow-Origin", "*");
    } else if (trustedOrigin(origin)) {
      response.setHeader("Access-Control-Allow-Origin", origin);
      response.setHeader("Vary", "Origin");
    }
    if (request.method === "OPTIONS") {
      response.writeHead(204);
      response.end();
      return;
    }
    route(request, response).catch((error) => {
      const failure =
        error instanceof ApiError ? error : restError(500, "internal", "Internal error");
      if (!(error instanceof ApiError)) console.error(error);
      if (response.headersSent) return response.destroy();
      // A refused body may still be arriving: it is read and dropped before the answer, so the
      // client sees the answer rather than a closed connection; a flood past the cap is cut off.
      void drain(request).then((drained) => {
        if (!drained) return response.destroy();
        sendJson(response, failure.status, failure.body);
      });
    });
  });
  // Idle connections stay open longer than clients keep them (undici: 4 s by default), so a
  // client never starts a request on a connection the server is just closing, also on a busy
  // machine whose timers run late.
  server.keepAliveTimeout = 65_000;
  server.headersTimeout = 66_000;
  return { server, setPublicUrl: (url) => void (publicUrl = url) };
}
