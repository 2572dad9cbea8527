// Small HTTP helpers shared by the routes: bodies, JSON answers and the error form.
import type { IncomingMessage, ServerResponse } from "node:http";

/** Body limits of the routes: table rows and procedure arguments, and the authentication forms. */
export const REST_BODY_BYTES = 1024 * 1024;
export const AUTH_BODY_BYTES = 64 * 1024;

/** A failure answered to the client: status plus a JSON body. */
export class ApiError extends Error {
  constructor(
    readonly status: number,
    readonly body: Record<string, unknown>,
  ) {
    super(String(body.message ?? body.msg ?? body.error ?? status));
  }
}

/** The error form of the REST tables: `message` and `code`. */
export const restError = (
  status: number,
  code: string,
  message: string,
  details: string | null = null,
) => new ApiError(status, { code, message, details, hint: null });

/** The error form of the authentication paths: `error_code` and `msg`. */
export const authError = (status: number, errorCode: string, message: string) =>
  new ApiError(status, { code: status, error_code: errorCode, msg: message });

/** The error form of storage: `statusCode`, `error` and `message` as texts. */
export const storageError = (status: number, error: string, message: string) =>
  new ApiError(status, { statusCode: String(status), error, message });

const tooLarge = () => restError(413, "payload_too_large", "The request body is too large");

/** Reads a body of at most `limit` bytes; a larger one is refused before it is read whole. */
export async function readBody(request: IncomingMessage, limit: number): Promise<Buffer> {
  if (Number(request.headers["content-length"] ?? 0) > limit) throw tooLarge();
  const chunks: Buffer[] = [];
  let size = 0;
  for await (const chunk of request) {
    size += chunk.length;
    if (size > limit) throw tooLarge();
    chunks.push(chunk);
  }
  return Buffer.concat(chunks);
}

export async function readJson(
  request: IncomingMessage,
  limit = REST_BODY_BYTES,
): Promise<unknown> {
  const text = (await readBody(request, limit)).toString("utf8");
  if (text.trim() === "") return {};
  try {
    return JSON.parse(text);
  } catch {
    throw restError(400, "invalid_json", "The request body is not valid JSON");
  }
}

export function asRecord(value: unknown): Record<string, unknown> {
  return value && typeof value === "object" && !Array.isArray(value)
    ? (value as Record<string, unknown>)
    : {};
}

export function send(
  response: ServerResponse,
  status: number,
  body: string | Buffer | null,
  type = "application/json",
) {
  const headers: Record<string, string> = {};
  if (body !== null) headers["Content-Type"] = type;
  response.writeHead(status, headers);
  response.end(body ?? undefined);
}

export const sendJson = (response: ServerResponse, status: number, value: unknown) =>
  send(response, status, JSON.stringify(value));

/** The bearer token of a request, if any. */
export function bearer(request: IncomingMessage): string | null {
  const header = request.headers.authorization ?? "";
  const match = /^Bearer\s+(\S+)$/i.exec(header);
  return match ? match[1] : null;
}
