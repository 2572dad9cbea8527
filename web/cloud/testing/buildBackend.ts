// Global set-up of the suites against the local stand-in backend: builds it once before any
// suite starts. Each suite building it on its own rewrote its files while another suite's
// backend was loading them.
import { execFile } from "node:child_process";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../..");

export default async function buildBackend(): Promise<void> {
  const tsc = path.join(ROOT, "node_modules/typescript/bin/tsc");
  await promisify(execFile)(process.execPath, [
    tsc,
    "-p",
    path.join(ROOT, "backend/tsconfig.json"),
  ]);
}
