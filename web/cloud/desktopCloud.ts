// The page's one client of the hosted backend: its published state, the account guard every
// cloud operation uses, the request core (headers, time limits, endpoint failover, abort,
// failures as DesktopCloudError codes), the endpoint bookkeeping, the path of remote changes
// into the store, start-up and shut-down. The sign-in operations live in accountSession.ts.
import {
  createConfirmationScope,
  type BackupStore,
  type ConfirmationScope,
} from "../attachments/cloudBackup";
import { invoke } from "../shell/bridge/native";
import { isDesktop } from "../shell/bridge/platform";
import { nativeFetch } from "../shell/nativeFetch";
import type { WorkspaceStore } from "../tasks/store/workspaceStore";
import type { Task } from "../tasks/taskTypes";
import type { Account, Workspace } from "../tasks/workspaceTypes";
import * as session from "./accountSession";
import * as attachmentCalls from "./attachmentCalls";
import type { AuthSession } from "./authSession";
import {
  BACKEND_CONFIG,
  CLIENT_VERSION,
  ENDPOINT_FAILURE_MS,
  ENDPOINT_PROBE_TIMEOUT_MS,
  endpointCandidates,
  isBackendOrigin,
  isGatewayFailure,
  isMainlandChina,
  parseEndpointList,
  REQUEST_TIMEOUT_MS,
  type BackendConfig,
} from "./backendConfig";
import { DesktopCloudError } from "./cloudError";
import { ownerKey, sameWorkspace } from "./cloudHelpers";
import { defaultPlatform, type CloudPlatform } from "./cloudPlatform";
import type { AiHost, DesktopCloudState, Fetcher, RequestOptions } from "./cloudClientTypes";
import * as profile from "./profileCalls";
import {
  moveLegacyOwnKey,
  OWN_KEY_API,
  readOwnKeyFromKeyring,
  writeOwnKeyToKeyring,
  type OwnKeyVault,
} from "./ownAiKey";
import { mapReply } from "./replyMapping";
import { storableJson } from "./storableJson";
import type { SyncPass } from "./sync/syncContext";
import { SyncEngine, type ActivityTarget } from "./sync/syncEngine";
import type * as sharing from "./sharing/assignments";
import type { CollaborationMode } from "./sharing/sharedSnapshot";
import type * as friends from "./social/friends";

export type {
  AttachmentQuotaUsage,
  DesktopCloudState,
  Fetcher,
  RequestOptions,
} from "./cloudClientTypes";

export interface DesktopCloudOptions {
  fetch?: Fetcher;
  config?: BackendConfig;
  /** The clock in milliseconds. */
  now?: () => number;
  mainlandChina?: () => boolean;
  readSession?: () => Promise<string | null>;
  writeSession?: (text: string | null) => Promise<void>;
  /** Looks up a keyed text (locale, key, fallback) for the assistant's copy. */
  assistantCopyLookup?: (locale: string, key: string, fallback?: string) => string | undefined;
  /** The shell's sign-in listener, browser and attachment store. */
  platform?: CloudPlatform;
  /** The passes of a sync run, in order (the standard list when absent). */
  syncPasses?: readonly SyncPass[];
  /** The local store of attachment originals (the page's own when absent). */
  attachments?: BackupStore;
  /** The tasks of an account's drafts, whose attachments are backed up too. */
  draftTasksForAttachmentBackup?: (account: Account, owner: string) => Task[];
  /** The keyring item of the user's own AI-provider key. */
  ownKeyVault?: OwnKeyVault;
  /** Origin of the provider's API for the user's own key. */
  ownKeyApi?: string;
}

/** Calls a backend procedure by name with its arguments; answers the parsed reply. */
export type ProcedureTransport = (
  procedure: string,
  args: Record<string, unknown>,
) => Promise<unknown>;

const PROCEDURE_TIMEOUT_MS = 8_000;

/** Where a browser-preview page keeps its session text. */
export const PREVIEW_SESSION_KEY = "vellacor.desktop.preview.auth.v2";

// The AI calls and the prompts and tables behind them, the chat turn, the row and document
// syncs, shared tasks, the social calls and the drafts are chunks of their own, fetched on
// first use.
const rowSyncCalls = () => import("./sync/rowSync");
const syncChoiceCalls = () => import("./sync/syncChoice");
const assistantDocuments = () => import("./sync/assistantDocumentsPass");
const sharingCalls = () => import("./sharing/assignments");
const friendCalls = () => import("./social/friends");
const chatCalls = () => import("./social/chat");
const blockCalls = () => import("./social/blocks");
const socialClient = () => import("./social/socialClient");
const drafts = () => import("./drafts/draftDocuments");

function defaultReadSession(): Promise<string | null> {
  if (isDesktop) return invoke<string | null>("read_auth");
  return Promise.resolve(sessionStorage.getItem(PREVIEW_SESSION_KEY));
}

async function defaultWriteSession(text: string | null): Promise<void> {
  if (isDesktop) return invoke("write_auth", { session: text });
  if (text === null) sessionStorage.removeItem(PREVIEW_SESSION_KEY);
  else sessionStorage.setItem(PREVIEW_SESSION_KEY, text);
}

export class DesktopCloud implements AiHost {
  readonly fetcher: Fetcher;
  readonly config: BackendConfig;
  readonly now: () => number;
  readonly mainlandChina: () => boolean;
  readonly readSession: () => Promise<string | null>;
  readonly writeSession: (text: string | null) => Promise<void>;
  readonly assistantCopyLookup?: DesktopCloudOptions["assistantCopyLookup"];
  readonly platform: CloudPlatform;
  readonly attachments: BackupStore | undefined;
  readonly draftTasks: ((account: Account, owner: string) => Task[]) | undefined;
  readonly ownKeyVault: OwnKeyVault;
  readonly ownKeyApi: string;

  state: DesktopCloudState = {
    user: null,
    ready: false,
    sync: "disabled",
    lastSync: null,
    error: null,
  };
  readonly listeners = new Set<() => void>();

  // Session and guards (the sign-in operations keep these).
  session: AuthSession | null = null;
  epoch = 0;
  disposed = false;
  oauthCancel: (() => void) | null = null;
  authQueue: Promise<unknown> = Promise.resolve();
  credentialQueue: Promise<unknown> = Promise.resolve();
  refresh: Promise<AuthSession> | undefined;
  restorePending = false;
  restoring: Promise<void> | undefined;

  // Requests in flight.
  readonly controllers = new Set<AbortController>();
  readonly aiControllers = new Set<AbortController>();
  consentRevoked = new WeakSet<AbortController>();

  // Endpoints.
  readonly endpointFailedUntil = new Map<string, number>();
  endpointProbe: Promise<void> | undefined;

  // What belongs to the sync run.
  applyingRemote = false;
  offStore: (() => void) | undefined;
  /** Caches of the signed-in account, emptied by `cancelRequests`. */
  readonly accountCaches = new Set<{ clear(): void }>();
  readonly syncEngine: SyncEngine;
  /** What the attachment backup remembers of the account; a new one after every change. */
  attachmentConfirmationScope: ConfirmationScope = createConfirmationScope();

  // Constructing the client sends nothing.
  constructor(
    readonly store: WorkspaceStore,
    options: DesktopCloudOptions = {},
  ) {
    this.fetcher =
      options.fetch ?? (isDesktop ? nativeFetch : (url, init) => globalThis.fetch(url, init));
    this.config = options.config ?? BACKEND_CONFIG;
    this.now = options.now ?? Date.now;
    this.mainlandChina = options.mainlandChina ?? isMainlandChina;
    this.readSession = options.readSession ?? defaultReadSession;
    this.writeSession = options.writeSession ?? defaultWriteSession;
    this.assistantCopyLookup = options.assistantCopyLookup;
    this.platform = options.platform ?? defaultPlatform;
    this.attachments = options.attachments;
    this.draftTasks = options.draftTasksForAttachmentBackup;
    this.syncEngine = new SyncEngine(this, options.syncPasses);
    this.syncEngine.assignments = async () => (await sharingCalls()).assignmentHooks;
    this.ownKeyVault = options.ownKeyVault ?? {
      read: readOwnKeyFromKeyring,
      write: writeOwnKeyToKeyring,
    };
    this.ownKeyApi = (options.ownKeyApi ?? OWN_KEY_API).replace(/\/+$/, "");
  }

  readOwnKey = (): Promise<string | null> => this.ownKeyVault.read();

  // --- published state -------------------------------------------------------------------

  getSnapshot = (): DesktopCloudState => this.state;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  publish(patch: Partial<DesktopCloudState>): void {
    this.state = { ...this.state, ...patch };
    for (const listener of [...this.listeners]) listener();
  }

  // --- the account guard -------------------------------------------------------------------

  /** Throws `accountChanged` once the client was disposed, the epoch moved or the owner changed. */
  ensure(epoch: number, owner?: string): void {
    if (this.disposed || epoch !== this.epoch) throw new DesktopCloudError("accountChanged");
    if (owner !== undefined && this.store.getSnapshot().data.owner !== owner) {
      throw new DesktopCloudError("accountChanged");
    }
  }

  /** Like `ensure`, and also stops when cloud sync of the account was switched off. */
  ensureSync(epoch: number, owner: string): void {
    this.ensure(epoch, owner);
    if (this.store.getSnapshot().data.accounts[owner]?.cloudSyncEnabled === false) {
      throw new DesktopCloudError("accountChanged");
    }
  }

  /** The signed-in user's id; `auth` unless that user owns the current workspace account. */
  userId(): string {
    const id = this.state.user?.id;
    if (typeof id !== "string" || this.store.getSnapshot().data.owner !== ownerKey(id)) {
      throw new DesktopCloudError("auth");
    }
    return id;
  }

  /** Ends everything that belongs to the current account. */
  cancelRequests(): void {
    for (const cache of this.accountCaches) cache.clear();
    this.attachmentConfirmationScope = createConfirmationScope();
    this.epoch += 1;
    for (const controller of this.controllers) controller.abort();
    this.controllers.clear();
    this.syncEngine.cancelPendingStart();
    if (this.state.refusedTasks?.length) this.publish({ refusedTasks: [] });
  }

  // --- endpoints ---------------------------------------------------------------------------

  endpointCandidates(): string[] {
    return endpointCandidates(this.config, this.mainlandChina());
  }

  markEndpoint(origin: string, ok: boolean): void {
    if (ok) this.endpointFailedUntil.delete(origin);
    else this.endpointFailedUntil.set(origin, this.now() + ENDPOINT_FAILURE_MS);
  }

  /** The endpoint for the next attempt; `server` when the configuration is unusable. */
  base(): string {
    const candidates = this.endpointCandidates();
    const until = (origin: string) => this.endpointFailedUntil.get(origin) ?? 0;
    let chosen = candidates[0];
    if (candidates.length > 1) {
      const now = this.now();
      chosen =
        candidates.find((origin) => until(origin) <= now) ??
        candidates.reduce((best, origin) => (until(origin) < until(best) ? origin : best));
    }
    if (!chosen || !isBackendOrigin(chosen) || !this.config.anonKey) {
      throw new DesktopCloudError("server");
    }
    return chosen;
  }

  /** Asks every candidate once for its health, so the first requests avoid a dead one. */
  probeEndpoints(): Promise<void> {
    const candidates = this.endpointCandidates();
    if (candidates.length < 2) return Promise.resolve();
    this.endpointProbe ??= Promise.all(
      candidates.map(async (origin) => {
        const controller = new AbortController();
        const timer = setTimeout(() => controller.abort(), ENDPOINT_PROBE_TIMEOUT_MS);
        try {
          const reply = await this.fetcher(`${origin}/auth/v1/health`, {
            method: "HEAD",
            signal: controller.signal,
          });
          this.markEndpoint(origin, !isGatewayFailure(reply));
        } catch {
          this.markEndpoint(origin, false);
        } finally {
          clearTimeout(timer);
        }
      }),
    ).then(() => undefined);
    return this.endpointProbe;
  }

  /** A stored address of one known origin, moved to the endpoint now in use. */
  reachableUrl(url: string): string {
    let chosen: string;
    try {
      chosen = this.base();
    } catch {
      return url;
    }
    const known = [this.config.url.replace(/\/+$/, ""), ...parseEndpointList(this.config.chinaUrl)];
    for (const origin of known) {
      if (!origin || origin === chosen) continue;
      if (url === origin || url.startsWith(`${origin}/`)) return chosen + url.slice(origin.length);
    }
    return url;
  }

  // --- requests ----------------------------------------------------------------------------

  /** One backend call: the parsed JSON reply (null when empty) or, with `binary`, a blob. */
  async request<T = any>(path: string, options: RequestOptions = {}): Promise<T> {
    const method = options.method ?? "GET";
    const anonymous = options.anonymous === true;
    const identityCheck =
      options.identityCheck === true && path === "/auth/v1/user" && options.method === undefined;
    const owner = anonymous || identityCheck ? undefined : ownerKey(this.session?.user.id ?? "");
    const epoch = this.epoch;
    const controller = new AbortController();
    const callerSignal = options.signal;
    const onCallerAbort = () => controller.abort();
    const aiRequest = options.headers?.["X-Vellacor-AI-Consent"] === "1";
    let origin: string | undefined;
    let timer: ReturnType<typeof setTimeout> | undefined;
    let timedOut = false;
    try {
      if (!anonymous) this.ensure(epoch, owner);
      if (callerSignal?.aborted) controller.abort();
      else callerSignal?.addEventListener("abort", onCallerAbort);
      this.controllers.add(controller);
      if (aiRequest) this.aiControllers.add(controller);

      const failover =
        (path.startsWith("/auth/v1/") && method === "GET") ||
        (method === "POST" &&
          path === "/auth/v1/token?grant_type=password" &&
          options.rawBody === undefined);
      const bearer = anonymous ? this.config.anonKey : await session.token(this);
      this.ensure(epoch, owner);
      if (this.consentRevoked.has(controller)) throw new DesktopCloudError("consent");

      const headers: Record<string, string> = {
        apikey: this.config.anonKey,
        Authorization: `Bearer ${bearer}`,
        "Content-Type": "application/json",
        "X-Vellacor-Version": CLIENT_VERSION,
        ...options.headers,
      };
      const encode = path.startsWith("/rest/v1/") ? storableJson : JSON.stringify;
      const body =
        options.rawBody ?? (options.body === undefined ? undefined : encode(options.body));
      const tried = new Set<string>();
      for (;;) {
        origin = this.base();
        tried.add(origin);
        const attempt = new AbortController();
        if (controller.signal.aborted) attempt.abort();
        const onRequestAbort = () => attempt.abort();
        controller.signal.addEventListener("abort", onRequestAbort);
        timedOut = false;
        timer = setTimeout(() => {
          timedOut = true;
          attempt.abort();
        }, options.timeout ?? REQUEST_TIMEOUT_MS);
        let reply: Response;
        let payload: string | Blob;
        try {
          reply = await this.fetcher(origin + path, {
            method,
            headers,
            body,
            signal: attempt.signal,
          });
          payload = reply.ok && options.binary ? await reply.blob() : await reply.text();
        } catch (error) {
          this.ensure(epoch, owner);
          if (controller.signal.aborted || this.consentRevoked.has(controller)) throw error;
          this.markEndpoint(origin, false);
          if (failover && !tried.has(this.base())) continue;
          throw error;
        } finally {
          clearTimeout(timer);
          controller.signal.removeEventListener("abort", onRequestAbort);
        }
        this.ensure(epoch, owner);
        const gateway = isGatewayFailure(reply);
        this.markEndpoint(origin, !gateway);
        if (gateway && failover && !tried.has(this.base())) continue;
        if (typeof payload !== "string") {
          this.ensure(epoch, owner);
          return payload as T;
        }
        const rawJson = options.rawBody === undefined ? options.body : undefined;
        return mapReply({ method, path, body: rawJson }, reply.status, payload) as T;
      }
    } catch (error) {
      this.ensure(epoch, owner);
      if (error instanceof DesktopCloudError) throw error;
      if (this.consentRevoked.has(controller)) throw new DesktopCloudError("consent");
      const callerAborted = callerSignal?.aborted === true;
      if (origin !== undefined && !callerAborted) this.markEndpoint(origin, false);
      if (callerAborted) throw new DesktopCloudError("accountChanged");
      if (controller.signal.aborted || timedOut) throw new DesktopCloudError("timeout");
      throw new DesktopCloudError("network");
    } finally {
      clearTimeout(timer);
      callerSignal?.removeEventListener("abort", onCallerAbort);
      this.controllers.delete(controller);
      this.aiControllers.delete(controller);
    }
  }

  // --- the store ---------------------------------------------------------------------------

  /** Applies a change that came from the backend; an equal result changes nothing. */
  updateRemote(change: (workspace: Workspace) => Workspace): void {
    this.applyingRemote = true;
    try {
      this.store.update((current) => {
        const next = change(current);
        return sameWorkspace(next, current) ? current : next;
      });
    } finally {
      this.applyingRemote = false;
    }
  }

  /** Stores the account's AI consent; withdrawing it stops the AI requests in flight. */
  setAIConsent(consent: boolean): void {
    this.store.update((workspace) => {
      const account = workspace.accounts[workspace.owner];
      return {
        ...workspace,
        accounts: account
          ? { ...workspace.accounts, [workspace.owner]: { ...account, aiConsent: consent } }
          : workspace.accounts,
        settings: { ...workspace.settings, aiConsent: consent },
      };
    });
    if (consent) return;
    for (const controller of this.aiControllers) {
      this.consentRevoked.add(controller);
      controller.abort();
    }
  }

  // --- start and end -----------------------------------------------------------------------

  /** Called once at start-up without waiting; never fails. */
  async initialize(): Promise<void> {
    await moveLegacyOwnKey(this.store, this.ownKeyVault);
    await session.serializeAuth(this, async () => {
      if (this.disposed) return;
      try {
        await session.purgeDeletedAccounts(this);
        await this.probeEndpoints();
        await session.restoreSession(this);
      } catch (error) {
        session.failRestore(this, error);
      }
      if (!this.disposed) this.publish({ ready: true });
    });
    if (this.disposed) return;
    await this.watchOwner();
    if (this.state.user) await this.sync(false).catch(() => {});
  }

  // A change of the workspace's owner ends the work of the account it leaves; a local edit of
  // a synchronised record asks for a sync run.
  private async watchOwner(): Promise<void> {
    const stop = await this.syncEngine.watchChanges();
    if (this.disposed) stop();
    else this.offStore = stop;
  }

  dispose(): void {
    this.disposed = true;
    this.cancelRequests();
    this.offStore?.();
    this.offStore = undefined;
    this.syncEngine.dispose();
    this.listeners.clear();
  }

  // --- sync runs (sync/) -------------------------------------------------------------------

  /** The run that serves this request: forced (the default) for explicit requests. */
  sync = (forced = true): Promise<void> => this.syncEngine.sync(forced);
  scheduleSync = (edit = false): void => this.syncEngine.scheduleSync(edit);
  automaticSyncActive = (): boolean => this.syncEngine.automaticSyncActive();
  startScheduler = (target?: ActivityTarget): void => this.syncEngine.startScheduler(target);
  /** Runs a view's task at once and every interval while the user is active; answers the stop. */
  pollWhileActive = (task: () => Promise<unknown>, intervalMs: number): (() => void) =>
    this.syncEngine.pollWhileActive(task, intervalMs);
  setCloudSync = (enabled: boolean): Promise<void> => this.syncEngine.setCloudSync(enabled);
  syncChoice = async (forceRead = true): Promise<void> =>
    (await syncChoiceCalls()).syncChoice(this, this.syncEngine.caches, forceRead);
  /** The assistant's persona, memories and recent thread, synced now (the assistant view). */
  syncAssistantV3 = async () => (await assistantDocuments()).syncAssistantV3(this);

  /** The backend's procedures for the signed-in owner of the current account. */
  parcelTransport(): ProcedureTransport {
    this.userId();
    const epoch = this.epoch;
    const owner = this.store.getSnapshot().data.owner;
    return async (procedure, args) => {
      this.ensure(epoch, owner);
      const reply = await this.request(`/rest/v1/rpc/${encodeURIComponent(procedure)}`, {
        method: "POST",
        body: args,
        timeout: PROCEDURE_TIMEOUT_MS,
      });
      this.ensure(epoch, owner);
      return reply;
    };
  }

  // --- friends, chat, blocks and reports (social/) ---------------------------------------

  /** A backend procedure of the signed-in user, answering its parsed result. */
  cloudRpc = async <T = unknown>(name: string, args: Record<string, unknown> = {}) =>
    (await socialClient()).rpc<T>(this, name, args);
  /** The user's friendships, newest first, each with the other party's profile. */
  friends = async (): Promise<friends.Friendship[]> => (await friendCalls()).listFriends(this);
  searchFriends = async (query: string) => (await friendCalls()).searchFriends(this, query);
  requestFriend = async (other: string) => (await friendCalls()).requestFriend(this, other);
  respondFriend = async (id: string, accept: boolean) =>
    (await friendCalls()).respondFriend(this, id, accept);
  removeFriend = async (id: string) => (await friendCalls()).removeFriend(this, id);
  useInvite = async (code: string) => (await friendCalls()).useInvite(this, code);
  createInvite = async () => (await friendCalls()).createInvite(this);
  /** A page of the chat with the peer, oldest first: the newest, or the one before `before`. */
  messages = async (peer: string, before?: string) =>
    (await chatCalls()).listMessages(this, peer, before);
  sendMessage = async (peer: string, text: string) =>
    (await chatCalls()).sendMessage(this, peer, text);
  sendImage = async (peer: string, file: File) => (await chatCalls()).sendImage(this, peer, file);
  chatImageUrl = async (path: string) => (await chatCalls()).chatImageUrl(this, path);
  blockUser = async (other: string) => (await blockCalls()).blockUser(this, other);
  blockedUsers = async () => (await blockCalls()).blockedUsers(this);
  unblockUser = async (other: string) => (await blockCalls()).unblockUser(this, other);
  reportUser = async (other: string, reason: string, details?: string | null) =>
    (await blockCalls()).reportUser(this, other, reason, details);

  // --- shared tasks (sharing/assignments.ts) ------------------------------------------------

  /** The user's shared-task rows, folded into the account; answers the rows, newest first. */
  assignments = async () => (await sharingCalls()).assignments(this);
  shareTask = async (task: Task, friendId: string, mode: CollaborationMode) =>
    (await sharingCalls()).shareTask(this, task, friendId, mode);
  respondAssignment = async (row: sharing.TaskAssignment, accept: boolean) =>
    (await sharingCalls()).respondAssignment(this, row, accept);
  cancelAssignment = async (id: string) => (await sharingCalls()).cancelAssignment(this, id);
  completeAssignment = async (id: string, completed: boolean) =>
    (await sharingCalls()).completeAssignment(this, id, completed);
  nudgeAssignment = async (id: string) => (await sharingCalls()).nudgeAssignment(this, id);

  // --- account session (accountSession.ts) -------------------------------------------------

  login = (email: string, password: string) => session.login(this, email, password);
  signup = (email: string, password: string, name: string) =>
    session.signup(this, email, password, name);
  resetPassword = (email: string) => session.resetPassword(this, email);
  verifyPasswordReset = (email: string, code: string, password: string) =>
    session.verifyPasswordReset(this, email, code, password);
  requestEmailChange = (address: string) => session.requestEmailChange(this, address);
  refreshAccountUser = () => session.refreshAccountUser(this);
  oauth = (provider: string) => session.oauth(this, provider);
  cancelOAuth = () => session.cancelOAuth(this);
  logout = () => session.logout(this);
  deleteAccount = () => session.deleteAccount(this);
  retryRestore = () => session.retryRestore(this);
  token = () => session.token(this);
  serializeAuth = <T>(step: () => Promise<T>) => session.serializeAuth(this, step);
  saveAccountUser = (user: unknown, id: string, epoch: number, owner: string) =>
    session.saveAccountUser(this, user, id, epoch, owner);

  // --- profile (profileCalls.ts) -----------------------------------------------------------

  updateProfile = (name: string) => profile.updateProfile(this, name);
  getPresencePrivacy = () => profile.getPresencePrivacy(this);
  setPresenceHidden = (hidden: boolean) => profile.setPresenceHidden(this, hidden);
  fetchMyGender = () => profile.fetchMyGender(this);
  setMyGender = (gender: profile.Gender) => profile.setMyGender(this, gender);

  // --- calls of features that are not part of this client yet ------------------------------

  // --- diary and expense rows (sync/rowSync.ts) -------------------------------------------

  /** The signed-in user's diary rows written since the cursor (one page). */
  fetchDiaryRows = async (cursor: string | null | undefined) =>
    (await rowSyncCalls()).fetchDiaryRows(this, cursor);
  /** Stores diary rows; an empty list needs no request. */
  upsertDiaryRows = async (rows: readonly unknown[]) =>
    (await rowSyncCalls()).upsertDiaryRows(this, rows);
  /** One diary exchange for the diary panel's sync button. */
  syncDiary = async () => (await rowSyncCalls()).syncDiaryNow(this);
  /** The signed-in user's expense rows written since the cursor (one page). */
  fetchExpenseRows = async (cursor: string | null | undefined) =>
    (await rowSyncCalls()).fetchExpenseRows(this, cursor);
  /** Stores expense rows; an empty list needs no request. */
  upsertExpenseRows = async (rows: readonly unknown[]) =>
    (await rowSyncCalls()).upsertExpenseRows(this, rows);

  // --- attachments (attachmentCalls.ts) -----------------------------------------------------

  /** The local store of originals: the given one, else the page's (a chunk of its own). */
  async attachmentStore(): Promise<BackupStore> {
    if (this.attachments) return this.attachments;
    return (await import("../attachments/localAttachmentStore")).localAttachmentStore;
  }

  /** The tasks of the account's drafts: the given reader, else the drafts' own (fetched on
   * first use). */
  async attachmentDraftTasks(account: Account, owner: string): Promise<Task[]> {
    const read = this.draftTasks ?? (await drafts()).draftTasksForAttachmentBackup;
    return read(account, owner);
  }

  fetchCloudAttachmentInventory = () => attachmentCalls.fetchCloudAttachmentInventory(this);
  deleteCloudAttachmentBackups = (
    items: Parameters<typeof attachmentCalls.deleteCloudAttachmentBackups>[1],
  ) => attachmentCalls.deleteCloudAttachmentBackups(this, items);
  saveAttachmentSyncWindow = (days: unknown) =>
    attachmentCalls.saveAttachmentSyncWindow(this, days);
  /** Uploads a wish or diary photo; answers the address it can be shown from. */
  uploadAccountAttachmentBlob = (path: string, file: Blob, mimeType: string) =>
    attachmentCalls.uploadAccountAttachmentBlob(this, path, file, mimeType);
  /** A signed address for showing a stored photo (created only when asked for). */
  signAccountAttachmentUrl = (path: string) => attachmentCalls.signAccountAttachmentUrl(this, path);
}
