// The local stand-in backend for tests under web/: started on a free port with a throwaway
// database, its mail read from the development outbox, and a cloud client signed in to a
// fresh account. Needs PostgreSQL 15 (scripts/deps.sh installs it).
import { spawn } from "node:child_process";
import path from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";
import {
  startScriptedProvider,
  type ScriptedProvider,
} from "../../../backend/tests/scriptedProvider";
import { createWorkspaceStore, type WorkspaceStore } from "../../tasks/store/workspaceStore";
import { createWorkspace } from "../../tasks/workspace";
import type { Workspace } from "../../tasks/workspaceTypes";
import type { BackendConfig } from "../backendConfig";
import type { CloudPlatform } from "../cloudPlatform";
import { DesktopCloud, type DesktopCloudOptions } from "../desktopCloud";

// From the path text, not a URL object: page suites replace URL with the DOM's own.
const ROOT = `${path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../..")}/`;
const MAIN = `${ROOT}backend/build/src/main.js`;

// The backend runs from its build, which reads its SQL beside it; the backend suites' global
// set-up (buildBackend.ts) builds it once before any of them starts.

export interface LocalBackend {
  config: BackendConfig;
  /** The newest code mailed to the address for a purpose ("signup", "recovery", ...). */
  mailedCode(email: string, kind: string): Promise<string>;
  stop(): Promise<void>;
}

/**
 * Starts the stand-in; `args` are its own options (for example --token-ttl 2), `env` adds to
 * its environment (for example the AI provider it forwards to).
 */
export async function startLocalBackend(
  args: string[] = [],
  env: Record<string, string> = {},
): Promise<LocalBackend> {
  const child = spawn(process.execPath, [MAIN, "--json", "--exit-on-stdin-end", ...args], {
    stdio: ["pipe", "pipe", "inherit"],
    env: { ...process.env, ...env },
  });
  const exited = new Promise<void>((resolve) => child.once("exit", () => resolve()));
  const line = await new Promise<string>((resolve, reject) => {
    // The first line tells where the backend listens; the mail it prints later is dropped.
    const lines = createInterface({ input: child.stdout! });
    lines.once("line", resolve);
    lines.on("line", () => undefined);
    child.once("exit", (code) => reject(new Error(`the backend exited with ${code}`)));
  });
  const ready = JSON.parse(line) as { url: string; anonKey: string };
  const config = { url: ready.url, anonKey: ready.anonKey, chinaUrl: "" };

  // The development outbox: every mail to an address, oldest first.
  async function outbox(email: string): Promise<{ kind: string; code: string | null }[]> {
    const reply = await fetch(`${config.url}/dev/v1/outbox?email=${encodeURIComponent(email)}`);
    if (!reply.ok) throw new Error(`the outbox answered ${reply.status}`);
    return reply.json();
  }

  return {
    config,
    async mailedCode(email, kind) {
      const mail = (await outbox(email)).filter((message) => message.kind === kind).at(-1);
      if (!mail?.code) throw new Error(`no ${kind} mail to ${email}`);
      return mail.code;
    },
    async stop() {
      child.stdin!.end();
      await exited;
    },
  };
}

/** A scripted AI provider and the stand-in forwarding its AI calls to it with a 5 s limit. */
export async function startBackendWithProvider(): Promise<{
  provider: ScriptedProvider;
  backend: LocalBackend;
}> {
  const provider = await startScriptedProvider();
  const backend = await startLocalBackend(["--ai-timeout-ms", "5000"], {
    VELLACOR_AI_BASE_URL: provider.baseUrl,
    VELLACOR_AI_API_KEY: "sk-operator",
    VELLACOR_AI_MODEL: "test-model",
  });
  return { provider, backend };
}

/** The keyring stand-in: the stored session text and every write it received. */
export interface MemoryVault {
  text: string | null;
  writes: (string | null)[];
}

/** The browser-preview side of the shell: no listener, no keyring, no attachment files. */
export const previewPlatform: CloudPlatform = {
  isDesktop: false,
  startOAuthLoopback: () =>
    Promise.reject("Browser login requires the installed desktop application."),
  cancelOAuthLoopback: async () => {},
  onOAuthCallback: async () => () => {},
  onOAuthTimeout: async () => () => {},
  openExternal: async () => {},
  reauthorizeApple: () => Promise.reject("unavailable"),
  purgeLocalAttachmentOwner: async () => {},
};

export interface TestClient {
  cloud: DesktopCloud;
  store: WorkspaceStore;
  vault: MemoryVault;
}

/** A client of the backend over a store and vault in memory, started as the page starts it. */
export async function startClient(
  backend: LocalBackend,
  state: { workspace?: Workspace; vault?: MemoryVault } = {},
  options: DesktopCloudOptions = {},
): Promise<TestClient> {
  const vault = state.vault ?? { text: null, writes: [] };
  const store = createWorkspaceStore(state.workspace ?? createWorkspace("en"), async () => {});
  const cloud = new DesktopCloud(store, {
    config: backend.config,
    readSession: async () => vault.text,
    writeSession: async (text) => {
      vault.writes.push(text);
      vault.text = text;
    },
    platform: previewPlatform,
    ...options,
  });
  await cloud.initialize();
  return { cloud, store, vault };
}

let accounts = 0;

/** A client signed in to a fresh account (a backend started without --confirm-signups). */
export async function signedInClient(
  backend: LocalBackend,
  options: DesktopCloudOptions = {},
): Promise<TestClient & { email: string; password: string }> {
  accounts += 1;
  const email = `user-${process.pid}-${accounts}@example.test`;
  const password = "correct horse battery";
  const client = await startClient(backend, {}, options);
  if (!(await client.cloud.signup(email, password, `User ${accounts}`))) {
    throw new Error("the backend asks for a confirmation; start it without --confirm-signups");
  }
  return { ...client, email, password };
}
