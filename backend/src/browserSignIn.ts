// The browser sign-in page under /auth/v1/authorize, standing in for the external providers.
// GET shows a small form; its POST proves who the person is before anything is handed out: an
// address that belongs to an account needs that account's password or a code mailed to it, a
// new address creates a new user. Then the browser is sent to the loopback redirect address with
// a one-time code, which the token path redeems with the PKCE verifier.
import type { IncomingMessage, ServerResponse } from "node:http";
import type pg from "pg";
import { normalizeEmail, USER_COLUMNS, type UserRow } from "./users.js";
import { ApiError, AUTH_BODY_BYTES, authError, readBody } from "./http.js";
import { randomToken, sha256 } from "./tokens.js";

const FLOW_SECONDS = 300;
const PROVIDERS = new Set(["google", "apple"]);
const FLOW_FIELDS = ["provider", "redirect_to", "code_challenge", "code_challenge_method"];

/** What the page needs of the authentication paths. */
export interface Proofs {
  checkPassword(email: string, password: string): Promise<UserRow | null>;
  redeemCode(user: UserRow, email: string, kind: string, code: string): Promise<boolean>;
  mailCode(userId: string, email: string, kind: "magiclink"): Promise<void>;
}

interface Flow {
  provider: string;
  redirect: URL;
  challenge: string;
  method: string;
  fields: URLSearchParams;
}

export class BrowserSignIn {
  constructor(
    private readonly pool: pg.Pool,
    private readonly proofs: Proofs,
  ) {}

  async authorize(response: ServerResponse, params: URLSearchParams) {
    const flow = readFlow(params);
    page(response, 200, flow, { email: "", message: "" });
  }

  async submit(request: IncomingMessage, response: ServerResponse) {
    const form = new URLSearchParams((await readBody(request, AUTH_BODY_BYTES)).toString("utf8"));
    const flow = readFlow(form);
    const email = normalizeEmail(form.get("email"));
    if (!email)
      return page(response, 400, flow, { email: "", message: "Enter a valid e-mail address." });
    const existing = await this.pool.query(
      `select ${USER_COLUMNS} from auth.users where email = $1`,
      [email],
    );
    const known = (existing.rows[0] as UserRow) ?? null;
    if (form.get("action") === "send_code") {
      if (known) await this.proofs.mailCode(known.id, email, "magiclink");
      return page(response, 200, flow, {
        email,
        message: "If this address has an account, a code was mailed to it.",
      });
    }
    let user: UserRow;
    if (!known) {
      user = await this.newUser(email, flow.provider);
    } else {
      const password = form.get("password") ?? "";
      const code = (form.get("code") ?? "").trim();
      if (!password && !code)
        return page(response, 401, flow, {
          email,
          message: "This address has an account. Enter its password or a code mailed to it.",
        });
      const proven = password
        ? await this.proofs.checkPassword(email, password)
        : (await this.proofs.redeemCode(known, email, "magiclink", code))
          ? known
          : null;
      if (!proven)
        return page(response, 401, flow, { email, message: "The password or code is wrong." });
      user = await this.linkIdentity(proven, flow.provider);
    }
    const authCode = randomToken();
    await this.pool.query(
      `insert into auth.flow_state (auth_code, user_id, code_challenge, code_challenge_method, provider, expires_at)
       values ($1, $2, $3, $4, $5, now() + make_interval(secs => $6))`,
      [authCode, user.id, flow.challenge, flow.method, flow.provider, FLOW_SECONDS],
    );
    flow.redirect.searchParams.set("code", authCode);
    response.writeHead(302, { Location: flow.redirect.toString() });
    response.end();
  }

  private async newUser(email: string, provider: string): Promise<UserRow> {
    const created = await this.pool.query(
      `insert into auth.users (email, email_confirmed_at, raw_app_meta_data)
       values ($1, now(), jsonb_build_object('provider', $2::text, 'providers', jsonb_build_array($2::text)))
       on conflict (email) do nothing returning ${USER_COLUMNS}`,
      [email, provider],
    );
    if (created.rows.length === 0)
      throw authError(409, "user_already_exists", "User already registered");
    return this.linkIdentity(created.rows[0] as UserRow, provider);
  }

  private async linkIdentity(user: UserRow, provider: string): Promise<UserRow> {
    const subject = sha256(`${provider}:${user.id}`).slice(0, 21);
    const identity = { provider, identity_data: { sub: subject, email: user.email } };
    await this.pool.query(
      `update auth.users set
         identities = identities || jsonb_build_array($2::jsonb || jsonb_build_object('id', id, 'user_id', id)),
         raw_app_meta_data = jsonb_set(raw_app_meta_data, '{providers}',
           coalesce(raw_app_meta_data -> 'providers', '[]') || jsonb_build_array($3::text))
       where id = $1 and not identities @> jsonb_build_array(jsonb_build_object('provider', $3::text))`,
      [user.id, JSON.stringify(identity), provider],
    );
    const row = await this.pool.query(`select ${USER_COLUMNS} from auth.users where id = $1`, [
      user.id,
    ]);
    return row.rows[0] as UserRow;
  }
}

function readFlow(params: URLSearchParams): Flow {
  const provider = params.get("provider") ?? "";
  if (!PROVIDERS.has(provider))
    throw authError(400, "validation_failed", "Unsupported provider: provider is not enabled");
  const redirectText = params.get("redirect_to") ?? "";
  if (!isLoopbackUrl(redirectText))
    throw new ApiError(400, {
      code: 400,
      error_code: "validation_failed",
      msg: "redirect_to must be a loopback http address",
    });
  const challenge = params.get("code_challenge") ?? "";
  const method = (params.get("code_challenge_method") ?? "").toLowerCase();
  if (!/^[A-Za-z0-9._~-]{43,128}$/.test(challenge) || (method !== "s256" && method !== "plain")) {
    throw authError(
      400,
      "validation_failed",
      "PKCE flow requires code_challenge and code_challenge_method",
    );
  }
  const fields = new URLSearchParams();
  for (const name of FLOW_FIELDS) fields.set(name, params.get(name) ?? "");
  return { provider, redirect: new URL(redirectText), challenge, method, fields };
}

/** Plain HTTP on the loopback interface, without credentials: the only place a code may go. */
export function isLoopbackUrl(value: string): boolean {
  let url: URL;
  try {
    url = new URL(value);
  } catch {
    return false;
  }
  return (
    url.protocol === "http:" &&
    ["127.0.0.1", "localhost", "[::1]"].includes(url.hostname) &&
    !url.username &&
    !url.password
  );
}

export const escapeHtml = (text: string) =>
  text.replace(
    /[&<>"']/g,
    (ch) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" })[ch]!,
  );

function page(
  response: ServerResponse,
  status: number,
  flow: Flow,
  state: { email: string; message: string },
) {
  const hidden = [...flow.fields]
    .map(
      ([key, value]) =>
        `<input type="hidden" name="${escapeHtml(key)}" value="${escapeHtml(value)}">`,
    )
    .join("");
  const message = state.message ? `<p role="alert">${escapeHtml(state.message)}</p>` : "";
  const html = `<!doctype html><html><head><meta charset="utf-8"><title>Sign in</title></head><body>
<h1>Sign in with ${escapeHtml(flow.provider)} (local backend)</h1>${message}
<form method="post" action="authorize">${hidden}
<p><label>E-mail <input name="email" type="email" required autofocus value="${escapeHtml(state.email)}"></label></p>
<p><label>Password <input name="password" type="password" autocomplete="current-password"></label></p>
<p><label>Mailed code <input name="code" inputmode="numeric" autocomplete="one-time-code"></label></p>
<p><button type="submit" name="action" value="continue">Continue</button>
<button type="submit" name="action" value="send_code" formnovalidate>Mail me a code</button></p>
<p>A new address creates a new account. An address that has an account needs its password or a mailed code.</p>
</form></body></html>`;
  response.writeHead(status, {
    "Content-Type": "text/html; charset=utf-8",
    "Content-Security-Policy":
      "default-src 'none'; form-action 'self' http://127.0.0.1:* http://localhost:* http://[::1]:*; frame-ancestors 'none'",
    "X-Frame-Options": "DENY",
  });
  response.end(html);
}
