// The cluster's lock files (written by PostgreSQL for its folder and for its socket, which lies
// in the same folder) and what a start does about them. A lock whose process still runs the
// cluster is live and never removed: when the backend that started that PostgreSQL still runs,
// the folder is in use and the start is refused; when that backend has gone, the PostgreSQL it
// left behind is stopped first. A lock of a process that has gone (or of an unrelated process
// that now has its number) is stale and removed.
import { readFileSync, rmSync } from "node:fs";
import { join } from "node:path";

/** The option that records on PostgreSQL's command line the backend that started it. */
export const STARTED_BY = "vellacor.started_by";

const LOCK_FILES = ["postmaster.pid", ".s.PGSQL.5432.lock"];

const STOP_STEPS: [NodeJS.Signals, number][] = [
  ["SIGINT", 30_000], // fast shutdown: ends the sessions and writes a checkpoint
  ["SIGQUIT", 10_000], // immediate shutdown
];

interface ProcessInfo {
  args: string[];
  parent: number;
}

function processInfo(pid: number): ProcessInfo | null {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    // Fields after the command name, which is in parentheses and may hold anything.
    const [state, parent] = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    if (state === "Z") return null;
    const args = readFileSync(`/proc/${pid}/cmdline`, "utf8").split("\0");
    return { args, parent: Number(parent) };
  } catch {
    return null; // no such process
  }
}

/** The PostgreSQL named by the folder's lock file, when it still runs the cluster in `dataDir`. */
function lockHolder(dataDir: string): { pid: number; info: ProcessInfo } | null {
  let pid: number;
  try {
    pid = Number(readFileSync(join(dataDir, "postmaster.pid"), "utf8").split("\n")[0]);
  } catch {
    return null;
  }
  if (!Number.isInteger(pid) || pid <= 0) return null;
  const info = processInfo(pid);
  const runsHere = info?.args.some((arg, i) => arg === dataDir && info.args[i - 1] === "-D");
  return runsHere ? { pid, info: info! } : null;
}

/** The backend recorded on the command line, or null for a PostgreSQL started otherwise. */
function startedBy(args: string[]): number | null {
  const option = args.find((arg) => arg.startsWith(`${STARTED_BY}=`));
  return option ? Number(option.slice(STARTED_BY.length + 1)) : null;
}

async function ended(pid: number, waitMs: number): Promise<boolean> {
  const deadline = Date.now() + waitMs;
  while (processInfo(pid)) {
    if (Date.now() > deadline) return false;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  return true;
}

/**
 * Makes way for a new PostgreSQL in `dataDir`: removes a stale lock, stops a PostgreSQL whose
 * backend has gone, and throws when the cluster is in use by a running backend.
 */
export async function clearLock(dataDir: string): Promise<void> {
  const holder = lockHolder(dataDir);
  if (holder) {
    // The PostgreSQL stays the child of the backend that started it while that backend runs.
    const owner = startedBy(holder.info.args);
    if (owner !== null && owner === holder.info.parent)
      throw new Error(`${dataDir} is in use by another backend (process ${owner}); stop it first`);
    let stopped = false;
    for (const [signal, waitMs] of STOP_STEPS) {
      try {
        process.kill(holder.pid, signal);
      } catch {
        // it ended meanwhile
      }
      if ((stopped = await ended(holder.pid, waitMs))) break;
    }
    if (!stopped)
      throw new Error(`an earlier PostgreSQL (process ${holder.pid}) of ${dataDir} does not stop`);
  }
  // PostgreSQL would take a lock of a process that has just ended (not yet reaped) for live.
  for (const file of LOCK_FILES) rmSync(join(dataDir, file), { force: true });
}
