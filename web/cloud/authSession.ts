// The signed-in session as the backend's token reply gives it, and the PKCE pair of a
// browser sign-in.
import { asObject, UUID_PATTERN, type JsonRecord } from "./cloudHelpers";

export interface AuthUser extends JsonRecord {
  id: string;
  email?: string;
  new_email?: string;
}

/** The token reply, kept whole; `expires_at` is always filled in. */
export interface AuthSession extends JsonRecord {
  access_token: string;
  refresh_token: string;
  expires_at: number;
  user: AuthUser;
}

/** The session in a value, or undefined when it lacks its tokens or a user with a UUID. */
export function parseAuthSession(value: unknown, nowMs: number): AuthSession | undefined {
  const record = asObject(value);
  const user = asObject(record.user);
  if (typeof record.access_token !== "string" || typeof record.refresh_token !== "string") {
    return undefined;
  }
  if (typeof user.id !== "string" || !UUID_PATTERN.test(user.id)) return undefined;
  const expiresAt =
    typeof record.expires_at === "number"
      ? record.expires_at
      : Math.floor(nowMs / 1000) +
        (record.expires_in === undefined ? 3600 : Number(record.expires_in));
  return { ...record, user: user as AuthUser, expires_at: expiresAt } as AuthSession;
}

/** Whether the session's access token runs out within the next minute. */
export function expiresSoon(session: AuthSession, nowMs: number): boolean {
  return session.expires_at * 1000 < nowMs + 60_000;
}

function base64url(bytes: Uint8Array): string {
  let binary = "";
  for (const byte of bytes) binary += String.fromCharCode(byte);
  return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

/** A fresh verifier (96 hexadecimal digits) and its S256 challenge (43 characters). */
export async function createPkcePair(): Promise<{ verifier: string; challenge: string }> {
  const random = crypto.getRandomValues(new Uint8Array(48));
  const verifier = [...random].map((byte) => byte.toString(16).padStart(2, "0")).join("");
  const digest = await crypto.subtle.digest("SHA-256", new TextEncoder().encode(verifier));
  return { verifier, challenge: base64url(new Uint8Array(digest)) };
}
