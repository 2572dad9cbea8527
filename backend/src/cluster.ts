// A private PostgreSQL 15 cluster: copied from a prepared template folder and reached only
// through a Unix socket inside its own folder. It lives no longer than the backend that started
// it: PostgreSQL gets the fast-shutdown signal when that process ends, however it ends.
import { spawn, spawnSync, type ChildProcess } from "node:child_process";
import { createHash } from "node:crypto";
import {
  existsSync,
  mkdirSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  renameSync,
  rmSync,
  statSync,
  utimesSync,
} from "node:fs";
import { userInfo } from "node:os";
import { join } from "node:path";
import pg from "pg";
import { clearLock, STARTED_BY } from "./clusterLock.js";
import {
  asRoot,
  clusterFolder,
  handOver,
  ownerIds,
  runAsOwner,
  templateRoot,
} from "./clusterOwner.js";

const PG_BIN = "/usr/lib/postgresql/15/bin";
const SQL_DIR = new URL("../../sql/", import.meta.url).pathname;
const SQL_FILES = ["schema.sql", "procedures.sql", "spaces.sql", "parcels.sql", "lockdown.sql"];
// Small WAL segments keep the template (and every copy of it) small.
const INITDB_OPTIONS = [
  "--auth=trust",
  "-E",
  "UTF8",
  "--locale=C.UTF-8",
  "--no-sync",
  "--wal-segsize=1",
];

const TEMPLATE_KEEP_MS = 7 * 24 * 3600 * 1000;

// A cluster that keeps data waits for the disk before it acknowledges a commit, and survives a
// crash of the computer; a throw-away one need not.
const DURABLE = { fsync: "on", synchronous_commit: "on", full_page_writes: "on" };
const THROWAWAY = { fsync: "off", synchronous_commit: "off", full_page_writes: "off" };

export interface Cluster {
  socketDir: string;
  database: string;
  user: string;
  /** Settles when PostgreSQL has exited, stopped or not. */
  exited: Promise<void>;
  stop(): Promise<void>;
}

function schemaHash(): string {
  const hash = createHash("sha256").update(INITDB_OPTIONS.join(" "));
  for (const file of SQL_FILES) hash.update(readFileSync(join(SQL_DIR, file)));
  return hash.digest("hex").slice(0, 16);
}

function startPostgres(dataDir: string, durable: boolean): ChildProcess {
  const options = Object.entries({
    listen_addresses: "",
    unix_socket_directories: dataDir,
    unix_socket_permissions: "0700",
    ...(durable ? DURABLE : THROWAWAY),
    shared_buffers: "16MB",
    max_connections: "40",
    log_min_messages: "fatal",
    timezone: "UTC",
    [STARTED_BY]: String(process.pid),
  }).flatMap(([name, value]) => ["-c", `${name}=${value}`]);
  const postgres = [join(PG_BIN, "postgres"), "-D", dataDir, ...options];
  return spawn("setpriv", ["--pdeathsig", "INT", "--", ...postgres], {
    ...ownerIds(),
    stdio: ["ignore", "ignore", "pipe"],
  });
}

async function waitReady(child: ChildProcess, socketDir: string, user: string): Promise<void> {
  let stderr = "";
  child.stderr?.on("data", (chunk) => (stderr += chunk));
  for (let attempt = 0; attempt < 500; attempt++) {
    if (child.exitCode !== null) throw new Error(`postgres exited: ${stderr.trim()}`);
    const client = new pg.Client({ host: socketDir, user, database: "postgres" });
    try {
      await client.connect();
      await client.end();
      return;
    } catch {
      await new Promise((resolve) => setTimeout(resolve, 10));
    }
  }
  throw new Error(`postgres did not become ready: ${stderr.trim()}`);
}

async function stopPostgres(child: ChildProcess): Promise<void> {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise((resolve) => child.once("exit", resolve));
  child.kill("SIGINT"); // fast shutdown
  const timer = setTimeout(() => child.kill("SIGKILL"), 5000);
  await exited;
  clearTimeout(timer);
}

// The template: an initialised cluster with the schema applied, keyed by the schema's hash so a
// changed schema builds a new one. Built in a side folder and renamed into place, so concurrent
// starts never see half a template.
async function ensureTemplate(user: string): Promise<string> {
  const root = templateRoot();
  const template = join(root, `template-${schemaHash()}`);
  if (existsSync(join(template, "PG_VERSION"))) {
    const now = new Date();
    utimesSync(template, now, now);
    return template;
  }
  mkdirSync(root, { recursive: true });
  const building = mkdtempSync(join(root, "building-"));
  try {
    handOver(building);
    runAsOwner(join(PG_BIN, "initdb"), ["-D", building, "-U", user, ...INITDB_OPTIONS]);
    const child = startPostgres(building, false);
    try {
      await waitReady(child, building, user);
      const client = new pg.Client({ host: building, user, database: "postgres" });
      await client.connect();
      try {
        for (const file of SQL_FILES) await client.query(readFileSync(join(SQL_DIR, file), "utf8"));
      } finally {
        await client.end();
      }
    } finally {
      await stopPostgres(child);
    }
    rmSync(join(building, "postmaster.pid"), { force: true });
    try {
      renameSync(building, template);
    } catch {
      // Another start finished the same template first.
    }
    // Templates of other schemas may still serve another checkout: only those unused for a
    // week go (every start marks its template as used).
    for (const entry of readdirSync(root)) {
      const other = join(root, entry);
      if (!entry.startsWith("template-") || other === template) continue;
      const used = statSync(other, { throwIfNoEntry: false })?.mtimeMs ?? Date.now();
      if (Date.now() - used > TEMPLATE_KEEP_MS) rmSync(other, { recursive: true, force: true });
    }
  } finally {
    rmSync(building, { recursive: true, force: true });
  }
  return template;
}

function copyTemplate(template: string, target: string) {
  const result = spawnSync("cp", ["-a", `${template}/.`, target]);
  if (result.status !== 0) throw new Error(`copying the template failed: ${result.stderr}`);
  handOver(target);
}

/**
 * Starts the cluster kept in `folder`, first copying the template there when it holds none. A
 * durable cluster's copy is written to the disk before it starts.
 */
export async function startCluster(folder: string, durable: boolean): Promise<Cluster> {
  const user = asRoot() ? "postgres" : userInfo().username;
  const template = await ensureTemplate(user);
  const dataDir = clusterFolder(folder);
  if (!existsSync(join(dataDir, "PG_VERSION"))) {
    mkdirSync(dataDir, { recursive: true, mode: 0o700 });
    copyTemplate(template, dataDir);
    if (durable) runAsOwner(join(PG_BIN, "initdb"), ["--sync-only", "-D", dataDir]);
  }
  await clearLock(dataDir);
  const child = startPostgres(dataDir, durable);
  const exited = new Promise<void>((resolve) => child.once("exit", () => resolve()));
  const stop = () => stopPostgres(child);
  try {
    await waitReady(child, dataDir, user);
  } catch (error) {
    await stop();
    throw error;
  }
  return { socketDir: dataDir, database: "postgres", user, exited, stop };
}
