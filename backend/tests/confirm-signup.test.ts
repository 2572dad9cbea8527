// Sign-up with e-mail confirmation: no session until the mailed code is verified.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { call, readOutbox, startBackend, uniqueEmail, type Backend } from "./harness.js";

let backend: Backend;

before(async () => {
  backend = await startBackend(["--confirm-signups"]);
});

after(() => backend.stop());

test("a sign-up answers the user without a session, and the mailed code signs in", async () => {
  const email = uniqueEmail("confirm");
  const signup = await call(backend, "POST", "/auth/v1/signup", {
    body: { email, password: "long enough" },
  });
  assert.equal(signup.status, 200);
  assert.equal(signup.body.access_token, undefined);
  assert.equal(signup.body.email, email);
  assert.equal(signup.body.email_confirmed_at, null);

  const early = await call(backend, "POST", "/auth/v1/token?grant_type=password", {
    body: { email, password: "long enough" },
  });
  assert.equal(early.status, 400);
  assert.equal(early.body.error_code, "email_not_confirmed");

  const [mail] = await readOutbox(backend, email);
  assert.equal(mail.kind, "signup");
  const verified = await call(backend, "POST", "/auth/v1/verify", {
    body: { email, token: mail.code, type: "signup" },
  });
  assert.equal(verified.status, 200);
  assert.ok(verified.body.user.email_confirmed_at);

  const later = await call(backend, "POST", "/auth/v1/token?grant_type=password", {
    body: { email, password: "long enough" },
  });
  assert.equal(later.status, 200);
});
