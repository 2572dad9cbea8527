// Starting and stopping leaves nothing behind: no PostgreSQL process, no temporary folder.
import assert from "node:assert/strict";
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { describe, test } from "node:test";
import { call, startBackend } from "./harness.js";

/** Processes whose command line names the folder (the cluster's postgres runs inside it). */
function processesIn(folder: string): number[] {
  const found: number[] = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (readFileSync(`/proc/${entry}/cmdline`, "utf8").includes(folder))
        found.push(Number(entry));
    } catch {
      // the process ended meanwhile
    }
  }
  return found;
}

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
