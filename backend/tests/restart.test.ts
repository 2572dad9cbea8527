// The database lives and ends with its backend: a killed backend leaves no PostgreSQL behind, a
// start stops one left behind in its folder or refuses a folder in use, and the health check
// answers only while the database does.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { existsSync } from "node:fs";
import { describe, test } from "node:test";
import { call, signUp, startBackend, type Backend, type Session } from "./harness.js";
import {
  clusterOf,
  clusterProcesses,
  dataFolder,
  postmasterOf,
  processesIn,
  running,
  signalAll,
  waitFor,
} from "./processes.js";

const POSTGRES = "/usr/lib/postgresql/15/bin/postgres";

async function writeRow(backend: Backend, session: Session, id: string) {
  const reply = await call(backend, "POST", "/rest/v1/tasks", {
    token: session.access_token,
    body: { id, user_id: session.user.id, title: id },
  });
  assert.equal(reply.status, 201);
}

async function storedIds(backend: Backend, session: Session): Promise<string[]> {
  const signIn = await call(backend, "POST", "/auth/v1/token?grant_type=password", {
    body: { email: session.user.email, password: "correct horse" },
  });
  assert.equal(signIn.status, 200);
  const reply = await call(backend, "GET", "/rest/v1/tasks?select=id&order=id", {
    token: signIn.body.access_token,
  });
  assert.equal(reply.status, 200);
  return reply.body.map((row: { id: string }) => row.id);
}

const exited = (backend: Backend) => () => backend.child.exitCode !== null;

describe("the database's life", { concurrency: true }, () => {
  test("a SIGKILL of the backend ends its PostgreSQL, and a restart serves the kept data", async () => {
    const data = dataFolder();
    try {
      const first = await startBackend(["--data", data.path]);
      const session = await signUp(first, "killed");
      await writeRow(first, session, "before");
      const postmaster = postmasterOf(clusterOf(data.path));
      first.child.kill("SIGKILL");
      await waitFor("the orphaned PostgreSQL has ended", () => !running(postmaster));

      const second = await startBackend(["--data", data.path]);
      try {
        assert.equal((await call(second, "GET", "/auth/v1/health")).status, 200);
        assert.deepEqual(await storedIds(second, session), ["before"]);
      } finally {
        await second.stop();
      }
    } finally {
      data.remove();
    }
  });

  test("without --data a SIGKILL of the backend leaves neither PostgreSQL nor the folder", async () => {
    const backend = await startBackend();
    assert.ok(processesIn(backend.folder).length > 0);
    backend.child.kill("SIGKILL");
    await waitFor("the folder is removed", () => !existsSync(backend.folder));
    await waitFor("no process runs in the folder", () => processesIn(backend.folder).length === 0);
  });

  test("a start stops a PostgreSQL left running in its folder and serves the kept data", async () => {
    const data = dataFolder();
    let orphan: ReturnType<typeof spawn> | null = null;
    try {
      const first = await startBackend(["--data", data.path]);
      const session = await signUp(first, "orphan");
      await writeRow(first, session, "kept");
      await first.stop();

      // A PostgreSQL of the same folder whose backend has gone.
      const cluster = clusterOf(data.path);
      const asService = process.getuid?.() === 0 ? { uid: 65534, gid: 65534 } : {};
      orphan = spawn(
        POSTGRES,
        ["-D", cluster, "-c", "listen_addresses=", "-c", `unix_socket_directories=${cluster}`],
        { ...asService, stdio: "ignore" },
      );
      const pid = orphan.pid!;
      await waitFor("the left PostgreSQL holds the lock", () => {
        try {
          return postmasterOf(cluster) === pid;
        } catch {
          return false;
        }
      });

      const second = await startBackend(["--data", data.path]);
      try {
        assert.equal(running(pid), false, "the PostgreSQL left behind was stopped");
        assert.notEqual(postmasterOf(cluster), pid);
        assert.deepEqual(await storedIds(second, session), ["kept"]);
      } finally {
        await second.stop();
      }
    } finally {
      orphan?.kill("SIGKILL");
      data.remove();
    }
  });

  test("a second backend on a folder in use is refused, and the first keeps serving", async () => {
    const data = dataFolder();
    try {
      const first = await startBackend(["--data", data.path]);
      try {
        const session = await signUp(first, "in-use");
        await writeRow(first, session, "first");
        const postmaster = postmasterOf(clusterOf(data.path));
        await assert.rejects(startBackend(["--data", data.path]), /exited with 1/);
        assert.equal(postmasterOf(clusterOf(data.path)), postmaster, "the live lock stays");
        assert.equal((await call(first, "GET", "/auth/v1/health")).status, 200);
        await writeRow(first, session, "second");
        assert.deepEqual(await storedIds(first, session), ["first", "second"]);
      } finally {
        await first.stop();
      }
    } finally {
      data.remove();
    }
  });

  test("the backend stops when its PostgreSQL is killed", async () => {
    const backend = await startBackend();
    try {
      signalAll([postmasterOf(`${backend.folder}/postgres`)], "SIGKILL");
      await waitFor("the backend has exited", exited(backend));
      assert.equal(backend.child.exitCode, 1);
    } finally {
      await backend.stop();
    }
  });

  test("the health check answers 503 while the database does not answer", async () => {
    const backend = await startBackend();
    const cluster = clusterProcesses(`${backend.folder}/postgres`);
    try {
      assert.equal((await call(backend, "GET", "/auth/v1/health")).status, 200);
      signalAll(cluster, "SIGSTOP");
      const frozen = await call(backend, "GET", "/auth/v1/health", { token: null });
      assert.equal(frozen.status, 503);
      signalAll(cluster, "SIGCONT");
      assert.equal((await call(backend, "GET", "/auth/v1/health")).status, 200);
    } finally {
      signalAll(cluster, "SIGCONT");
      await backend.stop();
    }
  });
});
