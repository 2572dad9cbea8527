// The browser sign-in page under /auth/v1/authorize, standing in for the external providers:
// without `email` it shows a one-field form; with it, the user of that address (created on first
// use) is signed in and the browser is sent to the loopback redirect address with a one-time
// code, which the token path redeems with the PKCE verifier.
import type { ServerResponse } from "node:http";
import type pg from "pg";
import { normalizeEmail, USER_COLUMNS, type UserRow } from "./users.js";
import { ApiError, authError, send } from "./http.js";
import { randomToken, sha256 } from "./tokens.js";

const FLOW_SECONDS = 300;
const PROVIDERS = new Set(["google", "apple"]);

export class BrowserSignIn {
  constructor(private readonly pool: pg.Pool) {}

  async authorize(response: ServerResponse, params: URLSearchParams) {
    const provider = params.get("provider") ?? "";
    if (!PROVIDERS.has(provider))
      throw authError(400, "validation_failed", "Unsupported provider: provider is not enabled");
    const redirect = loopbackRedirect(params.get("redirect_to"));
    const challenge = params.get("code_challenge") ?? "";
    const method = (params.get("code_challenge_method") ?? "").toLowerCase();
    if (!/^[A-Za-z0-9._~-]{43,128}$/.test(challenge) || (method !== "s256" && method !== "plain")) {
      throw authError(
        400,
        "validation_failed",
        "PKCE flow requires code_challenge and code_challenge_method",
      );
    }
    const email = params.get("email");
    if (email === null) return send(response, 200, signInPage(params), "text/html; charset=utf-8");
    const address = normalizeEmail(email);
    if (!address)
      throw authError(400, "validation_failed", "Unable to validate email address: invalid format");
    const user = await this.providerUser(address, provider);
    const code = randomToken();
    await this.pool.query(
      `insert into auth.flow_state (auth_code, user_id, code_challenge, code_challenge_method, provider, expires_at)
       values ($1, $2, $3, $4, $5, now() + make_interval(secs => $6))`,
      [code, user.id, challenge, method, provider, FLOW_SECONDS],
    );
    redirect.searchParams.set("code", code);
    response.writeHead(302, { Location: redirect.toString() });
    response.end();
  }

  private async providerUser(email: string, provider: string): Promise<UserRow> {
    const subject = sha256(`${provider}:${email}`).slice(0, 21);
    const identity = { provider, identity_data: { sub: subject, email } };
    await this.pool.query(
      `insert into auth.users (email, email_confirmed_at, raw_app_meta_data)
       values ($1, now(), jsonb_build_object('provider', $2::text, 'providers', jsonb_build_array($2::text)))
       on conflict (email) do nothing`,
      [email, provider],
    );
    await this.pool.query(
      `update auth.users set
         identities = identities || jsonb_build_array($2::jsonb || jsonb_build_object('id', id, 'user_id', id)),
         raw_app_meta_data = jsonb_set(raw_app_meta_data, '{providers}',
           coalesce(raw_app_meta_data -> 'providers', '[]') || jsonb_build_array($3::text))
       where email = $1 and not identities @> jsonb_build_array(jsonb_build_object('provider', $3::text))`,
      [email, JSON.stringify(identity), provider],
    );
    const user = await this.pool.query(`select ${USER_COLUMNS} from auth.users where email = $1`, [
      email,
    ]);
    return user.rows[0] as UserRow;
  }
}

/** The redirect address must be plain HTTP on the loopback interface, nothing else. */
function loopbackRedirect(value: string | null): URL {
  let url: URL | null = null;
  try {
    url = value ? new URL(value) : null;
  } catch {
    url = null;
  }
  if (
    !url ||
    url.protocol !== "http:" ||
    !["127.0.0.1", "localhost", "[::1]"].includes(url.hostname) ||
    url.username ||
    url.password
  ) {
    throw new ApiError(400, {
      code: 400,
      error_code: "validation_failed",
      msg: "redirect_to must be a loopback http address",
    });
  }
  return url;
}

const escapeHtml = (text: string) =>
  text.replace(
    /[&<>"']/g,
    (ch) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" })[ch]!,
  );

function signInPage(params: URLSearchParams): string {
  const hidden = [...params]
    .filter(([key]) => key !== "email")
    .map(
      ([key, value]) =>
        `<input type="hidden" name="${escapeHtml(key)}" value="${escapeHtml(value)}">`,
    )
    .join("");
  return `<!doctype html><html><head><meta charset="utf-8"><title>Sign in</title></head><body>
<h1>Sign in with ${escapeHtml(params.get("provider") ?? "")} (local backend)</h1>
<form method="get" action="authorize">${hidden}<label>E-mail <input name="email" type="email" required autofocus></label>
<button type="submit">Continue</button></form></body></html>`;
}
