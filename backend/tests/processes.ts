// The processes of a backend's cluster, seen through /proc, and waiting for a condition.
import { mkdtempSync, readdirSync, readFileSync, realpathSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

/** Processes whose command line names the folder (the cluster's postgres runs inside it). */
export function processesIn(folder: string): number[] {
  const found: number[] = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (readFileSync(`/proc/${entry}/cmdline`, "utf8").includes(folder))
        found.push(Number(entry));
    } catch {
      // the process ended meanwhile
    }
  }
  return found;
}

/** Whether a process runs (a zombie has ended). */
export function running(pid: number): boolean {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    return stat.slice(stat.lastIndexOf(")") + 2)[0] !== "Z";
  } catch {
    return false;
  }
}

/** The folder of the cluster kept in a data folder (under root it may be a link elsewhere). */
export const clusterOf = (data: string) => realpathSync(join(data, "postgres"));

/** The postmaster named by the cluster's lock file. */
export function postmasterOf(clusterDir: string): number {
  return Number(readFileSync(join(clusterDir, "postmaster.pid"), "utf8").split("\n")[0]);
}

/** The postmaster and its children. */
export function clusterProcesses(clusterDir: string): number[] {
  const postmaster = postmasterOf(clusterDir);
  const children = readdirSync("/proc").filter((entry) => {
    if (!/^\d+$/.test(entry)) return false;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      return Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]) === postmaster;
    } catch {
      return false;
    }
  });
  return [postmaster, ...children.map(Number)];
}

export function signalAll(pids: number[], signal: NodeJS.Signals) {
  for (const pid of pids) {
    try {
      process.kill(pid, signal);
    } catch {
      // it ended meanwhile
    }
  }
}

/** Waits until `condition` holds, checking every 50 ms, and fails after `seconds`. */
export async function waitFor(what: string, condition: () => boolean, seconds = 60) {
  const deadline = Date.now() + seconds * 1000;
  while (!condition()) {
    if (Date.now() > deadline) throw new Error(`timed out waiting until ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

/** A new folder for kept data; `remove` also removes a cluster kept elsewhere through a link. */
export function dataFolder(): { path: string; remove(): void } {
  const path = mkdtempSync(join(tmpdir(), "vellacor-kept-"));
  return {
    path,
    remove() {
      try {
        rmSync(clusterOf(path), { recursive: true, force: true });
      } catch {
        // no cluster was made
      }
      rmSync(path, { recursive: true, force: true });
    },
  };
}
