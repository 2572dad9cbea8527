// Starts the local backend: the PostgreSQL cluster, then the HTTP server on 127.0.0.1.
//
//   node backend/build/src/main.js [--port N] [--data DIR] [--json] [--test-hooks]
//     [--confirm-signups] [--token-ttl SECONDS] [--ai-timeout-ms N] [--production]
//     [--exit-on-stdin-end]
//
// Without --data everything lives in a temporary folder that is removed on exit, also when this
// process is killed. With --data the cluster, the stored objects and the signing secret are kept
// in DIR between starts, and every acknowledged write survives a crash.
// Development mode (the default; off with --production) prints every mail on the console and
// serves the outbox at GET /dev/v1/outbox?email=… to callers on this computer.
// The AI functions forward to the OpenAI-compatible provider named by VELLACOR_AI_BASE_URL,
// VELLACOR_AI_API_KEY and VELLACOR_AI_MODEL; without one they answer 503. The transcription
// forwards to the OpenAI-compatible speech provider named by VELLACOR_ASR_BASE_URL,
// VELLACOR_ASR_API_KEY and VELLACOR_ASR_MODEL; without one it recognizes English on this
// computer. Both providers get --ai-timeout-ms to answer.
import {
  chmodSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { spawn } from "node:child_process";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { parseArgs } from "node:util";
import pg from "pg";
import { startCluster } from "./cluster.js";
import { createBackend } from "./server.js";
import { randomToken, Tokens } from "./tokens.js";

const started = performance.now();
const { values: args } = parseArgs({
  options: {
    port: { type: "string", default: "0" },
    data: { type: "string" },
    json: { type: "boolean", default: false },
    "test-hooks": { type: "boolean", default: false },
    "confirm-signups": { type: "boolean", default: false },
    "token-ttl": { type: "string", default: "3600" },
    "ai-timeout-ms": { type: "string", default: "60000" },
    production: { type: "boolean", default: false },
    "exit-on-stdin-end": { type: "boolean", default: false },
  },
});

const throwaway = !args.data;
const base = args.data ? resolve(args.data) : mkdtempSync(join(tmpdir(), "vellacor-backend-"));
mkdirSync(base, { recursive: true, mode: 0o700 });
// The cluster may run as another user (under root), who must be able to pass through.
chmodSync(base, 0o711);

/**
 * Removes the throw-away folder should this process end without its own clean-up (killed by
 * SIGKILL): a detached shell waits for the end of this process (its standard input closes) and,
 * unless told that the clean-up is done, for the end of the cluster's PostgreSQL (its lock file
 * goes, or its process), then removes the folder. Answers the function that tells it.
 */
function sweepAfterKill(folder: string): () => void {
  const script = `read -r word
[ "$word" = done ] && exit 0
lock="$FOLDER/postgres/postmaster.pid"
while [ -e "$lock" ] && kill -0 "$(head -n 1 "$lock")" 2>/dev/null; do sleep 0.1; done
rm -rf -- "$FOLDER"`;
  const sweeper = spawn("sh", ["-c", script], {
    detached: true,
    stdio: ["pipe", "ignore", "ignore"],
    env: { PATH: process.env.PATH, FOLDER: folder },
  });
  sweeper.unref();
  return () => sweeper.stdin!.end("done\n");
}
const cleanedUp = throwaway ? sweepAfterKill(base) : null;

/** The signing secret: kept in a persistent data folder so the keys stay valid across starts. */
function signingSecret(): string {
  if (throwaway) return randomToken(48);
  const file = join(base, "jwt-secret");
  if (!existsSync(file)) writeFileSync(file, randomToken(48), { mode: 0o600 });
  return readFileSync(file, "utf8").trim();
}

let stopCluster: (() => Promise<void>) | null = null;
const pools: pg.Pool[] = [];
let stopping: Promise<void> | null = null;

function shutdown(code: number): Promise<void> {
  stopping ??= (async () => {
    try {
      await Promise.all(pools.map((pool) => pool.end().catch(() => undefined)));
      await stopCluster?.();
    } finally {
      if (throwaway) rmSync(base, { recursive: true, force: true });
      cleanedUp?.();
      process.exit(code);
    }
  })();
  return stopping;
}

for (const signal of ["SIGINT", "SIGTERM", "SIGHUP"] as const)
  process.on(signal, () => void shutdown(0));
process.on("uncaughtException", (error) => {
  console.error(error);
  void shutdown(1);
});

try {
  const cluster = await startCluster(join(base, "postgres"), !throwaway);
  stopCluster = cluster.stop;
  void cluster.exited.then(() => {
    if (stopping) return;
    console.error("PostgreSQL stopped unexpectedly; the backend stops too.");
    void shutdown(1);
  });
  const connect = (max: number) => {
    const pool = new pg.Pool({
      host: cluster.socketDir,
      user: cluster.user,
      database: cluster.database,
      max,
    });
    pool.on("error", () => undefined); // an idle connection dropped while stopping
    pools.push(pool);
    return pool;
  };
  const pool = connect(6);
  const callers = connect(12);
  const ttl = Number(args["token-ttl"]);
  if (!Number.isInteger(ttl) || ttl < 1)
    throw new Error("--token-ttl takes a whole number of seconds");
  const tokens = new Tokens(signingSecret(), ttl);
  const development = !args.production;
  const storageRoot = join(base, "storage");
  mkdirSync(storageRoot, { recursive: true, mode: 0o700 });
  const { server, setPublicUrl } = await createBackend({
    pool,
    callers,
    tokens,
    storageRoot,
    ai: {
      baseUrl: process.env.VELLACOR_AI_BASE_URL ?? "",
      apiKey: process.env.VELLACOR_AI_API_KEY ?? "",
      model: process.env.VELLACOR_AI_MODEL ?? "",
      timeoutMs: Number(args["ai-timeout-ms"]),
    },
    speech: {
      baseUrl: process.env.VELLACOR_ASR_BASE_URL ?? "",
      apiKey: process.env.VELLACOR_ASR_API_KEY ?? "",
      model: process.env.VELLACOR_ASR_MODEL ?? "",
      timeoutMs: Number(args["ai-timeout-ms"]),
    },
    confirmSignups: args["confirm-signups"]!,
    development,
    testHooks: args["test-hooks"]!,
  });
  await new Promise<void>((ready, fail) => {
    server.once("error", fail);
    server.listen(Number(args.port), "127.0.0.1", ready);
  });
  const address = server.address();
  const port = typeof address === "object" && address ? address.port : Number(args.port);
  const url = `http://127.0.0.1:${port}`;
  setPublicUrl(url);
  const anonKey = await tokens.anonKey();
  const readyMs = Math.round(performance.now() - started);
  if (args.json) {
    console.log(JSON.stringify({ url, anonKey, readyMs, folder: base }));
  } else {
    console.log(`Local backend ready in ${readyMs} ms`);
    console.log(`  URL         ${url}`);
    console.log(`  public key  ${anonKey}`);
    console.log(`  data folder ${base}`);
    if (development)
      console.log("Mail is printed here (development mode): mail to <address>: code <code>");
    console.log("Point the program at it with:");
    console.log(`  VITE_VELLACOR_BACKEND_URL=${url} VITE_VELLACOR_BACKEND_KEY=${anonKey}`);
    console.log("Stop with Ctrl+C.");
  }
  if (args["exit-on-stdin-end"]) {
    process.stdin.on("end", () => void shutdown(0));
    process.stdin.resume();
  }
} catch (error) {
  console.error(error instanceof Error ? error.message : error);
  await shutdown(1);
}
