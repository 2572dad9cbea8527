// Kept data in a private folder (a home folder is 0700), as root and as a user, and the script
// of `make run-cloud`, which keeps its data there and leaves no temporary file behind.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import {
  existsSync,
  lstatSync,
  mkdirSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { createServer, type AddressInfo } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, test } from "node:test";
import { call, signUp, startBackend } from "./harness.js";
import { clusterOf, processesIn, waitFor } from "./processes.js";

// Compiled, this file sits in backend/build/tests/; read as source, in backend/tests/.
const REPOSITORY = [new URL("../../../", import.meta.url), new URL("../../", import.meta.url)]
  .map((url) => url.pathname)
  .find((folder) => existsSync(join(folder, "scripts/run-cloud.sh")))!;

/** A private home folder (made 0700) with the place of `make run-cloud`'s data in it. */
function privateHome() {
  const path = mkdtempSync(join(tmpdir(), "vellacor-home-"));
  const share = join(path, ".local", "share");
  mkdirSync(share, { recursive: true, mode: 0o700 });
  const kept = join(share, "com.vellacor.desktop-backend");
  return {
    path,
    share,
    kept,
    /** Removes the folder, and the cluster when it is kept elsewhere through a link. */
    remove() {
      if (existsSync(join(kept, "postgres")))
        rmSync(clusterOf(kept), { recursive: true, force: true });
      rmSync(path, { recursive: true, force: true });
    },
  };
}

async function freePort(): Promise<number> {
  const server = createServer();
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address() as AddressInfo;
  await new Promise((resolve) => server.close(resolve));
  return port;
}

interface Run {
  status: number | null;
  stdout: string;
  stderr: string;
}

/** Runs the script of `make run-cloud` with `program` as the desktop program. */
function runCloud(program: string, env: Record<string, string>): Promise<Run> {
  const child = spawn(join(REPOSITORY, "scripts/run-cloud.sh"), [program], {
    cwd: REPOSITORY,
    // A display and a session bus are named, so the program runs as it is.
    env: { ...process.env, DISPLAY: ":0", DBUS_SESSION_BUS_ADDRESS: "unix:path=/none", ...env },
  });
  let stdout = "";
  let stderr = "";
  child.stdout.on("data", (chunk) => (stdout += chunk));
  child.stderr.on("data", (chunk) => (stderr += chunk));
  return new Promise((resolve) =>
    child.once("close", (status) => resolve({ status, stdout, stderr })),
  );
}

describe("kept data", { concurrency: true }, () => {
  test("a data folder inside a private folder keeps its rows across starts", async () => {
    const home = privateHome();
    try {
      const first = await startBackend(["--data", home.kept]);
      const session = await signUp(first, "private");
      const written = await call(first, "POST", "/rest/v1/tasks", {
        token: session.access_token,
        body: { id: "kept", user_id: session.user.id, title: "kept" },
      });
      assert.equal(written.status, 201);
      await first.stop();
      // Under root the cluster was kept elsewhere, behind a link; put it back where an earlier
      // start left it, inside the private folder, which the next start must also handle.
      const link = join(home.kept, "postgres");
      if (lstatSync(link).isSymbolicLink()) {
        const place = clusterOf(home.kept);
        rmSync(link);
        execFileSync("mv", [place, link]); // /tmp may be another file system
      }

      const second = await startBackend(["--data", home.kept]);
      try {
        const read = await call(second, "GET", "/rest/v1/tasks?select=id", {
          token: session.access_token,
        });
        assert.equal(read.status, 200);
        assert.deepEqual(read.body, [{ id: "kept" }]);
      } finally {
        await second.stop();
      }
    } finally {
      home.remove();
    }
  });

  test("make run-cloud's script hands the program its backend and keeps the data in the home folder", async () => {
    const home = privateHome();
    const temporary = mkdtempSync(join(tmpdir(), "vellacor-run-cloud-"));
    try {
      const seen = join(home.path, "seen");
      const program = join(home.path, "program.mjs");
      // The program checks the backend it is handed, as the desktop program would at start.
      const source = `#!/usr/bin/env node
const reply = await fetch(process.env.VELLACOR_BACKEND_URL + "/auth/v1/health", {
  headers: { apikey: process.env.VELLACOR_BACKEND_ANON_KEY },
});
(await import("node:fs")).writeFileSync(${JSON.stringify(seen)}, String(reply.status));
`;
      writeFileSync(program, source, { mode: 0o755 });
      const env = {
        XDG_DATA_HOME: home.share,
        TMPDIR: temporary,
        BACKEND_PORT: String(await freePort()),
      };
      for (let round = 0; round < 2; round++) {
        const run = await runCloud(program, env);
        assert.equal(run.status, 0, run.stderr);
        assert.equal(readFileSync(seen, "utf8"), "200");
        assert.ok(existsSync(join(clusterOf(home.kept), "PG_VERSION")));
        await waitFor("the backend and the log's reader have ended", () => {
          return processesIn(home.kept).length === 0 && processesIn(temporary).length === 0;
        });
        assert.deepEqual(readdirSync(temporary), [], "no temporary file is left");
      }
    } finally {
      rmSync(temporary, { recursive: true, force: true });
      home.remove();
    }
  });

  test("make run-cloud's script reports a failed start and leaves no temporary file", async () => {
    const home = privateHome();
    const temporary = mkdtempSync(join(tmpdir(), "vellacor-run-cloud-"));
    const taken = createServer();
    await new Promise<void>((resolve) => taken.listen(0, "127.0.0.1", resolve));
    try {
      const run = await runCloud("/bin/true", {
        XDG_DATA_HOME: home.share,
        TMPDIR: temporary,
        BACKEND_PORT: String((taken.address() as AddressInfo).port),
      });
      assert.notEqual(run.status, 0);
      assert.match(run.stderr, /EADDRINUSE/);
      assert.deepEqual(readdirSync(temporary), [], "no temporary file is left");
    } finally {
      taken.close();
      rmSync(temporary, { recursive: true, force: true });
      home.remove();
    }
  });
});
