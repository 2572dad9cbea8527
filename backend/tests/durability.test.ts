// Kept data survives a crash: every write the backend acknowledged is there after server and
// database were killed with SIGKILL and started again on the same folder.
import assert from "node:assert/strict";
import { userInfo } from "node:os";
import { test } from "node:test";
import pg from "pg";
import { call, signUp, startBackend } from "./harness.js";
import { clusterOf, clusterProcesses, dataFolder, signalAll } from "./processes.js";

const ACKNOWLEDGED = 300;
const WRITERS = 8;

test("every write acknowledged before a SIGKILL of server and database is there after a restart", async () => {
  const data = dataFolder();
  try {
    const first = await startBackend(["--data", data.path]);
    const session = await signUp(first, "crash");
    const acknowledged: string[] = [];
    let next = 0;
    let killed = false;
    // Writers keep writing until enough rows are acknowledged; the database is killed at that
    // moment, with writes in flight, so the last acknowledgements are at most a moment old.
    const writer = async () => {
      while (!killed) {
        const id = `row-${next++}`;
        const reply = await call(first, "POST", "/rest/v1/tasks", {
          token: session.access_token,
          body: { id, user_id: session.user.id, title: id },
        }).catch(() => null);
        if (reply?.status === 201 && !killed) acknowledged.push(id);
        if (acknowledged.length >= ACKNOWLEDGED && !killed) {
          killed = true;
          signalAll(clusterProcesses(clusterOf(data.path)), "SIGKILL");
          first.child.kill("SIGKILL");
        }
      }
    };
    await Promise.all(Array.from({ length: WRITERS }, writer));
    await first.stop();

    const second = await startBackend(["--data", data.path]);
    try {
      const signIn = await call(second, "POST", "/auth/v1/token?grant_type=password", {
        body: { email: session.user.email, password: "correct horse" },
      });
      assert.equal(signIn.status, 200);
      const stored = await call(second, "GET", "/rest/v1/tasks?select=id&limit=100000", {
        token: signIn.body.access_token,
      });
      assert.equal(stored.status, 200);
      const ids = new Set(stored.body.map((row: { id: string }) => row.id));
      const lost = acknowledged.filter((id) => !ids.has(id));
      assert.deepEqual(lost, [], `${lost.length} of ${acknowledged.length} acknowledged rows lost`);

      const client = new pg.Client({
        host: clusterOf(data.path),
        user: process.getuid?.() === 0 ? "postgres" : userInfo().username,
        database: "postgres",
      });
      await client.connect();
      try {
        const settings = await client.query(
          "select name, setting from pg_settings where name in ('fsync', 'synchronous_commit', 'full_page_writes') order by name",
        );
        assert.deepEqual(settings.rows, [
          { name: "fsync", setting: "on" },
          { name: "full_page_writes", setting: "on" },
          { name: "synchronous_commit", setting: "on" },
        ]);
      } finally {
        await client.end();
      }
    } finally {
      await second.stop();
    }
  } finally {
    data.remove();
  }
});
