// The HTTP front: finds the caller from the key and bearer token, and routes each path prefix.
import { createServer, type IncomingMessage, type Server, type ServerResponse } from "node:http";
import type pg from "pg";
import { Auth } from "./auth.js";
import { loadCatalogue } from "./database.js";
import { Functions } from "./functions.js";
import { ApiError, asRecord, bearer, readJson, restError, sendJson } from "./http.js";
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
  aiFixtures: string;
  confirmSignups: boolean;
  testHooks: boolean;
  /** Mail of the outbox, shown to a developer (no mail is sent). */
  onMail?: (recipient: string, purpose: string, code: string) => void;
}

type Caller = { claims: Claims | null; failure: ApiError | null };

const CORS_HEADERS = {
  "Access-Control-Allow-Origin": "*",
  "Access-Control-Allow-Methods": "GET, HEAD, POST, PUT, PATCH, DELETE, OPTIONS",
  "Access-Control-Allow-Headers":
    "authorization, apikey, content-type, prefer, accept, range, x-upsert, x-client-info, x-vellacor-version, x-vellacor-ai-consent, cache-control",
  "Access-Control-Expose-Headers": "content-range, content-type",
};

export async function createBackend(options: ServerOptions): Promise<Server> {
  const { pool, tokens } = options;
  const catalogue = await loadCatalogue(pool);
  const auth = new Auth(pool, tokens, {
    confirmSignups: options.confirmSignups,
    onMail: options.onMail,
  });
  const rest = new Rest(options.callers, catalogue);
  const storage = new Storage(pool, tokens, options.storageRoot);
  const functions = new Functions(pool, storage, options.aiFixtures);

  // The bearer token decides who calls; without one, the public key in `apikey` makes the call
  // anonymous. A bad or expired token is a failure whenever the route needs a caller.
  async function callerOf(request: IncomingMessage): Promise<Caller> {
    const apikey = request.headers.apikey;
    const token = bearer(request) ?? (typeof apikey === "string" ? apikey : null);
    if (!token)
      return {
        claims: null,
        failure: restError(401, "no_token", "No API key or bearer token found in the request"),
      };
    const verified = await tokens.verify(token);
    if (verified.ok) return { claims: verified.claims, failure: null };
    const failure = verified.expired
      ? restError(401, "jwt_expired", "JWT expired")
      : restError(401, "invalid_jwt", "Invalid JWT");
    return { claims: null, failure };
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
    const caller = await callerOf(request);
    let match: RegExpExecArray | null;
    if ((match = /^\/auth\/v1\/([a-z]+)$/.exec(path))) {
      const open = match[1] === "health" || match[1] === "authorize";
      if (!open) required(caller);
      return auth.handle(request, response, match[1], params, caller.claims);
    }
    if ((match = /^\/rest\/v1\/(.+)$/.exec(path))) {
      const claims = required(caller);
      let name: string;
      try {
        name = decodeURIComponent(match[1]);
      } catch {
        throw restError(400, "invalid_path", "malformed percent-encoding in the path");
      }
      return rest.handle(request, response, name, search, claims);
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
    if (options.testHooks && (match = /^\/test\/v1\/([a-z-]+)$/.exec(path))) {
      return testHook(request, response, match[1], params);
    }
    throw restError(404, "not_found", "Not found");
  }

  // Hooks for the test suites only (started with test hooks on): the mail outbox, confirming an
  // address change, and tokens with a chosen lifetime.
  async function testHook(
    request: IncomingMessage,
    response: ServerResponse,
    name: string,
    params: URLSearchParams,
  ) {
    if (name === "outbox")
      return sendJson(response, 200, await auth.outbox(params.get("email") ?? ""));
    const body = asRecord(await readJson(request));
    if (name === "confirm-email-change")
      return sendJson(response, 200, {
        confirmed: await auth.confirmEmailChange(String(body.email)),
      });
    if (name === "token")
      return sendJson(response, 200, {
        access_token: await auth.tokenFor(String(body.email), Number(body.expiresIn)),
      });
    throw restError(404, "not_found", "Not found");
  }

  return createServer((request, response) => {
    for (const [name, value] of Object.entries(CORS_HEADERS)) response.setHeader(name, value);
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
      request.resume();
      sendJson(response, failure.status, failure.body);
    });
  });
}
