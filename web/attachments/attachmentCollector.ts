// The attachment collector: deletes the current owner's originals that nothing in the
// workspace refers to any more, once they have stayed unreferenced for the user's
// retention period and every change of the workspace is stored. Scheduled runs delete
// only when the user switched automatic clean-up on; otherwise they just note when each
// unreferenced original was first seen, so that a clean-up on request can act on it.
import { listAttachments, type StoredAttachment } from "../shell/bridge/attachments";
import type { WorkspaceStore } from "../tasks/store/workspaceStore";
import { attachmentGcConfigOf } from "./attachmentGcConfig";
import {
  localStorageJournal,
  ownerJournal,
  type GcJournal,
  type JournalStorage,
} from "./collectorJournal";
import { localAttachmentStore, type LocalAttachmentStore } from "./localAttachmentStore";
import { pinnedTaskLists } from "./pinnedTasks";
import { buildReferenceSet, collectorKey, isReferenced } from "./referenceSet";

export const ATTACHMENT_GC_GRACE_MS = 86_400_000;
export const ATTACHMENT_GC_OVER_CAP_GRACE_MS = 3_600_000;
export const ATTACHMENT_GC_OVER_CAP_BYTES = 209_715_200;
export const ATTACHMENT_GC_FIRST_RUN_MS = 60_000;
export const ATTACHMENT_GC_INTERVAL_MS = 3_600_000;
const DAY_MS = 86_400_000;

export interface AttachmentGcSummary {
  scanned: number;
  totalBytes: number;
  overCap: boolean;
  orphans: number;
  removed: number;
  failed: number;
  stopped?: "owner-busy" | "list-failed" | "unsaved";
}

export interface CollectorOptions {
  list?: (owner: string) => Promise<StoredAttachment[]>;
  remove?: (owner: string, taskId: string, id: string) => Promise<void>;
  journal?: JournalStorage;
  now?: () => number;
  warn?: (message: string) => void;
  /** The originals' generation and busy mark (the page's store by default). */
  attachments?: Pick<LocalAttachmentStore, "attachmentGeneration" | "isAttachmentOwnerBusy">;
  /** False for a run that only notes unreferenced originals and deletes nothing. */
  removeDue?: boolean;
}

const emptySummary = (stopped: AttachmentGcSummary["stopped"]): AttachmentGcSummary => ({
  scanned: 0,
  totalBytes: 0,
  overCap: false,
  orphans: 0,
  removed: 0,
  failed: 0,
  stopped,
});

function readJournal(journal: JournalStorage): GcJournal | null {
  try {
    return journal.read();
  } catch {
    return null;
  }
}

/** One run for the store's current owner. */
export async function collectAttachmentGarbage(
  store: WorkspaceStore,
  options: CollectorOptions = {},
): Promise<AttachmentGcSummary> {
  const attachments = options.attachments ?? localAttachmentStore;
  const list = options.list ?? listAttachments;
  const remove = options.remove ?? localAttachmentStore.deleteLocalAttachment;
  const journal = options.journal ?? localStorageJournal;
  const now = options.now ?? Date.now;
  const warn = options.warn ?? ((message) => console.warn(`[attachment-gc] ${message}`));

  const owner = store.getSnapshot().data.owner;
  const generation = attachments.attachmentGeneration(owner);
  const busy = () =>
    attachments.isAttachmentOwnerBusy(owner) ||
    attachments.attachmentGeneration(owner) !== generation ||
    store.getSnapshot().data.owner !== owner;
  if (busy()) return emptySummary("owner-busy");

  let listed: StoredAttachment[];
  try {
    listed = await list(owner);
  } catch {
    warn("listing failed");
    return emptySummary("list-failed");
  }
  if (busy()) return emptySummary("owner-busy");

  const runAt = now();
  const totalBytes = listed.reduce(
    (sum, file) => sum + (Number.isFinite(file.size) ? file.size : 0),
    0,
  );
  const summary: AttachmentGcSummary = {
    scanned: listed.length,
    totalBytes,
    overCap: false,
    orphans: 0,
    removed: 0,
    failed: 0,
  };
  const data = store.getSnapshot().data;
  // Over the cap an original waits one hour, not the chosen retention period.
  const graceMs =
    totalBytes > ATTACHMENT_GC_OVER_CAP_BYTES
      ? ATTACHMENT_GC_OVER_CAP_GRACE_MS
      : attachmentGcConfigOf(data.accounts[owner]).retentionDays * DAY_MS;

  let stored = readJournal(journal);
  if (!stored) warn("journal unreadable");
  const seenBefore = ownerJournal(stored ?? {}, owner).orphans;

  const referencesNow = () => {
    const snapshot = store.getSnapshot().data;
    return {
      references: buildReferenceSet(snapshot, pinnedTaskLists),
      account: snapshot.accounts[owner],
    };
  };
  let { references, account } = referencesNow();
  const orphans: Record<string, number> = {};
  const due: StoredAttachment[] = [];
  for (const file of listed) {
    if (isReferenced(references, owner, account, file.taskId, file.id)) continue;
    const key = collectorKey(owner, file.taskId, file.id);
    const previous = seenBefore[key];
    const firstSeen = previous !== undefined && previous <= runAt ? previous : runAt;
    orphans[key] = firstSeen;
    summary.orphans += 1;
    if (options.removeDue !== false && runAt - firstSeen >= graceMs) due.push(file);
  }

  let remaining = totalBytes;
  if (due.length > 0 && !(await store.flush())) {
    warn("workspace not saved; skipped removal");
    summary.stopped = "unsaved";
  } else {
    for (const file of due) {
      if (busy()) {
        summary.stopped = "owner-busy";
        break;
      }
      const key = collectorKey(owner, file.taskId, file.id);
      ({ references, account } = referencesNow());
      if (isReferenced(references, owner, account, file.taskId, file.id)) {
        delete orphans[key];
        summary.orphans -= 1;
        continue;
      }
      if (store.isDirty()) {
        summary.stopped = "unsaved";
        break;
      }
      try {
        await remove(owner, file.taskId, file.id);
        delete orphans[key];
        summary.removed += 1;
        remaining -= Number.isFinite(file.size) ? file.size : 0;
      } catch {
        summary.failed += 1;
        warn("removal failed");
      }
    }
  }
  summary.overCap = remaining > ATTACHMENT_GC_OVER_CAP_BYTES && Object.keys(orphans).length > 0;

  stored = readJournal(journal) ?? {};
  try {
    journal.write({ ...stored, [owner]: { lastRunAt: runAt, overCap: summary.overCap, orphans } });
  } catch {
    warn("journal not saved");
  }
  return summary;
}

/**
 * Checks 60 seconds after the call and then hourly; a check runs the collector when the
 * owner's last run is a day old (an hour while over the cap) or the clock went back.
 * Answers the function that stops the checks.
 */
export function startAttachmentCollector(
  store: WorkspaceStore,
  options: CollectorOptions = {},
): () => void {
  const journal = options.journal ?? localStorageJournal;
  const now = options.now ?? Date.now;
  const warn = options.warn ?? ((message) => console.warn(`[attachment-gc] ${message}`));
  let running = false;
  let stopped = false;

  function isDue(): boolean {
    const stored = readJournal(journal);
    if (!stored) return true;
    const { lastRunAt, overCap } = ownerJournal(stored, store.getSnapshot().data.owner);
    const time = now();
    if (time < lastRunAt) return true;
    return time - lastRunAt >= (overCap ? ATTACHMENT_GC_OVER_CAP_GRACE_MS : ATTACHMENT_GC_GRACE_MS);
  }

  async function check() {
    if (running || stopped || !isDue()) return;
    running = true;
    try {
      const { data } = store.getSnapshot();
      const { autoEnabled } = attachmentGcConfigOf(data.accounts[data.owner]);
      await collectAttachmentGarbage(store, { ...options, removeDue: autoEnabled });
    } catch {
      warn("run failed");
    } finally {
      running = false;
    }
  }

  let interval: ReturnType<typeof setInterval> | undefined;
  const first = setTimeout(() => {
    void check();
    interval = setInterval(() => void check(), ATTACHMENT_GC_INTERVAL_MS);
  }, ATTACHMENT_GC_FIRST_RUN_MS);
  return () => {
    stopped = true;
    clearTimeout(first);
    if (interval !== undefined) clearInterval(interval);
  };
}
