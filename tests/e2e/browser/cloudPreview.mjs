// The browser preview against the local backend: the backend started from its build, and the
// front end built into a temporary folder for that backend and served there.
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { createInterface } from "node:readline";
import { ROOT } from "./preview.mjs";
import { serveFolder } from "./staticServer.mjs";

const MAIN = path.join(ROOT, "backend/build/src/main.js");

/** When a file under the folder last changed, in milliseconds. */
function lastChange(folder) {
  let latest = 0;
  for (const entry of fs.readdirSync(folder, { withFileTypes: true, recursive: true })) {
    if (!entry.isFile()) continue;
    const file = path.join(entry.parentPath ?? entry.path, entry.name);
    latest = Math.max(latest, fs.statSync(file).mtimeMs);
  }
  return latest;
}

/**
 * Compiles the backend and its test helpers into backend/build/, unless the build is newer
 * than its sources. The test files run side by side, and a compile rewrites every output file:
 * one that ran while another file's backend was loading broke that backend's start.
 */
export function compileBackend() {
  const sources = Math.max(
    lastChange(path.join(ROOT, "backend/src")),
    lastChange(path.join(ROOT, "backend/tests")),
    fs.statSync(path.join(ROOT, "backend/tsconfig.json")).mtimeMs,
  );
  if (fs.existsSync(MAIN) && fs.statSync(MAIN).mtimeMs > sources) return;
  execFileSync("npx", ["tsc", "-p", "backend/tsconfig.json"], { cwd: ROOT, stdio: "inherit" });
}

/** Starts the compiled backend with its own options and extra environment: { url, anonKey, stop }. */
export async function startBackend(args = [], env = {}) {
  const child = spawn(process.execPath, [MAIN, "--json", "--exit-on-stdin-end", ...args], {
    stdio: ["pipe", "pipe", "inherit"],
    env: { ...process.env, ...env },
  });
  const lines = createInterface({ input: child.stdout });
  const first = await new Promise((resolve, reject) => {
    lines.once("line", resolve);
    child.once("exit", (code) => reject(new Error(`backend exited with ${code}`)));
  });
  lines.on("line", () => undefined);
  return { ...JSON.parse(first), stop: () => child.stdin.end() };
}

// One build of the project runs at a time: a second one waits for the first to end.
export async function buildInto(dist, env) {
  const args = ["vite", "build", "--outDir", dist, "--emptyOutDir", "--logLevel", "error"];
  for (let attempt = 0; ; attempt += 1) {
    try {
      execFileSync("npx", args, { cwd: ROOT, stdio: ["ignore", "inherit", "pipe"], env });
      return;
    } catch (error) {
      const busy = String(error.stderr ?? "").includes("Found another Vite build process");
      if (!busy || attempt >= 150) {
        process.stderr.write(error.stderr ?? "");
        throw error;
      }
      await new Promise((resolve) => setTimeout(resolve, 2000));
    }
  }
}

/** Builds the front end for the backend and serves it: { url, close }. */
export async function servePreviewFor(backend) {
  const dist = fs.mkdtempSync(path.join(os.tmpdir(), "vellacor-cloud-preview-"));
  await buildInto(dist, {
    ...process.env,
    VITE_VELLACOR_BACKEND_URL: backend.url,
    VITE_VELLACOR_BACKEND_KEY: backend.anonKey,
  });
  const server = await serveFolder(dist);
  return {
    url: server.url,
    async close() {
      await server.close();
      fs.rmSync(dist, { recursive: true, force: true });
    },
  };
}
