// Starts the built backend stand-in for a page-side test and signs users up on it.
import { spawn, type ChildProcess } from "node:child_process";
import { existsSync } from "node:fs";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";

const MAIN = fileURLToPath(new URL("../../backend/build/src/main.js", import.meta.url));

export interface RunningBackend {
  url: string;
  anonKey: string;
  child: ChildProcess;
  stop(): Promise<void>;
}

export async function startBuiltBackend(): Promise<RunningBackend> {
  if (!existsSync(MAIN))
    throw new Error("build the backend first: npx tsc -p backend/tsconfig.json");
  const child = spawn(process.execPath, [MAIN, "--json", "--test-hooks", "--exit-on-stdin-end"], {
    stdio: ["pipe", "pipe", "inherit"],
  });
  const exited = new Promise<void>((resolve) => child.once("exit", () => resolve()));
  const line = await new Promise<string>((resolve, reject) => {
    createInterface({ input: child.stdout! }).once("line", resolve);
    child.once("exit", (code) => reject(new Error(`backend exited with ${code}`)));
  });
  const ready = JSON.parse(line) as { url: string; anonKey: string };
  return {
    ...ready,
    child,
    async stop() {
      if (child.exitCode === null) child.kill("SIGTERM");
      await exited;
    },
  };
}

let counter = 0;

/** A new account on the backend; answers its address, password and user id. */
export async function signUpUser(
  backend: RunningBackend,
): Promise<{ email: string; password: string; id: string; token: string }> {
  counter += 1;
  const email = `sync-${process.pid}-${counter}@example.test`;
  const password = "correct horse battery";
  const reply = await fetch(`${backend.url}/auth/v1/signup`, {
    method: "POST",
    headers: { apikey: backend.anonKey, "Content-Type": "application/json" },
    body: JSON.stringify({ email, password }),
  });
  const body = await reply.json();
  if (reply.status !== 200) throw new Error(`sign-up failed: ${JSON.stringify(body)}`);
  return { email, password, id: body.user.id, token: body.access_token };
}

/** One REST call as a user (the token) with the public key. */
export async function rest(
  backend: RunningBackend,
  token: string,
  method: string,
  path: string,
  body?: unknown,
  prefer?: string,
): Promise<any> {
  const reply = await fetch(backend.url + path, {
    method,
    headers: {
      apikey: backend.anonKey,
      Authorization: `Bearer ${token}`,
      "Content-Type": "application/json",
      ...(prefer && { Prefer: prefer }),
    },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await reply.text();
  if (!reply.ok) throw new Error(`${method} ${path}: ${reply.status} ${text}`);
  return text === "" ? null : JSON.parse(text);
}
