// Figures of the local backend: start-up time, and the latency of a GET of 50 rows, a
// conditional PATCH and an upsert, each over a few hundred sequential requests. The timed
// requests go through one kept-alive connection of node:http, so the figures are the backend's
// and not a client library's.
import { Agent, request as httpRequest } from "node:http";
import { call, signUp, startBackend, type Backend } from "../tests/harness.js";

const ROUNDS = 300;
const agent = new Agent({ keepAlive: true, maxSockets: 1 });

function send(
  backend: Backend,
  method: string,
  path: string,
  token: string,
  body?: unknown,
  prefer?: string,
) {
  const url = new URL(path, backend.url);
  const text = body === undefined ? undefined : JSON.stringify(body);
  const headers: Record<string, string> = {
    apikey: backend.anonKey,
    Authorization: `Bearer ${token}`,
    "Content-Type": "application/json",
  };
  if (prefer) headers.Prefer = prefer;
  return new Promise<{ status: number; body: any }>((resolve, reject) => {
    const request = httpRequest(
      {
        agent,
        method,
        hostname: url.hostname,
        port: url.port,
        path: url.pathname + url.search,
        headers,
      },
      (response) => {
        const chunks: Buffer[] = [];
        response.on("data", (chunk) => chunks.push(chunk));
        response.on("end", () => {
          const reply = Buffer.concat(chunks).toString();
          resolve({ status: response.statusCode ?? 0, body: reply ? JSON.parse(reply) : null });
        });
      },
    );
    request.on("error", reject);
    request.end(text);
  });
}

function percentile(samples: number[], fraction: number): number {
  const sorted = [...samples].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(fraction * sorted.length))];
}

async function timed(
  label: string,
  aim: string,
  request: (round: number) => Promise<{ status: number }>,
) {
  const samples: number[] = [];
  for (let round = 0; round < ROUNDS + 20; round++) {
    const start = performance.now();
    const reply = await request(round);
    const elapsed = performance.now() - start;
    if (reply.status >= 300) throw new Error(`${label}: status ${reply.status}`);
    if (round >= 20) samples.push(elapsed); // the first rounds warm up the connections
  }
  console.log(
    `backend ${label}: p50 ${percentile(samples, 0.5).toFixed(2)} ms, p95 ${percentile(samples, 0.95).toFixed(2)} ms (aim: p50 <= ${aim})`,
  );
}

const starts: number[] = [];
let backend: Backend | null = null;
for (let i = 0; i < 3; i++) {
  backend?.stop();
  backend = await startBackend();
  starts.push(backend.readyMs);
}
console.log(
  `backend start-up to ready: median ${percentile(starts, 0.5)} ms of ${starts.join(", ")} (aim <= 2000 ms)`,
);

const server = backend!;
try {
  const me = await signUp(server, "bench");
  const token = me.access_token;
  const rows = Array.from({ length: 50 }, (_, index) => ({
    id: `task-${String(index).padStart(2, "0")}`,
    user_id: me.user.id,
    title: `Task ${index}`,
    completed_dates: ["2026-01-01"],
    structure: { steps: [index] },
    updated_at: "2026-01-01T00:00:00Z",
  }));
  await call(server, "POST", "/rest/v1/tasks", { token, body: rows });

  const list = `/rest/v1/tasks?select=*&user_id=eq.${me.user.id}&order=id.asc&limit=500`;
  await timed("GET of 50 rows", "3 ms", () => send(server, "GET", list, token));

  const first = await call(server, "GET", "/rest/v1/tasks?select=updated_at&id=eq.task-00", {
    token,
  });
  let version = first.body[0].updated_at as string;
  await timed("conditional PATCH", "3 ms", async (round) => {
    const path = `/rest/v1/tasks?id=eq.task-00&user_id=eq.${me.user.id}&updated_at=eq.${encodeURIComponent(version)}`;
    const body = {
      title: `round ${round}`,
      updated_at: new Date(Date.UTC(2026, 1, 1, 0, 0, round)).toISOString(),
    };
    const reply = await send(server, "PATCH", path, token, body, "return=representation");
    if (reply.body.length !== 1) throw new Error("the conditional PATCH matched no row");
    version = reply.body[0].updated_at;
    return reply;
  });

  // A sync-sized page: 500 task rows of a second user, read in one request.
  const syncer = await signUp(server, "bench-sync");
  const page = Array.from({ length: 500 }, (_, index) => ({
    id: `sync-${String(index).padStart(3, "0")}`,
    user_id: syncer.user.id,
    title: `Task ${index}`,
    note: "A note of ordinary length for a task row.",
    completed_dates: ["2026-01-01", "2026-01-02"],
    structure: { steps: [index, index + 1] },
    updated_at: "2026-01-01T00:00:00Z",
  }));
  await call(server, "POST", "/rest/v1/tasks", { token: syncer.access_token, body: page });
  const syncPage = `/rest/v1/tasks?select=*&user_id=eq.${syncer.user.id}&order=id.asc&limit=500`;
  await timed("GET of 500 task rows (sync page)", "15 ms", async () => {
    const reply = await send(server, "GET", syncPage, syncer.access_token);
    if (reply.body.length !== 500) throw new Error("the sync page is not 500 rows");
    return reply;
  });

  const mood = (round: number) => ({
    user_id: me.user.id,
    day: "2026-02-01",
    mood: `mood ${round}`,
    updated_at: new Date().toISOString(),
    deleted_at: null,
  });
  const upsert = "/rest/v1/mood_entries?on_conflict=user_id,day";
  const prefer = "resolution=merge-duplicates,return=representation";
  await timed("upsert", "3 ms", (round) =>
    send(server, "POST", upsert, token, mood(round), prefer),
  );
} finally {
  agent.destroy();
  await server.stop();
}
