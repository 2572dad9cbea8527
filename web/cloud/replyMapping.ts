// Turns a backend reply into the request's result or its DesktopCloudError.
import { DesktopCloudError, type CloudErrorCode } from "./cloudError";

export interface ReplyContext {
  method: string;
  /** The path with its query, relative to the endpoint. */
  path: string;
  /** The request body as sent (before JSON encoding), when it was JSON. */
  body?: unknown;
}

function text(value: unknown): string {
  return value === undefined || value === null ? "" : String(value);
}

function failureCode(context: ReplyContext, status: number, errorCode: string): CloudErrorCode {
  const bare = context.path.split("?")[0];
  const body = context.body as { email?: unknown } | null | undefined;
  const emailChange =
    bare === "/auth/v1/user" && context.method === "PUT" && typeof body?.email === "string";
  if (emailChange) {
    if (status === 429) return "rateLimit";
    if (errorCode === "email_exists" || errorCode === "user_already_exists") return "emailTaken";
  }
  if (status === 401) return "auth";
  if (
    status === 400 &&
    context.method === "POST" &&
    context.path === "/auth/v1/token?grant_type=password" &&
    errorCode === "invalid_credentials"
  ) {
    return "auth";
  }
  if (status === 409) return "conflict";
  if (status === 400 || status === 422) return "invalid";
  return "server";
}

/** The parsed body of a success reply (null when empty); throws the failure's error. */
export function mapReply(context: ReplyContext, status: number, bodyText: string): unknown {
  const ok = status >= 200 && status < 300;
  let parsed: unknown = null;
  if (bodyText !== "") {
    try {
      parsed = JSON.parse(bodyText);
    } catch {
      throw new DesktopCloudError(ok ? "format" : "server", status);
    }
  }
  if (ok) return parsed;
  const record =
    typeof parsed === "object" && parsed !== null ? (parsed as Record<string, unknown>) : {};
  const errorCode = text(record.error_code ?? record.code);
  const code = failureCode(context, status, errorCode);
  if (!context.path.startsWith("/storage/v1/")) throw new DesktopCloudError(code, status);
  throw new DesktopCloudError(code, status, {
    statusCode: text(record.statusCode),
    error: text(record.error),
    message: text(record.message),
  });
}
