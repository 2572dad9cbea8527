// When sync runs start and how one run goes: the change watch over the store, the edit
// debounce, the 60-second scheduler and returning activity, the foreground polls of other
// views, one run at a time with one follow-up, and the run itself over its list of passes.
import type { Account, Workspace } from "../../tasks/workspaceTypes";
import { DesktopCloudError, isCloudError } from "../cloudError";
import { ownerKey } from "../cloudHelpers";
import { clearAccountCaches, createSyncCaches, type SyncCaches } from "./syncCaches";
import type { SyncClient } from "./syncClient";
import type { AssignmentHooks, SyncContext, SyncPass } from "./syncContext";

// The passes, the sync choice and the change journal are chunks of their own: the first
// run (or the change watch, started once the session is restored) fetches them.
const syncPasses = () => import("./syncPasses");
const localChanges = () => import("./localChanges");

async function syncChoice(cloud: SyncClient, caches: SyncCaches, forceRead: boolean) {
  return (await import("./syncChoice")).syncChoice(cloud, caches, forceRead);
}

export const EDIT_DELAY_MS = 500;
export const ACTIVITY_DELAY_MS = 250;
export const AUTO_SYNC_MIN_GAP_MS = 5_000;
export const SCHEDULER_INTERVAL_MS = 60_000;
export const ACTIVITY_WINDOW_MS = 5 * 60_000;

/** Account members whose change is a local edit that the sync sends. */
const SYNCED_MEMBERS = [
  "tasks",
  "deleted",
  "moodEntries",
  "moodDeleted",
  "categoryMetadata",
  "categoryParents",
  "customCategories",
  "customCategoryIcons",
  "customCategoryColors",
  "hiddenDefaultCategories",
  "renamedDefaultCategories",
] as const;

/** Where the scheduler listens; the page's window and document by default. */
export interface ActivityTarget {
  window: Pick<Window, "addEventListener" | "removeEventListener">;
  document: Pick<Document, "addEventListener" | "removeEventListener" | "hasFocus"> & {
    visibilityState: string;
  };
}

function pageTarget(): ActivityTarget | undefined {
  if (typeof window === "undefined" || typeof document === "undefined") return undefined;
  return { window, document };
}

export class SyncEngine {
  // Runs.
  syncing: Promise<void> | null = null;
  syncIsForced = false;
  syncDebounce: ReturnType<typeof setTimeout> | undefined;
  scheduledEdit = false;
  localChanged = false;
  // Scheduler and activity.
  timer: ReturnType<typeof setInterval> | undefined;
  schedulerCleanup: (() => void) | undefined;
  target: ActivityTarget | undefined;
  focused = true;
  lastActivityAt: number;
  lastAutoSyncAt = Number.NEGATIVE_INFINITY;
  readonly foregroundPollers = new Set<() => void>();
  readonly pollingCleanups = new Set<() => void>();
  /** What the passes remember of the account (emptied by the client's `cancelRequests`). */
  readonly caches = createSyncCaches();
  /** Loads the share-task pass (task assignments), when the client has one. */
  assignments: (() => Promise<AssignmentHooks>) | undefined;
  /** Lets the backup journal record a local change; answers the workspace to keep. Loaded when
   * the change watch starts. */
  recordLocalChanges: ((previous: Workspace, next: Workspace) => Workspace) | undefined;

  /** `passes`: the passes of a run, in order; the standard list when absent. */
  constructor(
    readonly cloud: SyncClient,
    readonly passes?: readonly SyncPass[],
  ) {
    this.lastActivityAt = cloud.now();
    cloud.accountCaches.add({ clear: () => clearAccountCaches(this.caches) });
  }

  // --- the change watch --------------------------------------------------------------------

  /**
   * Watches the store: an owner change ends the account's work, a local edit asks for a run.
   * Answers the stop function once the watch is on.
   */
  async watchChanges(): Promise<() => void> {
    const { cloud } = this;
    this.recordLocalChanges ??= (await localChanges()).recordLocalChanges;
    let seen = cloud.store.getSnapshot().data;
    return cloud.store.subscribe(() => {
      let current = cloud.store.getSnapshot().data;
      const previous = seen;
      const sameOwner = current.owner === previous.owner;
      if (!sameOwner) cloud.cancelRequests();
      let recorded = false;
      if (!cloud.applyingRemote) {
        try {
          const next = this.recordLocalChanges?.(previous, current) ?? current;
          if (next !== current) {
            cloud.updateRemote(() => next);
            recorded = true;
            current = cloud.store.getSnapshot().data;
          }
        } catch {
          cloud.publish({ sync: "error", error: "storage" });
        }
      }
      if (!cloud.applyingRemote && sameOwner) {
        const before = previous.accounts[previous.owner];
        const after = current.accounts[current.owner];
        const edited =
          recorded || SYNCED_MEMBERS.some((member) => before?.[member] !== after?.[member]);
        if (edited && this.syncAllowed(current) && this.isSignedInOwner(current)) {
          this.localChanged = true;
          this.scheduleSync(true);
        }
      }
      seen = cloud.store.getSnapshot().data;
    });
  }

  private isSignedInOwner(workspace: Workspace): boolean {
    const id = this.cloud.state.user?.id;
    return typeof id === "string" && workspace.owner === ownerKey(id);
  }

  /** The cloud-sync gate: a signed-in user whose account has sync on. */
  syncAllowed(workspace: Workspace = this.cloud.store.getSnapshot().data): boolean {
    const id = this.cloud.state.user?.id;
    if (typeof id !== "string") return false;
    const account: Account | undefined = workspace.accounts[ownerKey(id)];
    return account !== undefined && account.cloudSyncEnabled !== false;
  }

  // --- automatic starts --------------------------------------------------------------------

  automaticSyncActive(): boolean {
    if (this.cloud.disposed) return false;
    const target = this.target;
    if (target && (target.document.visibilityState !== "visible" || !this.focused)) return false;
    return this.cloud.now() - this.lastActivityAt < ACTIVITY_WINDOW_MS;
  }

  scheduleSync(edit = false): void {
    const { cloud } = this;
    if (cloud.disposed || !cloud.state.user) return;
    if (!edit && !this.automaticSyncActive()) return;
    if (edit) this.scheduledEdit = true;
    if (this.syncDebounce !== undefined) return;
    this.syncDebounce = setTimeout(
      () => {
        this.syncDebounce = undefined;
        const wasEdit = this.scheduledEdit;
        this.scheduledEdit = false;
        if (cloud.disposed || !cloud.state.user) return;
        if (!wasEdit && !this.automaticSyncActive()) return;
        const now = cloud.now();
        if (!wasEdit && now - this.lastAutoSyncAt < AUTO_SYNC_MIN_GAP_MS) return;
        if (this.syncing) return;
        this.lastAutoSyncAt = now;
        this.sync(false).catch(() => {});
      },
      edit ? EDIT_DELAY_MS : ACTIVITY_DELAY_MS,
    );
  }

  /** Forgets a pending automatic start (sync switched off, or the account's work ended). */
  cancelPendingStart(): void {
    clearTimeout(this.syncDebounce);
    this.syncDebounce = undefined;
    this.scheduledEdit = false;
    this.localChanged = false;
  }

  private wakePolls(): void {
    if (!this.automaticSyncActive()) return;
    for (const wake of [...this.foregroundPollers]) wake();
  }

  startScheduler(target: ActivityTarget | undefined = pageTarget()): void {
    if (this.timer !== undefined) return;
    const { cloud } = this;
    this.timer = setInterval(() => {
      void cloud.retryRestore();
      this.scheduleSync(false);
    }, SCHEDULER_INTERVAL_MS);
    const cleanups: (() => void)[] = [() => clearInterval(this.timer)];
    if (target) {
      this.target = target;
      this.focused = target.document.hasFocus();
      this.lastActivityAt = cloud.now();
      const activity = () => {
        this.lastActivityAt = cloud.now();
        void cloud.retryRestore();
        this.scheduleSync(false);
        this.wakePolls();
      };
      const input = () => {
        const wasActive = this.automaticSyncActive();
        this.lastActivityAt = cloud.now();
        if (wasActive) return;
        this.scheduleSync(false);
        this.wakePolls();
      };
      const listen = (
        on: ActivityTarget["window"] | ActivityTarget["document"],
        type: string,
        listener: () => void,
        passive = false,
      ) => {
        on.addEventListener(type, listener, passive ? { passive: true } : undefined);
        cleanups.push(() => on.removeEventListener(type, listener));
      };
      listen(target.window, "focus", () => {
        this.focused = true;
        activity();
      });
      listen(target.window, "blur", () => {
        this.focused = false;
      });
      listen(target.window, "online", activity);
      listen(target.document, "visibilitychange", () => {
        if (target.document.visibilityState === "visible") activity();
      });
      for (const type of ["pointerdown", "pointermove", "keydown", "wheel"]) {
        listen(target.document, type, input, true);
      }
    }
    this.schedulerCleanup = () => {
      for (const cleanup of cleanups) cleanup();
      this.timer = undefined;
      this.target = undefined;
    };
  }

  /** Runs a view's task every interval while the user is active; answers the stop function. */
  pollWhileActive(task: () => Promise<unknown>, intervalMs: number): () => void {
    const { cloud } = this;
    const owner = cloud.store.getSnapshot().data.owner;
    const userId = cloud.state.user?.id;
    let alive = true;
    let running = false;
    let lastRun = Number.NEGATIVE_INFINITY;
    let wakeTimer: ReturnType<typeof setTimeout> | undefined;
    const run = () => {
      if (!alive || running || !this.automaticSyncActive()) return;
      if (cloud.store.getSnapshot().data.owner !== owner || cloud.state.user?.id !== userId) return;
      if (cloud.now() - lastRun < AUTO_SYNC_MIN_GAP_MS) return;
      running = true;
      lastRun = cloud.now();
      Promise.resolve()
        .then(task)
        .catch(() => {})
        .finally(() => {
          running = false;
        });
    };
    const wake = () => {
      if (wakeTimer !== undefined) return;
      wakeTimer = setTimeout(() => {
        wakeTimer = undefined;
        run();
      }, ACTIVITY_DELAY_MS);
    };
    const interval = setInterval(run, intervalMs);
    const stop = () => {
      alive = false;
      clearInterval(interval);
      clearTimeout(wakeTimer);
      this.foregroundPollers.delete(wake);
      this.pollingCleanups.delete(stop);
    };
    this.foregroundPollers.add(wake);
    this.pollingCleanups.add(stop);
    run();
    return stop;
  }

  /** Ends the timers, the listeners and every poll. */
  dispose(): void {
    this.schedulerCleanup?.();
    this.schedulerCleanup = undefined;
    clearTimeout(this.syncDebounce);
    this.syncDebounce = undefined;
    for (const stop of [...this.pollingCleanups]) stop();
  }

  /** The user's own switch; `auth` when nobody is signed in. */
  async setCloudSync(enabled: boolean): Promise<void> {
    const { cloud } = this;
    const userId = cloud.state.user?.id;
    if (typeof userId !== "string") throw new DesktopCloudError("auth");
    const owner = ownerKey(userId);
    const now = new Date(cloud.now()).toISOString();
    cloud.store.update((workspace) => {
      const account = workspace.accounts[owner];
      if (!account) return workspace;
      return {
        ...workspace,
        accounts: {
          ...workspace.accounts,
          [owner]: { ...account, cloudSyncEnabled: enabled, cloudSyncUpdatedAt: now },
        },
        settings: { ...workspace.settings, cloudSyncEnabled: enabled },
      };
    });
    if (!enabled) {
      this.cancelPendingStart();
      cloud.publish({ sync: "disabled" });
    }
    await syncChoice(cloud, this.caches, true);
    if (enabled) await this.sync(true);
  }

  // --- one run at a time -------------------------------------------------------------------

  sync(forced = true): Promise<void> {
    const { cloud } = this;
    if (this.syncing) {
      if (!forced || this.syncIsForced) return this.syncing;
      const epoch = cloud.epoch;
      const owner = cloud.store.getSnapshot().data.owner;
      return this.syncing
        .catch(() => {})
        .then(() => {
          cloud.ensure(epoch, owner);
          return this.sync(true);
        });
    }
    this.localChanged = false;
    this.syncIsForced = forced;
    const run = this.performSync(forced).finally(() => {
      this.syncing = null;
      this.syncIsForced = false;
      if (this.localChanged) this.scheduleSync(true);
    });
    this.syncing = run;
    return run;
  }

  async performSync(forced: boolean): Promise<void> {
    const { cloud } = this;
    const user = cloud.state.user;
    if (!user) return;
    const userId = user.id;
    const epoch = cloud.epoch;
    const owner = ownerKey(userId);
    try {
      const [{ isReportedFailure, standardPasses }, assignments] = await Promise.all([
        syncPasses(),
        this.assignments?.(),
      ]);
      await syncChoice(cloud, this.caches, forced);
      cloud.ensure(epoch, owner);
      if (!this.syncAllowed()) {
        cloud.publish({ sync: "disabled" });
        return;
      }
      cloud.publish({ sync: "syncing", error: null });
      let deferred: unknown;
      const context: SyncContext = {
        client: cloud,
        caches: this.caches,
        userId,
        owner,
        epoch,
        forced,
        syncAllowed: () => this.syncAllowed(),
        assignments,
        guard: () => cloud.ensureSync(epoch, owner),
        defer: (error) => {
          deferred ??= error;
        },
      };
      for (const pass of this.passes ?? standardPasses()) {
        try {
          await pass.run(context);
        } catch (error) {
          if (isCloudError(error, "accountChanged") || pass.failure === "end") throw error;
          if (pass.failure === "defer" || isReportedFailure(error)) context.defer(error);
        }
        context.guard();
      }
      if (deferred !== undefined) throw deferred;
      const quota = context.attachmentQuota;
      cloud.publish({
        sync: "idle",
        lastSync: new Date(cloud.now()).toISOString(),
        error: null,
        attachmentQuotaExceeded: quota?.exceeded ?? cloud.state.attachmentQuotaExceeded,
        ...(quota?.usage && { attachmentQuotaUsage: quota.usage }),
      });
    } catch (error) {
      if (isCloudError(error, "accountChanged")) {
        const stillOurs =
          !cloud.disposed &&
          cloud.state.sync === "syncing" &&
          cloud.state.user?.id === userId &&
          cloud.store.getSnapshot().data.owner === owner;
        if (stillOurs && !this.syncAllowed()) cloud.publish({ sync: "disabled" });
        return;
      }
      const code = error instanceof DesktopCloudError ? error.code : "network";
      cloud.publish({ sync: "error", error: code });
      throw error instanceof DesktopCloudError ? error : new DesktopCloudError("network");
    }
  }
}
