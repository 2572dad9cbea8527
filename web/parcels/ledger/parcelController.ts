// Keeps the account's parcels: turns pasted courier messages into parcel tasks, marks them picked
// up, archives them into the history the next day, and shares pending parcels with chosen
// friends through the backend. Every change runs as one job on a serial queue.
import { DesktopCloudError } from "../../cloud/cloudError";
import { localTimeZone } from "../../shell/time/localTimeZone";
import { dayKey } from "../../tasks/dates";
import type { WorkspaceStore } from "../../tasks/store/workspaceStore";
import { createTask } from "../../tasks/taskRecord";
import type { ParcelInfo } from "../../tasks/structure/structureTypes";
import type { Task } from "../../tasks/taskTypes";
import type { Account } from "../../tasks/workspaceTypes";
import { codeKey, recognizePickupCodes, sameParcelPlace } from "../recognizer/recognizePickupCodes";
import {
  isParcelTask,
  lastCollectedDay,
  parcelFingerprint,
  readParcelLedger,
  taskCodes,
  taskPlace,
  taskStation,
  withLedger,
  type ParcelLedger,
} from "./parcelLedger";
import {
  validateIdList,
  validateSharedParcel,
  validateSnapshotPage,
  type IncomingShare,
  type SharedParcel,
} from "./sharedParcels";

export type ParcelTransport = (
  procedure: string,
  args: Record<string, unknown>,
) => Promise<unknown>;

/** What the controller needs of the cloud client. */
export interface ParcelCloud {
  getSnapshot(): { user: { id: string } | null };
  subscribe(listener: () => void): () => void;
  parcelTransport(): ParcelTransport;
  /** Runs at once and then every interval while the app is in use; answers a stop function. */
  pollWhileActive(run: () => Promise<unknown>, intervalMs: number): () => void;
}

export interface ParcelEntry {
  id: string;
  taskId?: string;
  shared?: SharedParcel;
  codes: string[];
  title: string;
  location?: string;
  station?: string;
  collected: boolean;
  own: boolean;
  pendingSync: boolean;
}

export interface ParcelState {
  owner: string;
  signedIn: boolean;
  pending: ParcelEntry[];
  collected: ParcelEntry[];
  pendingCount: number;
  recipientIds: string[];
  pendingRecipientIds: string[];
  incomingShares: IncomingShare[];
  loaded: boolean;
  busy: boolean;
  error: string | null;
}

const MAX_TEXT = 4000;
const MAX_PAGES = 100;
const OTHER_POLL_MS = 60_000;
const ACTIVE_POLL_MS = 30_000;

const errorCode = (error: unknown) => (error instanceof DesktopCloudError ? error.code : "server");

export class ParcelController {
  private owner: string;
  private userId: string | null;
  private generation = 0;
  private alive = true;
  private started = false;
  private remote: SharedParcel[] = [];
  private recipients: string[] = [];
  private pendingRecipients: string[] = [];
  private incomingShares: IncomingShare[] = [];
  private confirmed = false;
  private knownFingerprints = new Map<string, string>();
  private readonly listeners = new Set<() => void>();
  private queue: Promise<unknown> = Promise.resolve();
  private refreshPending: Promise<void> | null = null;
  private stopPolling: (() => void) | null = null;
  private unsubscribers: (() => void)[] = [];
  private busy = false;
  private error: string | null = null;
  private state: ParcelState;

  constructor(
    private readonly store: WorkspaceStore,
    private readonly cloud: ParcelCloud,
    private readonly now: () => Date = () => new Date(),
  ) {
    this.owner = store.getSnapshot().data.owner;
    this.userId = cloud.getSnapshot().user?.id ?? null;
    this.state = this.emptyState();
    this.rebuild();
  }

  getSnapshot = (): ParcelState => this.state;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  start(): void {
    if (this.started || !this.alive) return;
    this.started = true;
    const onChange = () => this.onNotification();
    this.unsubscribers = [this.store.subscribe(onChange), this.cloud.subscribe(onChange)];
    this.startPolling();
    this.rebuild();
  }

  dispose(): void {
    this.alive = false;
    this.started = false;
    this.generation += 1;
    for (const unsubscribe of this.unsubscribers) unsubscribe();
    this.unsubscribers = [];
    this.stopPolling?.();
    this.stopPolling = null;
  }

  refresh(): Promise<void> {
    if (!this.refreshPending) {
      const pending = this.enqueue(() => this.runRefresh()).finally(() => {
        if (this.refreshPending === pending) this.refreshPending = null;
      });
      this.refreshPending = pending;
    }
    return this.refreshPending;
  }

  addText(text: string, titleFor: (place: string) => string): Promise<number> {
    return this.enqueue(async (generation) => {
      if (!text.trim() || text.length > MAX_TEXT) throw new DesktopCloudError("invalid");
      const groups = recognizePickupCodes(text);
      let added = 0;
      await this.save(generation, (account) => {
        const tasks = [...account.tasks];
        for (const group of groups) {
          const place = group.address ?? group.station ?? "";
          const live = tasks.filter((task) => isParcelTask(task) && !account.deleted[task.id]);
          const codes = group.codes.filter(
            (code) =>
              !live.some(
                (task) =>
                  taskCodes(task).some((known) => codeKey(known) === codeKey(code)) &&
                  sameParcelPlace(place, taskPlace(task)),
              ),
          );
          if (!codes.length) continue;
          const parcel: ParcelInfo = { codes, origin: "manual" };
          if (group.station) parcel.station = group.station;
          if (group.source) parcel.source = group.source;
          const task = createTask({
            title: titleFor(place),
            note: "",
            estimatedMinutes: 0,
            priority: 50,
            taskType: "reminder",
            taskCategory: "reminder",
            location: group.address,
            structure: { parcel },
          });
          tasks.push(task);
          added += codes.length;
        }
        return added ? { ...account, tasks } : account;
      });
      if (added && this.isSignedIn()) void this.refreshAfter();
      return added;
    });
  }

  collect(entry: ParcelEntry, collected: boolean): Promise<void> {
    return this.enqueue(async (generation) => {
      const current = [...this.state.pending, ...this.state.collected].find(
        (shown) => shown.id === entry.id,
      );
      if (
        !current ||
        current.collected !== entry.collected ||
        current.shared?.revision !== entry.shared?.revision
      ) {
        throw new DesktopCloudError("conflict");
      }
      if (entry.shared) {
        const reply = await this.call(generation, "set_shared_parcel_collected", {
          p_parcel_id: entry.shared.id,
          p_collected: collected,
          p_expected_revision: entry.shared.revision,
        });
        const parcel = validateSharedParcel(reply);
        this.remote = [...this.remote.filter((known) => known.id !== parcel.id), parcel];
        await this.reconcile(generation);
        return;
      }
      const taskId = entry.taskId;
      if (!taskId) throw new DesktopCloudError("conflict");
      this.requireServerFor(taskId);
      const ledger = this.ledger();
      if (ledger.attempts[taskId] || ledger.shared[taskId]) throw new DesktopCloudError("conflict");
      const today = dayKey(this.now());
      await this.save(generation, (account) => {
        const task = account.tasks.find((candidate) => candidate.id === taskId);
        if (!task || !isParcelTask(task) || task.isCompleted === collected)
          throw new DesktopCloudError("conflict");
        if (task.isCompleted && lastCollectedDay(task) !== today)
          throw new DesktopCloudError("conflict");
        const next = readParcelLedger(account);
        let changed: Task;
        if (collected) {
          next.entries[taskId] = {
            taskId,
            createdAt: task.createdAt,
            date: today,
            count: taskCodes(task).length,
            shared: false,
            archived: false,
          };
          changed = {
            ...task,
            isCompleted: true,
            completedDates: [today],
            updatedAt: this.now().toISOString(),
          };
        } else {
          delete next.entries[taskId];
          changed = {
            ...task,
            isCompleted: false,
            completedDates: [],
            updatedAt: this.now().toISOString(),
          };
        }
        const tasks = account.tasks.map((candidate) =>
          candidate.id === taskId ? changed : candidate,
        );
        return withLedger({ ...account, tasks }, next);
      });
    });
  }

  remove(entry: ParcelEntry): Promise<Task> {
    return this.enqueue(async (generation) => {
      const taskId = entry.taskId;
      if (!entry.own || !taskId) throw new DesktopCloudError("conflict");
      this.requireServerFor(taskId);
      if (entry.pendingSync) throw new DesktopCloudError("conflict");
      const account = this.account();
      const removed =
        account.tasks.find((task) => task.id === taskId) ??
        createTask({
          id: taskId,
          title: entry.title,
          location: entry.location,
          estimatedMinutes: 0,
          structure: {
            parcel: { codes: entry.codes, station: entry.station, origin: "manual" },
          } as Task["structure"],
        });
      if (entry.shared) {
        await this.call(generation, "retire_shared_parcel", { p_source_task_id: taskId });
        this.remote = this.remote.filter((parcel) => parcel.id !== entry.shared!.id);
      }
      const at = this.now().toISOString();
      await this.save(generation, (current) => {
        const ledger = readParcelLedger(current);
        ledger.retired[taskId] = at;
        delete ledger.shared[taskId];
        return withLedger(removeTasks(current, [taskId], at), ledger);
      });
      return removed;
    });
  }

  restoreRemoved(task: Task): Promise<void> {
    return this.enqueue(async (generation) => {
      const at = this.now().toISOString();
      await this.save(generation, (account) => {
        if (account.tasks.some((candidate) => candidate.restoredParcelId === task.id))
          return account;
        const restored: Task = {
          ...structuredClone(task),
          restoredParcelId: task.id,
          id: crypto.randomUUID(),
          createdAt: at,
          updatedAt: at,
          isCompleted: false,
          completedDates: [],
        };
        return { ...account, tasks: [...account.tasks, restored] };
      });
      if (this.isSignedIn()) void this.refreshAfter();
    });
  }

  setRecipients(ids: string[]): Promise<void> {
    return this.enqueue(async (generation) => {
      if (!this.isSignedIn()) throw new DesktopCloudError("auth");
      const requested = validateIdList(ids);
      if (!this.confirmed) await this.fetchSnapshot(generation);
      const reply = validateIdList(
        await this.call(generation, "request_parcel_sharing_recipients", {
          p_recipient_ids: requested,
        }),
      );
      if (!reply.every((id) => requested.includes(id))) throw new DesktopCloudError("format");
      this.recipients = reply;
      this.pendingRecipients = requested.filter((id) => !reply.includes(id));
      this.knownFingerprints.clear();
      void this.refreshAfter();
    });
  }

  respondToSharingRequest(id: string, accept: boolean): Promise<void> {
    return this.enqueue(async (generation) => {
      if (!this.isSignedIn()) throw new DesktopCloudError("auth");
      const share = this.incomingShares.find((candidate) => candidate.id === id);
      if (!share || (accept && share.status !== "pending")) throw new DesktopCloudError("conflict");
      const reply = await this.call(generation, "respond_parcel_sharing_request", {
        p_request_id: id,
        p_accept: accept,
      });
      if (typeof reply !== "boolean") throw new DesktopCloudError("format");
      if (!reply) throw new DesktopCloudError("conflict");
      if (accept) {
        this.incomingShares = this.incomingShares.map((candidate) =>
          candidate.id === id ? { ...candidate, status: "accepted" } : candidate,
        );
      } else {
        this.incomingShares = this.incomingShares.filter((candidate) => candidate.id !== id);
        this.remote = this.remote.filter((parcel) => parcel.ownerId !== share.ownerId);
      }
      void this.refreshAfter();
    });
  }

  // --- jobs -------------------------------------------------------------------------------

  private enqueue<T>(job: (generation: number) => Promise<T>): Promise<T> {
    const generation = this.generation;
    const owner = this.owner;
    const run = async () => {
      if (!this.alive || generation !== this.generation || owner !== this.owner) {
        throw new DesktopCloudError("accountChanged");
      }
      this.setStatus(true, null);
      try {
        return await job(generation);
      } catch (error) {
        if (this.alive && generation === this.generation) this.error = errorCode(error);
        throw error;
      } finally {
        this.busy = false;
        this.rebuild();
      }
    };
    const result = this.queue.then(run, run);
    this.queue = result.catch(() => undefined);
    return result;
  }

  private refreshAfter(): Promise<void> {
    return Promise.resolve().then(() => this.refresh().catch(() => undefined));
  }

  private check(generation: number): void {
    if (!this.alive || generation !== this.generation)
      throw new DesktopCloudError("accountChanged");
  }

  private async call(
    generation: number,
    procedure: string,
    args: Record<string, unknown>,
  ): Promise<unknown> {
    this.check(generation);
    const reply = await this.cloud.parcelTransport()(procedure, args);
    this.check(generation);
    return reply;
  }

  private async save(generation: number, change: (account: Account) => Account): Promise<void> {
    this.check(generation);
    const owner = this.owner;
    this.store.update((document) => {
      if (document.owner !== owner || !document.accounts[owner]) return document;
      const account = document.accounts[owner];
      const next = change(account);
      return next === account
        ? document
        : { ...document, accounts: { ...document.accounts, [owner]: next } };
    });
    if (!(await this.store.flush())) throw new DesktopCloudError("storage");
    this.check(generation);
  }

  private account(): Account {
    const data = this.store.getSnapshot().data;
    return data.accounts[data.owner];
  }

  private ledger(): ParcelLedger {
    return readParcelLedger(this.account());
  }

  private isSignedIn(): boolean {
    return this.userId !== null && this.owner === `supabase:${this.userId}`;
  }

  private requireServerFor(taskId: string): void {
    if (!this.isSignedIn() || this.confirmed) return;
    const ledger = this.ledger();
    if (ledger.attempts[taskId] || ledger.shared[taskId]) throw new DesktopCloudError("network");
  }

  private ownRemote(): SharedParcel[] {
    return this.remote.filter((parcel) => parcel.ownerId === this.userId);
  }

  // --- refresh ----------------------------------------------------------------------------

  private async runRefresh(): Promise<void> {
    const generation = this.generation;
    if (!this.isSignedIn()) {
      await this.cleanup(generation);
      return;
    }
    await this.retireMissingSources(generation);
    await this.fetchSnapshot(generation);
    await this.reconcile(generation);
    await this.cleanup(generation);
    await this.publish(generation);
    await this.retireMissingSources(generation);
    await this.reconcile(generation);
  }

  private async fetchSnapshot(generation: number): Promise<void> {
    const parcels = new Map<string, SharedParcel>();
    let cursor: string | null = null;
    let first: ReturnType<typeof validateSnapshotPage> | null = null;
    for (let page = 0; ; page += 1) {
      if (page === MAX_PAGES) throw new DesktopCloudError("format");
      const reply = validateSnapshotPage(
        await this.call(generation, "get_parcel_sharing_snapshot", {
          p_year: null,
          p_after: cursor,
          p_limit: 100,
        }),
      );
      first ??= reply;
      for (const parcel of reply.parcels) parcels.set(parcel.id, parcel);
      if (reply.nextCursor === null) break;
      if (!reply.parcels.length || (cursor !== null && !(reply.nextCursor > cursor))) {
        throw new DesktopCloudError("format");
      }
      cursor = reply.nextCursor;
    }
    this.remote = [...parcels.values()];
    this.recipients = first.recipientIds;
    this.pendingRecipients = first.pendingRecipientIds;
    this.incomingShares = first.incomingShares;
    this.confirmed = true;
  }

  private async retireMissingSources(generation: number): Promise<void> {
    const account = this.account();
    const ledger = readParcelLedger(account);
    const now = this.now().toISOString();
    const gone = (taskId: string) => {
      const task = account.tasks.find((candidate) => candidate.id === taskId);
      return !task || Boolean(account.deleted[taskId]) || Boolean(ledger.retired[taskId]);
    };
    const missing = [...Object.keys(ledger.shared), ...Object.keys(ledger.attempts)].filter(gone);
    if (missing.some((taskId) => !ledger.retiring[taskId])) {
      await this.save(generation, (current) => {
        const next = readParcelLedger(current);
        for (const taskId of missing) {
          next.retired[taskId] ??= now;
          next.retiring[taskId] ??= now;
        }
        return withLedger(current, next);
      });
    }
    for (const taskId of Object.keys(this.ledger().retiring)) {
      await this.call(generation, "retire_shared_parcel", { p_source_task_id: taskId });
      this.remote = this.remote.filter(
        (parcel) => !(parcel.ownerId === this.userId && parcel.sourceTaskId === taskId),
      );
      await this.save(generation, (current) => {
        const next = readParcelLedger(current);
        const retiredAt = next.retired[taskId] ?? now;
        delete next.retiring[taskId];
        delete next.shared[taskId];
        delete next.attempts[taskId];
        return withLedger(removeTasks(current, [taskId], retiredAt), next);
      });
    }
  }

  private async reconcile(generation: number): Promise<void> {
    const bySource = new Map(this.ownRemote().map((parcel) => [parcel.sourceTaskId, parcel]));
    const now = this.now().toISOString();
    await this.save(generation, (account) => {
      const ledger = readParcelLedger(account);
      const removed: string[] = [];
      let changed = false;
      const tasks: Task[] = [];
      for (const task of account.tasks) {
        if (!isParcelTask(task)) {
          tasks.push(task);
          continue;
        }
        const parcel = bySource.get(task.id);
        if (!parcel) {
          if (ledger.shared[task.id]) {
            ledger.retired[task.id] = now;
            delete ledger.shared[task.id];
            delete ledger.attempts[task.id];
            removed.push(task.id);
            changed = true;
          } else tasks.push(task);
          continue;
        }
        const known = ledger.shared[task.id];
        if (!known || known.id !== parcel.id || known.revision !== parcel.revision) changed = true;
        if (ledger.attempts[task.id] || ledger.entries[task.id]) changed = true;
        ledger.shared[task.id] = { id: parcel.id, revision: parcel.revision };
        delete ledger.attempts[task.id];
        delete ledger.entries[task.id];
        const days = parcel.collectedDate ? [parcel.collectedDate] : [];
        if (
          task.isCompleted !== parcel.collected ||
          JSON.stringify(task.completedDates) !== JSON.stringify(days)
        ) {
          tasks.push({
            ...task,
            isCompleted: parcel.collected,
            completedDates: days,
            updatedAt: parcel.updatedAt,
          });
          changed = true;
        } else tasks.push(task);
      }
      if (!changed) return account;
      const deleted = { ...account.deleted };
      for (const taskId of removed) deleted[taskId] = now;
      return withLedger({ ...account, tasks, deleted }, ledger);
    });
  }

  private async cleanup(generation: number): Promise<void> {
    const today = dayKey(this.now());
    const now = this.now().toISOString();
    await this.save(generation, (account) => {
      const ledger = readParcelLedger(account);
      const removed: string[] = [];
      for (const task of account.tasks) {
        if (!isParcelTask(task)) continue;
        const settled =
          task.isCompleted &&
          lastCollectedDay(task) < today &&
          !ledger.shared[task.id] &&
          !ledger.attempts[task.id];
        if (!ledger.retired[task.id] && !settled) continue;
        if (settled && !ledger.shared[task.id]) {
          ledger.entries[task.id] = {
            taskId: task.id,
            createdAt: task.createdAt,
            date: lastCollectedDay(task),
            count: taskCodes(task).length,
            shared: false,
            archived: true,
          };
        }
        ledger.retired[task.id] ??= now;
        removed.push(task.id);
      }
      if (!removed.length) return account;
      return withLedger(removeTasks(account, removed, now), ledger);
    });
  }

  /**
   * Publishes pending parcels to the recipients. A parcel the backend refuses was withdrawn
   * already (by another device): it is retired and removed here too.
   */
  private async publish(generation: number): Promise<void> {
    const candidates = this.account().tasks.filter(
      (task) => isParcelTask(task) && !task.isCompleted && !task.archivedAt,
    );
    for (const task of candidates) {
      const ledger = this.ledger();
      if (ledger.retired[task.id]) continue;
      if (!this.recipients.length && !ledger.attempts[task.id]) continue;
      const fingerprint = parcelFingerprint(task);
      if (this.knownFingerprints.get(task.id) === fingerprint) continue;
      const attemptAt = this.now().toISOString();
      await this.save(generation, (account) => {
        const next = readParcelLedger(account);
        next.attempts[task.id] = attemptAt;
        return withLedger(account, next);
      });
      const parcel = task.structure?.parcel;
      const payload: Record<string, unknown> = { codes: taskCodes(task), title: task.title };
      if (parcel?.station) payload.station = parcel.station;
      if (parcel?.source) payload.source = parcel.source;
      if (parcel?.origin) payload.origin = parcel.origin;
      if (task.location) payload.location = task.location;
      const reply = await this.call(generation, "publish_shared_parcel", {
        p_source_task_id: task.id,
        p_owner_timezone: localTimeZone() || "UTC",
        p_payload: payload,
      });
      const published = reply === null ? null : validateSharedParcel(reply);
      if (published)
        this.remote = [...this.remote.filter((known) => known.id !== published.id), published];
      const settledAt = this.now().toISOString();
      await this.save(generation, (account) => {
        const next = readParcelLedger(account);
        delete next.attempts[task.id];
        if (published) {
          next.shared[task.id] = { id: published.id, revision: published.revision };
          return withLedger(account, next);
        }
        next.retired[task.id] = settledAt;
        delete next.shared[task.id];
        return withLedger(removeTasks(account, [task.id], settledAt), next);
      });
      this.knownFingerprints.set(task.id, fingerprint);
    }
  }

  // --- state ------------------------------------------------------------------------------

  private onNotification(): void {
    const owner = this.store.getSnapshot().data.owner;
    const userId = this.cloud.getSnapshot().user?.id ?? null;
    if (owner !== this.owner || userId !== this.userId) {
      this.generation += 1;
      this.owner = owner;
      this.userId = userId;
      this.remote = [];
      this.recipients = [];
      this.pendingRecipients = [];
      this.incomingShares = [];
      this.confirmed = false;
      this.knownFingerprints.clear();
      this.refreshPending = null;
      this.stopPolling?.();
      this.busy = false;
      this.error = null;
      this.startPolling();
    }
    this.rebuild();
  }

  private startPolling(): void {
    if (!this.started) return;
    const run = () => this.refresh().catch(() => undefined);
    if (this.isSignedIn()) {
      this.stopPolling = this.cloud.pollWhileActive(run, ACTIVE_POLL_MS);
      return;
    }
    void run();
    const timer = setInterval(() => {
      if (typeof document === "undefined" || document.visibilityState === "visible") void run();
    }, OTHER_POLL_MS);
    this.stopPolling = () => clearInterval(timer);
  }

  private setStatus(busy: boolean, error: string | null): void {
    this.busy = busy;
    this.error = error;
    this.rebuild();
  }

  private emptyState(): ParcelState {
    return {
      owner: this.owner,
      signedIn: this.isSignedIn(),
      pending: [],
      collected: [],
      pendingCount: 0,
      recipientIds: [],
      pendingRecipientIds: [],
      incomingShares: [],
      loaded: false,
      busy: this.busy,
      error: this.error,
    };
  }

  private rebuild(): void {
    const base = {
      ...this.emptyState(),
      recipientIds: this.recipients,
      pendingRecipientIds: this.pendingRecipients,
      incomingShares: this.incomingShares,
      loaded: this.confirmed || this.userId === null,
    };
    const account = this.account();
    let ledger: ParcelLedger;
    try {
      ledger = readParcelLedger(account);
    } catch (error) {
      this.publishState({ ...base, error: errorCode(error) });
      return;
    }
    const now = this.now().getTime();
    const today = dayKey(this.now());
    const entries: ParcelEntry[] = [];
    const ownSources = new Set(this.ownRemote().map((parcel) => parcel.sourceTaskId));
    for (const parcel of this.remote) {
      const own = parcel.ownerId === this.userId;
      if (own && ledger.retired[parcel.sourceTaskId]) continue;
      if (parcel.expiresAt && Date.parse(parcel.expiresAt) <= now) continue;
      entries.push({
        id: `shared:${parcel.id}`,
        taskId: own ? parcel.sourceTaskId : undefined,
        shared: parcel,
        codes: parcel.codes,
        title: parcel.title,
        location: parcel.location,
        station: parcel.station,
        collected: parcel.collected,
        own,
        pendingSync: false,
      });
    }
    for (const task of account.tasks) {
      if (
        !isParcelTask(task) ||
        task.archivedAt ||
        account.deleted[task.id] ||
        ledger.retired[task.id]
      )
        continue;
      if (ownSources.has(task.id)) continue;
      if (task.isCompleted && lastCollectedDay(task) !== today) continue;
      entries.push({
        id: task.id,
        taskId: task.id,
        codes: taskCodes(task),
        title: task.title,
        location: task.location,
        station: taskStation(task),
        collected: task.isCompleted,
        own: true,
        pendingSync: Boolean(ledger.attempts[task.id] || ledger.shared[task.id]),
      });
    }
    const pending = entries.filter((entry) => !entry.collected);
    this.publishState({
      ...base,
      pending,
      collected: entries.filter((entry) => entry.collected),
      pendingCount: pending.reduce((count, entry) => count + entry.codes.length, 0),
    });
  }

  private publishState(state: ParcelState): void {
    this.state = state;
    for (const listener of [...this.listeners]) listener();
  }
}

function removeTasks(account: Account, taskIds: string[], at: string): Account {
  const ids = new Set(taskIds);
  const deleted = { ...account.deleted };
  for (const taskId of taskIds) deleted[taskId] = at;
  return { ...account, tasks: account.tasks.filter((task) => !ids.has(task.id)), deleted };
}
