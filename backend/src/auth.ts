// The authentication paths under /auth/v1/: sessions with rotating refresh tokens, password
// sign-in and sign-up, six-digit mailed codes, the user record and sign-out. The browser
// sign-in page is in browserSignIn.ts.
import type { IncomingMessage, ServerResponse } from "node:http";
import { randomInt } from "node:crypto";
import type pg from "pg";
import { BrowserSignIn, escapeHtml, isLoopbackUrl } from "./browserSignIn.js";
import { AUTH_BODY_BYTES, asRecord, authError, readJson, send, sendJson } from "./http.js";
import { GUESS_LIMIT, type Limiter } from "./limits.js";
import type { MailKind, Mailer } from "./mail.js";
import { normalizeEmail, USER_COLUMNS, userJson, type UserRow } from "./users.js";
import { base64urlSha256, randomToken, sha256, type Claims, type Tokens } from "./tokens.js";

/** A mailed code lives ten minutes and dies after five wrong entries. */
const CODE_SECONDS = 600;
const CODE_ATTEMPTS = 5;
const CODE_TYPES = new Set(["signup", "recovery", "email_change", "magiclink"]);

export interface AuthOptions {
  confirmSignups: boolean;
  mailer: Mailer;
  limiter: Limiter;
  /** The backend's own address, for the links in mails. */
  publicUrl: () => string;
}

const invalidCode = () => authError(403, "otp_expired", "Token has expired or is invalid");
export const tooManyAttempts = () =>
  authError(429, "over_request_rate_limit", "Too many attempts. Try again later.");
/** The keys under which failed guesses at one account are counted. */
export const guessKeys = (email: string, userId?: string) =>
  userId ? [`address:${email}`, `account:${userId}`] : [`address:${email}`];
const weakPassword = () =>
  authError(422, "weak_password", "Password should be at least 6 characters.");

export class Auth {
  private readonly browserSignIn: BrowserSignIn;

  constructor(
    private readonly pool: pg.Pool,
    private readonly tokens: Tokens,
    private readonly options: AuthOptions,
  ) {
    this.browserSignIn = new BrowserSignIn(pool, this);
  }

  async handle(
    request: IncomingMessage,
    response: ServerResponse,
    path: string,
    params: URLSearchParams,
    claims: Claims | null,
  ) {
    const route = `${request.method} ${path}`;
    switch (route) {
      case "GET health":
      case "HEAD health":
        return sendJson(response, 200, {
          name: "vellacor-local-backend",
          version: "1",
          description: "Local stand-in backend",
        });
      case "POST token":
        return sendJson(
          response,
          200,
          await this.token(
            params.get("grant_type"),
            asRecord(await readJson(request, AUTH_BODY_BYTES)),
          ),
        );
      case "POST signup":
        return sendJson(
          response,
          200,
          await this.signup(asRecord(await readJson(request, AUTH_BODY_BYTES))),
        );
      case "POST recover":
        await this.recover(asRecord(await readJson(request, AUTH_BODY_BYTES)));
        return sendJson(response, 200, {});
      case "POST verify":
        return sendJson(
          response,
          200,
          await this.verify(asRecord(await readJson(request, AUTH_BODY_BYTES))),
        );
      case "GET user":
        return sendJson(response, 200, userJson(await this.currentUser(claims)));
      case "PUT user":
        return sendJson(
          response,
          200,
          await this.updateUser(
            claims,
            asRecord(await readJson(request, AUTH_BODY_BYTES)),
            params.get("redirect_to"),
          ),
        );
      case "POST logout":
        await this.logout(claims, params.get("scope") ?? "global");
        return send(response, 204, null);
      case "GET verify":
        return this.verifyLink(response, params);
      case "GET authorize":
        return this.browserSignIn.authorize(response, params);
      case "POST authorize":
        return this.browserSignIn.submit(request, response);
      default:
        throw authError(404, "not_found", "Not found");
    }
  }

  // --- sessions ----------------------------------------------------------------------------

  private async issue(user: UserRow, sessionId?: string) {
    if (!sessionId) {
      const session = await this.pool.query(
        "insert into auth.sessions (user_id) values ($1) returning id",
        [user.id],
      );
      sessionId = session.rows[0].id as string;
    }
    const refresh = randomToken();
    await this.pool.query(
      "insert into auth.refresh_tokens (token_hash, session_id) values ($1, $2)",
      [sha256(refresh), sessionId],
    );
    const expiresIn = this.tokens.accessSeconds;
    return {
      access_token: await this.tokens.access(user, sessionId),
      token_type: "bearer",
      expires_in: expiresIn,
      expires_at: Math.floor(Date.now() / 1000) + expiresIn,
      refresh_token: refresh,
      user: userJson(user),
    };
  }

  private async userBy(column: "id" | "email", value: string): Promise<UserRow | null> {
    const result = await this.pool.query(
      `select ${USER_COLUMNS} from auth.users where ${column} = $1`,
      [value],
    );
    return (result.rows[0] as UserRow) ?? null;
  }

  private async token(grant: string | null, body: Record<string, unknown>) {
    if (grant === "password") return this.passwordGrant(body);
    if (grant === "refresh_token") return this.refreshGrant(body);
    if (grant === "pkce") return this.pkceGrant(body);
    throw authError(400, "unsupported_grant_type", "Unsupported grant type");
  }

  private async passwordGrant(body: Record<string, unknown>) {
    const email = normalizeEmail(body.email);
    const password = typeof body.password === "string" ? body.password : "";
    const invalid = () => authError(400, "invalid_credentials", "Invalid login credentials");
    if (!email) throw invalid();
    const user = await this.checkPassword(email, password);
    if (!user) throw invalid();
    if (!user.email_confirmed_at)
      throw authError(400, "email_not_confirmed", "Email not confirmed");
    return this.issue(user);
  }

  /**
   * The user of `email` when `password` is theirs. Failures are counted per address and per
   * account; past the limit the answer is 429, even for the right password.
   */
  async checkPassword(email: string, password: string): Promise<UserRow | null> {
    const known = await this.userBy("email", email);
    const keys = guessKeys(email, known?.id);
    await this.options.limiter.check(keys, GUESS_LIMIT, tooManyAttempts);
    const match = known
      ? await this.pool.query(
          `select 1 from auth.users where id = $1 and encrypted_password is not null
             and encrypted_password = extensions.crypt($2, encrypted_password)`,
          [known.id, password],
        )
      : { rows: [] };
    if (match.rows.length === 0) {
      await this.options.limiter.record(keys);
      return null;
    }
    return known;
  }

  // Every refresh token is used once: using it revokes it and hands out its successor. A token
  // used a second time ends its whole session, since a copy of it has leaked.
  private async refreshGrant(body: Record<string, unknown>) {
    const hash = sha256(typeof body.refresh_token === "string" ? body.refresh_token : "");
    const used = await this.pool.query(
      `update auth.refresh_tokens t set revoked = true from auth.sessions s
       where t.token_hash = $1 and not t.revoked and s.id = t.session_id and s.ended_at is null
       returning s.id as session_id, s.user_id`,
      [hash],
    );
    if (used.rows.length === 0) {
      const reused = await this.pool.query(
        `update auth.sessions s set ended_at = coalesce(ended_at, now()) from auth.refresh_tokens t
         where t.token_hash = $1 and s.id = t.session_id returning s.id`,
        [hash],
      );
      if (reused.rows.length > 0)
        throw authError(400, "refresh_token_already_used", "Invalid Refresh Token: Already Used");
      throw authError(
        400,
        "refresh_token_not_found",
        "Invalid Refresh Token: Refresh Token Not Found",
      );
    }
    const user = await this.userBy("id", used.rows[0].user_id);
    if (!user) throw authError(400, "user_not_found", "User not found");
    return this.issue(user, used.rows[0].session_id);
  }

  private async pkceGrant(body: Record<string, unknown>) {
    const flow = await this.pool.query(
      "delete from auth.flow_state where auth_code = $1 and expires_at > now() returning *",
      [typeof body.auth_code === "string" ? body.auth_code : ""],
    );
    const row = flow.rows[0];
    if (!row)
      throw authError(400, "flow_state_not_found", "Invalid flow state, no valid flow state found");
    const verifier = typeof body.code_verifier === "string" ? body.code_verifier : "";
    const expected = row.code_challenge_method === "s256" ? base64urlSha256(verifier) : verifier;
    if (expected !== row.code_challenge)
      throw authError(
        400,
        "bad_code_verifier",
        "code challenge does not match previously saved code verifier",
      );
    return this.issue((await this.userBy("id", row.user_id))!);
  }

  // --- sign-up and mailed codes --------------------------------------------------------------

  private async signup(body: Record<string, unknown>) {
    const email = normalizeEmail(body.email);
    if (!email)
      throw authError(400, "validation_failed", "Unable to validate email address: invalid format");
    const password = typeof body.password === "string" ? body.password : "";
    if (password.length < 6) throw weakPassword();
    const metadata = asRecord(body.data);
    const created = await this.pool.query(
      `insert into auth.users (email, encrypted_password, email_confirmed_at, raw_user_meta_data, raw_app_meta_data)
       values ($1, extensions.crypt($2, extensions.gen_salt('bf', 8)), case when $3 then null else now() end, $4, $5)
       on conflict (email) do nothing returning id`,
      [
        email,
        password,
        this.options.confirmSignups,
        JSON.stringify(metadata),
        JSON.stringify({ provider: "email", providers: ["email"] }),
      ],
    );
    if (created.rows.length === 0)
      throw authError(422, "user_already_exists", "User already registered");
    const id = created.rows[0].id as string;
    await this.pool.query("update auth.users set identities = $2 where id = $1", [
      id,
      JSON.stringify([{ id, user_id: id, provider: "email", identity_data: { sub: id, email } }]),
    ]);
    const user = (await this.userBy("id", id))!;
    if (!this.options.confirmSignups) return this.issue(user);
    await this.mailCode(user.id, email, "signup");
    return userJson(user);
  }

  // A new code replaces the last one of its purpose. The failures counted against the account
  // stay: asking for a new code does not give more guesses.
  async mailCode(userId: string, recipient: string, kind: MailKind, link?: string) {
    const code = String(randomInt(0, 1_000_000)).padStart(6, "0");
    await this.pool.query(
      `insert into auth.one_time_codes (user_id, purpose, code_hash, expires_at)
       values ($1, $2, $3, now() + make_interval(secs => $4))
       on conflict (user_id, purpose) do update
         set code_hash = excluded.code_hash, failed_attempts = 0, expires_at = excluded.expires_at`,
      [userId, kind, sha256(code), CODE_SECONDS],
    );
    const withCode = link ? `${link}&token=${code}` : null;
    await this.options.mailer.send(recipient, kind, code, withCode);
  }

  /**
   * Redeems a mailed code of `kind` for the user; wrong codes count against the account and the
   * address, and a code dies after five of them.
   */
  async redeemCode(user: UserRow, address: string, kind: string, code: string): Promise<boolean> {
    const keys = guessKeys(address, user.id);
    await this.options.limiter.check(keys, GUESS_LIMIT, tooManyAttempts);
    const redeemed = await this.pool.query(
      `delete from auth.one_time_codes where user_id = $1 and purpose = $2 and code_hash = $3
         and expires_at > now() and failed_attempts < $4 returning user_id`,
      [user.id, kind, sha256(code), CODE_ATTEMPTS],
    );
    if (redeemed.rows.length > 0) return true;
    await this.options.limiter.record(keys);
    await this.pool.query(
      "update auth.one_time_codes set failed_attempts = failed_attempts + 1 where user_id = $1 and purpose = $2",
      [user.id, kind],
    );
    return false;
  }

  private async recover(body: Record<string, unknown>) {
    const email = normalizeEmail(body.email);
    if (!email)
      throw authError(400, "validation_failed", "Unable to validate email address: invalid format");
    const user = await this.userBy("email", email);
    if (user) await this.mailCode(user.id, email, "recovery");
  }

  private async verify(body: Record<string, unknown>) {
    const email = normalizeEmail(body.email);
    const type = String(body.type ?? "");
    if (!CODE_TYPES.has(type))
      throw authError(400, "validation_failed", "Verify requires a verification type");
    const code = typeof body.token === "string" ? body.token.trim() : "";
    const user = email ? await this.completeCode(email, type, code) : null;
    if (!user) throw invalidCode();
    return this.issue(user);
  }

  /** Checks the code and carries out what it confirms; answers the user, or null. */
  private async completeCode(email: string, type: string, code: string): Promise<UserRow | null> {
    const user =
      type === "email_change"
        ? await this.pool
            .query(`select ${USER_COLUMNS} from auth.users where new_email = $1`, [email])
            .then((result) => (result.rows[0] as UserRow) ?? null)
        : await this.userBy("email", email);
    if (!user || !(await this.redeemCode(user, email, type, code))) return null;
    if (type === "email_change") {
      const changed = await this.pool.query(
        `update auth.users set email = new_email, new_email = null, updated_at = now()
         where id = $1 and new_email = $2
           and not exists (select 1 from auth.users other where other.email = $2)
         returning id`,
        [user.id, email],
      );
      if (changed.rows.length === 0) return null;
    } else {
      await this.pool.query(
        "update auth.users set email_confirmed_at = coalesce(email_confirmed_at, now()) where id = $1",
        [user.id],
      );
    }
    return this.userBy("id", user.id);
  }

  // The link of an address-change mail, opened in a browser: completes the change, then goes to
  // the loopback page that asked for it, or shows a short page of its own.
  private async verifyLink(response: ServerResponse, params: URLSearchParams) {
    const email = normalizeEmail(params.get("email"));
    const type = params.get("type") ?? "";
    const done =
      type === "email_change" && email
        ? await this.completeCode(email, type, (params.get("token") ?? "").trim())
        : null;
    const redirect = params.get("redirect_to");
    if (done && redirect && isLoopbackUrl(redirect)) {
      response.writeHead(303, { Location: redirect });
      return response.end();
    }
    const text = done
      ? `Your e-mail address is now ${escapeHtml(done.email)}. You can close this page.`
      : "This link has expired or was already used.";
    send(
      response,
      done ? 200 : 403,
      `<!doctype html><html><head><meta charset="utf-8"><title>E-mail address</title></head><body><p>${text}</p></body></html>`,
      "text/html; charset=utf-8",
    );
  }

  // --- the signed-in user ----------------------------------------------------------------------

  private async currentUser(claims: Claims | null): Promise<UserRow> {
    if (!claims || claims.role !== "authenticated" || !claims.sub)
      throw authError(401, "no_authorization", "This endpoint requires a valid Bearer token");
    const session = await this.pool.query(
      "select 1 from auth.sessions where id = $1 and ended_at is null",
      [claims.session_id ?? null],
    );
    const user = session.rows.length ? await this.userBy("id", claims.sub) : null;
    if (!user)
      throw authError(
        401,
        "session_not_found",
        "Session from session_id claim in JWT does not exist",
      );
    return user;
  }

  private async updateUser(
    claims: Claims | null,
    body: Record<string, unknown>,
    redirectTo: string | null,
  ) {
    const user = await this.currentUser(claims);
    if (body.password !== undefined) {
      if (typeof body.password !== "string" || body.password.length < 6) throw weakPassword();
      await this.pool.query(
        "update auth.users set encrypted_password = extensions.crypt($2, extensions.gen_salt('bf', 8)), updated_at = now() where id = $1",
        [user.id, body.password],
      );
    }
    if (body.email !== undefined) {
      const email = normalizeEmail(body.email);
      if (!email)
        throw authError(
          400,
          "validation_failed",
          "Unable to validate email address: invalid format",
        );
      if (email !== user.email) {
        const taken = await this.userBy("email", email);
        if (taken)
          throw authError(
            422,
            "email_exists",
            "A user with this email address has already been registered",
          );
        await this.pool.query(
          "update auth.users set new_email = $2, updated_at = now() where id = $1",
          [user.id, email],
        );
        const link = new URL("/auth/v1/verify", this.options.publicUrl());
        link.searchParams.set("type", "email_change");
        link.searchParams.set("email", email);
        if (redirectTo) link.searchParams.set("redirect_to", redirectTo);
        await this.mailCode(user.id, email, "email_change", link.toString());
      }
    }
    if (body.data !== undefined) {
      await this.pool.query(
        "update auth.users set raw_user_meta_data = raw_user_meta_data || $2, updated_at = now() where id = $1",
        [user.id, JSON.stringify(asRecord(body.data))],
      );
    }
    return userJson((await this.userBy("id", user.id))!);
  }

  private async logout(claims: Claims | null, scope: string) {
    const user = await this.currentUser(claims);
    if (scope === "local") {
      await this.pool.query("update auth.sessions set ended_at = now() where id = $1", [
        claims!.session_id,
      ]);
    } else {
      const keep = scope === "others" ? claims!.session_id : null;
      await this.pool.query(
        "update auth.sessions set ended_at = now() where user_id = $1 and ended_at is null and id is distinct from $2",
        [user.id, keep],
      );
    }
  }

  /** Test hook: an access token of the user with `email` that expires in `seconds` (may be negative). */
  async tokenFor(email: string, seconds: number): Promise<string | null> {
    const user = await this.userBy("email", normalizeEmail(email) ?? "");
    if (!user) return null;
    const session = await this.pool.query(
      "insert into auth.sessions (user_id) values ($1) returning id",
      [user.id],
    );
    return this.tokens.access(user, session.rows[0].id, seconds);
  }
}
