// Starting and stopping leaves nothing behind: no PostgreSQL process, no temporary folder.
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { describe, test } from "node:test";
import { call, signUp, startBackend } from "./harness.js";
import { processesIn } from "./processes.js";

describe("start and stop", { concurrency: true }, () => {
  for (const signal of ["SIGTERM", "SIGINT"] as const) {
    test(`two starts and stops by ${signal} leave no process and no folder`, async () => {
      for (let round = 0; round < 2; round++) {
        const backend = await startBackend();
        assert.ok(existsSync(backend.folder));
        assert.ok(processesIn(backend.folder).length > 0, "the cluster runs in its folder");
        assert.equal((await call(backend, "GET", "/auth/v1/health")).status, 200);
        assert.equal(await backend.stop(signal), 0);
        assert.deepEqual(processesIn(backend.folder), []);
        assert.equal(existsSync(backend.folder), false);
      }
    });
  }
});

test("closing the harness's pipe stops the backend as well", async () => {
  const backend = await startBackend();
  const exited = new Promise((resolve) => backend.child.once("exit", resolve));
  backend.child.stdin!.end();
  await exited;
  assert.deepEqual(processesIn(backend.folder), []);
  assert.equal(existsSync(backend.folder), false);
});

test("with a short token lifetime an access token expires and the refresh token renews it", async () => {
  const backend = await startBackend(["--token-ttl", "1"]);
  try {
    const session = await signUp(backend, "ttl");
    assert.equal(session.expires_in, 1);
    await new Promise((resolve) => setTimeout(resolve, 2100));
    const late = await call(backend, "GET", "/rest/v1/tasks?select=id", {
      token: session.access_token,
    });
    assert.equal(late.status, 401);
    assert.equal(late.body.code, "jwt_expired");
    const renewed = await call(backend, "POST", "/auth/v1/token?grant_type=refresh_token", {
      body: { refresh_token: session.refresh_token },
    });
    assert.equal(renewed.status, 200);
    const fresh = await call(backend, "GET", "/rest/v1/tasks?select=id", {
      token: renewed.body.access_token,
    });
    assert.equal(fresh.status, 200);
  } finally {
    await backend.stop();
  }
});
