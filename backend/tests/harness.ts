// Starts a backend for a test file on a free port and talks to it over raw HTTP. Tests of other
// folders use it too: `startBackend()` answers the URL and the public key, `readOutbox` the mail.
import { spawn, type ChildProcess } from "node:child_process";
import { existsSync } from "node:fs";
import { createInterface } from "node:readline";
import { createClient, type SupabaseClient } from "@supabase/supabase-js";

// Compiled, this file sits in backend/build/tests/; read as source, in backend/tests/.
const MAIN = [
  new URL("../src/main.js", import.meta.url).pathname,
  new URL("../build/src/main.js", import.meta.url).pathname,
].find((file) => existsSync(file))!;

export interface StartOptions {
  /** More command-line options, such as ["--token-ttl", "5"] or ["--confirm-signups"]. */
  args?: string[];
  /** More environment, such as the VELLACOR_AI_* provider settings. */
  env?: Record<string, string>;
}

export interface Backend {
  url: string;
  anonKey: string;
  folder: string;
  readyMs: number;
  child: ChildProcess;
  stop(signal?: NodeJS.Signals): Promise<number | null>;
}

export async function startBackend(options: StartOptions | string[] = {}): Promise<Backend> {
  const { args = [], env = {} } = Array.isArray(options) ? { args: options } : options;
  const child = spawn(
    process.execPath,
    [MAIN, "--json", "--test-hooks", "--exit-on-stdin-end", ...args],
    {
      stdio: ["pipe", "pipe", "inherit"],
      env: { ...process.env, ...env },
    },
  );
  const exited = new Promise<number | null>((resolve) =>
    child.once("exit", (code) => resolve(code)),
  );
  const line = await new Promise<string>((resolve, reject) => {
    // The first line tells where the backend listens; later ones (printed mail) are read and
    // dropped, so the pipe never fills.
    const lines = createInterface({ input: child.stdout! });
    lines.once("line", resolve);
    lines.on("line", () => undefined);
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

export interface Mail {
  to: string;
  kind: "signup" | "recovery" | "email_change" | "magiclink";
  code: string | null;
  link: string | null;
  sentAt: string;
}

/** The mail sent to `email`, oldest first (development mode's loopback outbox). */
export async function readOutbox(backend: Backend, email: string): Promise<Mail[]> {
  const response = await fetch(`${backend.url}/dev/v1/outbox?email=${encodeURIComponent(email)}`);
  if (!response.ok) throw new Error(`outbox answered ${response.status}`);
  return response.json() as Promise<Mail[]>;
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
  const response = await fetch(backend.url + path, {
    method,
    headers,
    body,
    redirect: "manual",
  }).catch((error) => {
    throw new Error(
      `${method} ${path}: ${error.cause?.code ?? ""} ${error.cause?.message ?? error.message}`,
    );
  });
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
  expires_in: number;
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
