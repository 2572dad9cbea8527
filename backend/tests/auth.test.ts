// The authentication paths: password sign-in, refresh rotation, sign-up, recovery codes through
// the outbox, the user record, sign-out and the browser sign-in with PKCE.
import assert from "node:assert/strict";
import { createHash, randomBytes } from "node:crypto";
import { after, before, describe, test } from "node:test";
import {
  call,
  clientFor,
  signUp,
  readOutbox,
  startBackend,
  uniqueEmail,
  type Backend,
  type Session,
} from "./harness.js";

let backend: Backend;

before(async () => {
  backend = await startBackend();
});

after(() => backend.stop());

const password = (email: string, secret: string) =>
  call(backend, "POST", "/auth/v1/token?grant_type=password", {
    body: { email, password: secret },
  });
const refresh = (token: string) =>
  call(backend, "POST", "/auth/v1/token?grant_type=refresh_token", {
    body: { refresh_token: token },
  });
const outbox = (email: string) => readOutbox(backend, email);

test("health answers without a key", async () => {
  const reply = await call(backend, "GET", "/auth/v1/health", { token: null });
  assert.equal(reply.status, 200);
  const head = await fetch(`${backend.url}/auth/v1/health`, { method: "HEAD" });
  assert.equal(head.status, 200);
});

describe("password sign-in and sign-up", () => {
  test("signs in with the right password, the address trimmed and in any case", async () => {
    const me = await signUp(backend, "login", "right password");
    const reply = await password(`  ${me.user.email.toUpperCase()} `, "right password");
    assert.equal(reply.status, 200);
    assert.equal(reply.body.user.id, me.user.id);
    assert.equal(reply.body.token_type, "bearer");
    assert.ok(reply.body.expires_at > Date.now() / 1000);
  });

  test("a wrong password or unknown address is invalid_credentials", async () => {
    const me = await signUp(backend, "wrong");
    for (const [email, secret] of [
      [me.user.email, "not it"],
      ["nobody@example.test", "correct horse"],
    ]) {
      const reply = await password(email, secret);
      assert.equal(reply.status, 400);
      assert.equal(reply.body.error_code, "invalid_credentials");
    }
  });

  test("sign-up keeps the display name, refuses a taken address and a short password", async () => {
    const email = uniqueEmail("signup");
    const first = await call(backend, "POST", "/auth/v1/signup", {
      body: { email, password: "long enough", data: { display_name: "Ann" } },
    });
    assert.equal(first.status, 200);
    assert.equal(first.body.user.user_metadata.display_name, "Ann");
    const profile = await call(backend, "GET", "/rest/v1/profiles?select=display_name", {
      token: first.body.access_token,
    });
    assert.deepEqual(profile.body, [{ display_name: "Ann" }]);
    const taken = await call(backend, "POST", "/auth/v1/signup", {
      body: { email, password: "long enough" },
    });
    assert.equal(taken.status, 422);
    assert.equal(taken.body.error_code, "user_already_exists");
    const short = await call(backend, "POST", "/auth/v1/signup", {
      body: { email: uniqueEmail("short"), password: "12345" },
    });
    assert.equal(short.status, 422);
  });

  test("the independent client signs in", async () => {
    const me = await signUp(backend, "client", "client password");
    const { data, error } = await clientFor(backend, backend.anonKey).auth.signInWithPassword({
      email: me.user.email,
      password: "client password",
    });
    assert.equal(error, null);
    assert.equal(data.user?.id, me.user.id);
  });
});

describe("refresh tokens", () => {
  test("rotate: each is used once, and reuse ends the session", async () => {
    const me = await signUp(backend, "rotate");
    const next = await refresh(me.refresh_token);
    assert.equal(next.status, 200);
    assert.notEqual(next.body.refresh_token, me.refresh_token);
    assert.equal(next.body.user.id, me.user.id);
    const reused = await refresh(me.refresh_token);
    assert.equal(reused.status, 400);
    assert.equal(reused.body.error_code, "refresh_token_already_used");
    const successor = await refresh(next.body.refresh_token);
    assert.equal(successor.status, 400);
  });

  test("an unknown refresh token is refused", async () => {
    const reply = await refresh("not-a-token");
    assert.equal(reply.status, 400);
  });
});

describe("recovery codes", () => {
  test("recover mails a six-digit code that verify redeems once, and a new password follows", async () => {
    const me = await signUp(backend, "recover");
    assert.equal(
      (await call(backend, "POST", "/auth/v1/recover", { body: { email: me.user.email } })).status,
      200,
    );
    const [mail] = await outbox(me.user.email);
    assert.equal(mail.kind, "recovery");
    assert.match(mail.code!, /^\d{6}$/);
    const verify = (token: string) =>
      call(backend, "POST", "/auth/v1/verify", {
        body: { email: me.user.email, token, type: "recovery" },
      });
    const wrong = await verify(mail.code === "000000" ? "000001" : "000000");
    assert.equal(wrong.status, 403);
    const session = await verify(` ${mail.code} `);
    assert.equal(session.status, 200);
    assert.equal(session.body.user.id, me.user.id);
    assert.equal((await verify(mail.code!)).status, 403);
    const changed = await call(backend, "PUT", "/auth/v1/user", {
      token: session.body.access_token,
      body: { password: "brand new secret" },
    });
    assert.equal(changed.status, 200);
    assert.equal((await password(me.user.email, "brand new secret")).status, 200);
    assert.equal((await password(me.user.email, "correct horse")).status, 400);
  });

  test("a code is void after five wrong tries", async () => {
    const me = await signUp(backend, "guess");
    await call(backend, "POST", "/auth/v1/recover", { body: { email: me.user.email } });
    const [mail] = await outbox(me.user.email);
    const wrong = String((Number(mail.code) + 1) % 1_000_000).padStart(6, "0");
    for (let i = 0; i < 5; i++)
      await call(backend, "POST", "/auth/v1/verify", {
        body: { email: me.user.email, token: wrong, type: "recovery" },
      });
    const late = await call(backend, "POST", "/auth/v1/verify", {
      body: { email: me.user.email, token: mail.code!, type: "recovery" },
    });
    assert.equal(late.status, 403);
  });

  test("recover of an unknown address answers the same and mails nothing", async () => {
    const email = uniqueEmail("ghost");
    assert.equal(
      (await call(backend, "POST", "/auth/v1/recover", { body: { email } })).status,
      200,
    );
    assert.deepEqual(await outbox(email), []);
  });
});

describe("the user record", () => {
  let me: Session;
  before(async () => {
    me = await signUp(backend, "record");
  });

  test("an address change stays pending until the mailed link is opened", async () => {
    const target = uniqueEmail("moved");
    const put = await call(
      backend,
      "PUT",
      `/auth/v1/user?redirect_to=${encodeURIComponent("https://example.test/email-confirmed")}`,
      {
        token: me.access_token,
        body: { email: target },
      },
    );
    assert.equal(put.status, 200);
    assert.equal(put.body.email, me.user.email);
    assert.equal(put.body.new_email, target);
    const [mail] = await outbox(target);
    assert.equal(mail.kind, "email_change");
    const pending = await call(backend, "GET", "/auth/v1/user", { token: me.access_token });
    assert.equal(pending.body.new_email, target);
    const opened = await fetch(mail.link!, { redirect: "manual" });
    assert.equal(opened.status, 200);
    assert.match(await opened.text(), /e-mail address is now/);
    assert.equal((await fetch(mail.link!)).status, 403);
    const user = await call(backend, "GET", "/auth/v1/user", { token: me.access_token });
    assert.equal(user.body.email, target);
    assert.equal(user.body.new_email, undefined);
  });

  test("the mailed code also completes an address change, and the link returns to a loopback page", async () => {
    const mover = await signUp(backend, "mover");
    const target = uniqueEmail("moved-by-code");
    await call(
      backend,
      "PUT",
      `/auth/v1/user?redirect_to=${encodeURIComponent("http://127.0.0.1:53682/email-confirmed")}`,
      { token: mover.access_token, body: { email: target } },
    );
    const [mail] = await outbox(target);
    assert.equal(
      new URL(mail.link!).searchParams.get("redirect_to"),
      "http://127.0.0.1:53682/email-confirmed",
    );
    const verified = await call(backend, "POST", "/auth/v1/verify", {
      body: { email: target, token: mail.code, type: "email_change" },
    });
    assert.equal(verified.status, 200);
    assert.equal(verified.body.user.email, target);
    assert.equal(verified.body.user.new_email, undefined);
    const again = await signUp(backend, "mover-two");
    const next = uniqueEmail("moved-by-link");
    await call(
      backend,
      "PUT",
      `/auth/v1/user?redirect_to=${encodeURIComponent("http://127.0.0.1:53682/email-confirmed")}`,
      { token: again.access_token, body: { email: next } },
    );
    const [linkMail] = await outbox(next);
    const opened = await fetch(linkMail.link!, { redirect: "manual" });
    assert.equal(opened.status, 303);
    assert.equal(opened.headers.get("location"), "http://127.0.0.1:53682/email-confirmed");
  });

  test("an address of another user is email_exists", async () => {
    const other = await signUp(backend, "other");
    const reply = await call(backend, "PUT", "/auth/v1/user", {
      token: me.access_token,
      body: { email: other.user.email },
    });
    assert.equal(reply.status, 422);
    assert.equal(reply.body.error_code, "email_exists");
  });

  test("metadata updates merge", async () => {
    const reply = await call(backend, "PUT", "/auth/v1/user", {
      token: me.access_token,
      body: { data: { display_name: "New" } },
    });
    assert.equal(reply.body.user_metadata.display_name, "New");
  });

  test("sign-out ends the session and its refresh token", async () => {
    const session = await signUp(backend, "logout");
    const out = await call(backend, "POST", "/auth/v1/logout?scope=local", {
      token: session.access_token,
    });
    assert.equal(out.status, 204);
    assert.equal(
      (await call(backend, "GET", "/auth/v1/user", { token: session.access_token })).status,
      401,
    );
    assert.equal((await refresh(session.refresh_token)).status, 400);
  });

  test("the user record needs a user's token", async () => {
    assert.equal((await call(backend, "GET", "/auth/v1/user")).status, 401);
  });
});

describe("browser sign-in", () => {
  const verifier = randomBytes(48).toString("hex");
  const challenge = createHash("sha256").update(verifier).digest("base64url");
  const redirect = "http://127.0.0.1:53682/auth/0123456789abcdef0123456789abcdef";
  const authorize = (query: Record<string, string>) =>
    fetch(`${backend.url}/auth/v1/authorize?${new URLSearchParams(query)}`, { redirect: "manual" });
  const query = (extra: Record<string, string> = {}) => ({
    provider: "google",
    redirect_to: redirect,
    code_challenge: challenge,
    code_challenge_method: "s256",
    ...extra,
  });
  const exchange = (code: string, codeVerifier = verifier) =>
    call(backend, "POST", "/auth/v1/token?grant_type=pkce", {
      body: { auth_code: code, code_verifier: codeVerifier },
    });

  const submit = (form: Record<string, string>) =>
    fetch(`${backend.url}/auth/v1/authorize`, {
      method: "POST",
      headers: { "Content-Type": "application/x-www-form-urlencoded" },
      body: new URLSearchParams({ ...query(), action: "continue", ...form }),
      redirect: "manual",
    });
  const codeOf = (reply: Response) =>
    new URL(reply.headers.get("location")!).searchParams.get("code")!;

  test("a new address signs up through the page and returns to the loopback address with a code for the verifier", async () => {
    const page = await authorize(query());
    assert.equal(page.status, 200);
    assert.match(await page.text(), /<form method="post"/);
    const email = uniqueEmail("oauth");
    const redirected = await submit({ email });
    assert.equal(redirected.status, 302);
    const location = new URL(redirected.headers.get("location")!);
    assert.equal(`${location.origin}${location.pathname}`, redirect);
    const code = codeOf(redirected);
    const session = await exchange(code);
    assert.equal(session.status, 200);
    assert.equal(session.body.user.email, email);
    assert.equal(session.body.user.app_metadata.provider, "google");
    assert.equal(session.body.user.identities[0].provider, "google");
    assert.equal((await exchange(code)).status, 400);
  });

  test("an address of an existing account needs its password or a mailed code", async () => {
    const owner = await signUp(backend, "owned");
    const email = owner.user.email;
    assert.equal((await submit({ email })).status, 401);
    assert.equal((await submit({ email, password: "not it" })).status, 401);
    const withPassword = await submit({ email, password: "correct horse" });
    assert.equal(withPassword.status, 302);
    assert.equal((await exchange(codeOf(withPassword))).body.user.id, owner.user.id);
    assert.equal((await submit({ email, action: "send_code" })).status, 200);
    const [mail] = await outbox(email);
    assert.equal(mail.kind, "magiclink");
    const withCode = await submit({ email, code: mail.code! });
    assert.equal(withCode.status, 302);
  });

  test("a code with the wrong verifier is refused", async () => {
    const redirected = await submit({ email: uniqueEmail("verifier") });
    assert.equal((await exchange(codeOf(redirected), "f".repeat(96))).status, 400);
  });

  const refusals: [string, Record<string, string>][] = [
    ["a redirect away from the loopback address", { redirect_to: "https://evil.example/cb" }],
    ["an unknown provider", { provider: "github" }],
    ["a missing challenge", { code_challenge: "" }],
  ];
  for (const [name, extra] of refusals) {
    test(`refuses ${name}`, async () => {
      assert.equal((await authorize(query(extra))).status, 400);
      assert.equal((await submit({ email: uniqueEmail("refused"), ...extra })).status, 400);
    });
  }
});
