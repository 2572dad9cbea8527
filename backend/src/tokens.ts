// Signed tokens (HS256): the public client key, users' access tokens and signed storage links.
import { createHash, randomBytes } from "node:crypto";
import { SignJWT, jwtVerify, errors } from "jose";

export const ISSUER = "vellacor-local-backend";

export interface Claims {
  sub?: string;
  role: string;
  email?: string;
  session_id?: string;
  exp?: number;
}

export type Verified = { ok: true; claims: Claims } | { ok: false; expired: boolean };

/** Verified tokens remembered, so each signature is checked once (WebCrypto is slow here). */
const REMEMBERED_TOKENS = 1000;

export class Tokens {
  private readonly key: Uint8Array;
  private readonly verified = new Map<string, Claims>();

  constructor(
    secret: string,
    readonly accessSeconds = 3600,
  ) {
    this.key = new TextEncoder().encode(secret);
  }

  /** The public client key: a token of the role `anon` that never expires. */
  anonKey(): Promise<string> {
    return new SignJWT({ role: "anon" })
      .setProtectedHeader({ alg: "HS256", typ: "JWT" })
      .setIssuer(ISSUER)
      .setIssuedAt(0)
      .sign(this.key);
  }

  access(
    user: { id: string; email: string },
    sessionId: string,
    seconds = this.accessSeconds,
  ): Promise<string> {
    const now = Math.floor(Date.now() / 1000);
    return new SignJWT({ role: "authenticated", email: user.email, session_id: sessionId })
      .setProtectedHeader({ alg: "HS256", typ: "JWT" })
      .setIssuer(ISSUER)
      .setSubject(user.id)
      .setAudience("authenticated")
      .setIssuedAt(now)
      .setExpirationTime(now + seconds)
      .sign(this.key);
  }

  async verify(token: string): Promise<Verified> {
    const known = this.verified.get(token);
    if (known && (known.exp === undefined || known.exp > Date.now() / 1000))
      return { ok: true, claims: known };
    const result = await this.verifySignature(token);
    if (result.ok) {
      if (this.verified.size >= REMEMBERED_TOKENS)
        this.verified.delete(this.verified.keys().next().value!);
      this.verified.set(token, result.claims);
    }
    return result;
  }

  private async verifySignature(token: string): Promise<Verified> {
    try {
      const { payload } = await jwtVerify(token, this.key, {
        issuer: ISSUER,
        algorithms: ["HS256"],
      });
      if (payload.role !== "anon" && payload.role !== "authenticated")
        return { ok: false, expired: false };
      if (payload.role === "authenticated" && typeof payload.sub !== "string")
        return { ok: false, expired: false };
      return { ok: true, claims: payload as unknown as Claims };
    } catch (error) {
      return { ok: false, expired: error instanceof errors.JWTExpired };
    }
  }

  /** A link token for one storage object, valid for `seconds`. */
  signObject(objectKey: string, seconds: number): Promise<string> {
    const now = Math.floor(Date.now() / 1000);
    return new SignJWT({ url: objectKey })
      .setProtectedHeader({ alg: "HS256", typ: "JWT" })
      .setIssuer(ISSUER)
      .setIssuedAt(now)
      .setExpirationTime(now + seconds)
      .sign(this.key);
  }

  async objectOf(token: string): Promise<string | null> {
    try {
      const { payload } = await jwtVerify(token, this.key, {
        issuer: ISSUER,
        algorithms: ["HS256"],
      });
      return typeof payload.url === "string" ? payload.url : null;
    } catch {
      return null;
    }
  }
}

export const randomToken = (bytes = 32) => randomBytes(bytes).toString("base64url");
export const sha256 = (text: string) => createHash("sha256").update(text).digest("hex");
export const base64urlSha256 = (text: string) =>
  createHash("sha256").update(text).digest("base64url");
