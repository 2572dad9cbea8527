// Who runs the PostgreSQL cluster and where its folders live. PostgreSQL refuses to run as root:
// under root it runs as `nobody`, whose folders must lie where `nobody` may pass; otherwise it
// runs as the invoking user.
import { spawnSync } from "node:child_process";
import { randomUUID } from "node:crypto";
import { lstatSync, mkdirSync, readlinkSync, symlinkSync } from "node:fs";
import { homedir, tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";

const SERVICE_USER = { uid: 65534, gid: 65534 };
/** Under root: the clusters of kept data folders that `nobody` cannot reach where they are. */
const SERVICE_CLUSTERS = "/var/lib/vellacor-backend";

export const asRoot = () => process.getuid?.() === 0;
export const ownerIds = () => (asRoot() ? SERVICE_USER : {});

/** Runs a command as the cluster's owner; a failure throws with its error output. */
export function runAsOwner(command: string, args: string[]) {
  const result = spawnSync(command, args, { ...ownerIds(), encoding: "utf8" });
  if (result.status !== 0) {
    throw new Error(
      `${command} failed: ${result.stderr || result.error?.message || result.status}`,
    );
  }
}

/** Gives a folder the cluster's owner (under root; otherwise it is the user's already). */
export function handOver(folder: string) {
  if (asRoot()) spawnSync("chown", ["-R", `${SERVICE_USER.uid}:${SERVICE_USER.gid}`, folder]);
}

/** Where the prepared template clusters are cached. */
export function templateRoot(): string {
  if (asRoot()) return "/var/tmp/vellacor-backend";
  const cache = process.env.XDG_CACHE_HOME || join(homedir() || tmpdir(), ".cache");
  return join(cache, "vellacor-backend");
}

const serviceMayEnter = (folder: string) =>
  spawnSync("test", ["-x", folder], SERVICE_USER).status === 0;

/**
 * The folder the cluster named `folder` really lives in. Under root, when `nobody` may not pass
 * through the folders above it (a home folder is private), the cluster lives under
 * /var/lib/vellacor-backend and `folder` is a link to it; a cluster already at `folder` moves
 * there first.
 */
export function clusterFolder(folder: string): string {
  if (!asRoot()) return folder;
  const found = lstatSync(folder, { throwIfNoEntry: false });
  if (found?.isSymbolicLink()) return resolve(dirname(folder), readlinkSync(folder));
  if (serviceMayEnter(dirname(folder))) return folder;
  mkdirSync(SERVICE_CLUSTERS, { recursive: true, mode: 0o711 });
  const place = join(SERVICE_CLUSTERS, `cluster-${randomUUID()}`);
  if (found) {
    const moved = spawnSync("mv", ["--", folder, place], { encoding: "utf8" });
    if (moved.status !== 0) throw new Error(`moving the cluster failed: ${moved.stderr}`);
  }
  symlinkSync(place, folder);
  return place;
}
