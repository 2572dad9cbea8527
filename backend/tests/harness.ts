// Starts a backend for a test file on a free port and talks to it over raw HTTP.
import { spawn, type ChildProcess } from "node:child_process";
import { createInterface } from "node:readline";
import { createClient, type SupabaseClient } from "@supabase/supabase-js";

const MAIN = new URL("../src/main.js", import.meta.url).pathname;

export interface Backend {
  url: string;
  anonKey: string;
  folder: string;
  readyMs: number;
  child: ChildProcess;
  stop(signal?: NodeJS.Signals): Promise<number | null>;
}

export async function startBackend(extra: string[] = []): Promise<Backend> {
  const child = spawn(
    process.execPath,
    [MAIN, "--json", "--test-hooks", "--exit-on-stdin-end", ...extra],
    {
      stdio: ["pipe", "pipe", "inherit"],
    },
  );
  const exited = new Promise<number | null>((resolve) =>
    child.once("exit", (code) => resolve(code)),
  );
  const line = await new Promise<string>((resolve, reject) => {
    const lines = createInterface({ input: child.stdout! });
    lines.once("line", resolve);
    child.once("exit", (code) =>
      reject(new Error(`backend exited with ${code} before it was ready`)),
    );
  });
  const ready = JSON.parse(line);
  return {
    ...ready,
    child,
    async stop(signal: NodeJS.Signals = "SIGTERM") {
      if (child.exitCode === null) child.kill(signal);
      return exited;
    },
  };
}

export interface Reply {
  status: number;
  body: any;
  headers: Headers;
}

export interface CallOptions {
  token?: string | null;
  body?: unknown;
  raw?: Uint8Array;
  headers?: Record<string, string>;
}

/** One request with the public key; `token` is the bearer (the public key when absent, none when null). */
export async function call(
  backend: Backend,
  method: string,
  path: string,
  options: CallOptions = {},
): Promise<Reply> {
  const headers: Record<string, string> = {
    apikey: backend.anonKey,
    "Content-Type": "application/json",
  };
  if (options.token !== null) headers.Authorization = `Bearer ${options.token ?? backend.anonKey}`;
  if (options.token === null) delete headers.apikey;
  Object.assign(headers, options.headers);
  const body =
    options.raw ?? (options.body === undefined ? undefined : JSON.stringify(options.body));
  const response = await fetch(backend.url + path, { method, headers, body, redirect: "manual" });
  const text = await response.text();
  let parsed: unknown = text;
  try {
    parsed = text === "" ? null : JSON.parse(text);
  } catch {
    // not JSON: keep the text
  }
  return { status: response.status, body: parsed, headers: response.headers };
}

export interface Session {
  access_token: string;
  refresh_token: string;
  user: { id: string; email: string };
}

let counter = 0;
export function uniqueEmail(label: string): string {
  counter += 1;
  return `${label}-${process.pid}-${counter}@example.test`;
}

export async function signUp(
  backend: Backend,
  label = "user",
  password = "correct horse",
): Promise<Session> {
  const reply = await call(backend, "POST", "/auth/v1/signup", {
    body: { email: uniqueEmail(label), password },
  });
  if (reply.status !== 200)
    throw new Error(`sign-up failed: ${reply.status} ${JSON.stringify(reply.body)}`);
  return reply.body;
}

export const REPRESENTATION = { Prefer: "return=representation" };

// Realtime is never used here, and Node 20 has no WebSocket of its own for it to find.
class NoWebSocket {
  constructor() {
    throw new Error("realtime is not used by these tests");
  }
}

/** The independent client library, acting as the holder of `token`. */
export function clientFor(backend: Backend, token: string): SupabaseClient {
  return createClient(backend.url, backend.anonKey, {
    auth: { persistSession: false, autoRefreshToken: false },
    global: { headers: { Authorization: `Bearer ${token}` } },
    realtime: { transport: NoWebSocket as never },
  });
}
