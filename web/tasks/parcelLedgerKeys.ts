// The keys of the parcel history in the account's ledger (`desktopParcelLedger.entries`): an
// entry lives under its task's id while that task lives, else under a key of the task id and
// its creation time. Reading the ledger and merging the synchronised parcel history both
// normalise the keys first.
import type { Task } from "./taskTypes";
import type { Account } from "./workspaceTypes";

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

export function entryKeyOf(taskId: string, createdAt: string): string {
  return `entry:${JSON.stringify([taskId, createdAt])}`;
}

function liveTask(account: Account, taskId: string): Task | undefined {
  return account.tasks.find((task) => task.id === taskId);
}

/** The key an entry belongs under: its task id while that task lives, else its entry key. */
function canonicalKey(account: Account, entry: Record<string, unknown>): string {
  const taskId = entry.taskId as string;
  const createdAt = entry.createdAt as string;
  return liveTask(account, taskId)?.createdAt === createdAt
    ? taskId
    : entryKeyOf(taskId, createdAt);
}

/** Re-keys the history entries; answers the same account when nothing moved. */
export function normalizeParcelLedgerKeys(account: Account): Account {
  const ledger = account.desktopParcelLedger;
  if (!isObject(ledger) || !isObject(ledger.entries)) return account;
  const result: Record<string, unknown> = {};
  const rank = new Map<string, number>();
  let moved = false;
  for (const [key, entry] of Object.entries(ledger.entries)) {
    const movable =
      isObject(entry) &&
      typeof entry.taskId === "string" &&
      typeof entry.createdAt === "string" &&
      entry.shared !== true;
    if (!movable) {
      if (!(key in result)) result[key] = entry;
      continue;
    }
    const target = canonicalKey(account, entry);
    if (target !== key) moved = true;
    const score = liveTask(account, key) ? 2 : key === target ? 1 : 0;
    if (!(target in result) || score > (rank.get(target) ?? -1)) {
      if (target in result) moved = true;
      result[target] = entry;
      rank.set(target, score);
    } else moved = true;
  }
  if (!moved) return account;
  return { ...account, desktopParcelLedger: { ...ledger, entries: result } };
}
