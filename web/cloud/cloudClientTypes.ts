// The shapes the cloud client shares with its parts and its readers: its published state,
// the options of one request, and what the sign-in operations use of the client.
import type { WorkspaceStore } from "../tasks/store/workspaceStore";
import type { AuthSession, AuthUser } from "./authSession";
import type { CloudPlatform } from "./cloudPlatform";

export interface AttachmentQuotaUsage {
  usedBytes: number;
  limitBytes: number;
  objectCount: number;
}

export interface DesktopCloudState {
  /** The signed-in user's record, null when nobody is signed in. */
  user: AuthUser | null;
  /** False until the stored sign-in was restored or given up. */
  ready: boolean;
  sync: "disabled" | "syncing" | "idle" | "error";
  /** Time of the last finished sync run. */
  lastSync: string | null;
  /** The code of the last failure, null after a success. */
  error: string | null;
  attachmentQuotaExceeded?: boolean;
  attachmentQuotaUsage?: AttachmentQuotaUsage;
  /** Titles of tasks the backend refused in the last sync run. */
  refusedTasks?: string[];
}

export type Fetcher = (url: string, init: RequestInit) => Promise<Response>;

export interface RequestOptions {
  method?: string;
  /** A value sent as JSON text. */
  body?: unknown;
  /** A body sent as it is; wins over `body`. */
  rawBody?: BodyInit;
  /** Applied after the standard headers, so they may replace them. */
  headers?: Record<string, string>;
  /** With the client key as bearer, without a session and the account check. */
  anonymous?: boolean;
  /** With a GET of /auth/v1/user: only the epoch is checked, not the owner. */
  identityCheck?: boolean;
  /** Time limit of one attempt, in milliseconds. */
  timeout?: number;
  signal?: AbortSignal;
  /** A success reply's body as a blob. */
  binary?: boolean;
}

/** What the sign-in operations use of the client (accountSession.ts). */
export interface SessionHost {
  readonly store: WorkspaceStore;
  readonly now: () => number;
  readonly readSession: () => Promise<string | null>;
  readonly writeSession: (text: string | null) => Promise<void>;
  readonly platform: CloudPlatform;
  state: DesktopCloudState;
  session: AuthSession | null;
  epoch: number;
  disposed: boolean;
  oauthCancel: (() => void) | null;
  authQueue: Promise<unknown>;
  credentialQueue: Promise<unknown>;
  refresh: Promise<AuthSession> | undefined;
  restorePending: boolean;
  restoring: Promise<void> | undefined;
  publish(patch: Partial<DesktopCloudState>): void;
  ensure(epoch: number, owner?: string): void;
  userId(): string;
  cancelRequests(): void;
  base(): string;
  request<T = any>(path: string, options?: RequestOptions): Promise<T>;
  sync(forced?: boolean): Promise<void>;
}

/** What the assistant's AI calls use of the client beyond the sign-in operations. */
export interface AiHost extends SessionHost {
  readonly fetcher: Fetcher;
  /** Requests in flight that carry AI consent; withdrawing consent aborts them. */
  readonly aiControllers: Set<AbortController>;
  /** Every request in flight of the current account; a sign-out aborts them. */
  readonly controllers: Set<AbortController>;
  consentRevoked: WeakSet<AbortController>;
  /** The user's own key from the keyring, null when none is stored or it cannot be read. */
  readonly readOwnKey: () => Promise<string | null>;
  /** Origin of the AI provider's API that the user's own key is for. */
  readonly ownKeyApi: string;
}
