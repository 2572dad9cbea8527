// The cloud client as the rest of the page sees it. Until accounts and sync exist it is
// signed out for good: it becomes ready, makes no requests, and refuses every cloud and
// assistant call as a missing sign-in.
import type { WorkspaceStore } from "../tasks/store/workspaceStore";
import { DesktopCloudError } from "./cloudError";

export interface AttachmentQuotaUsage {
  usedBytes: number;
  limitBytes: number;
  objectCount: number;
}

export interface DesktopCloudState {
  /** Nobody can sign in yet. */
  user: null;
  ready: boolean;
  sync: "idle" | "syncing" | "error";
  /** Time of the last finished sync run. */
  lastSync: string | null;
  attachmentQuotaExceeded: boolean;
  attachmentQuotaUsage: AttachmentQuotaUsage | null;
}

export interface DesktopCloudOptions {
  /** Looks up a keyed text (locale, key, fallback) for the assistant's copy. */
  assistantCopyLookup?: (locale: string, key: string, fallback?: string) => string | undefined;
}

function signedOut(): Promise<never> {
  return Promise.reject(new DesktopCloudError("auth"));
}

export class DesktopCloud {
  private state: DesktopCloudState = {
    user: null,
    ready: false,
    sync: "idle",
    lastSync: null,
    attachmentQuotaExceeded: false,
    attachmentQuotaUsage: null,
  };
  private readonly listeners = new Set<() => void>();

  // Constructing the client starts nothing.
  constructor(
    readonly store: WorkspaceStore,
    readonly options: DesktopCloudOptions = {},
  ) {}

  getSnapshot = (): DesktopCloudState => this.state;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  /** Called once at start-up without waiting; never fails. */
  async initialize(): Promise<void> {
    if (this.state.ready) return;
    this.state = { ...this.state, ready: true };
    for (const listener of [...this.listeners]) listener();
  }

  request(_path: string, _options?: unknown): Promise<never> {
    return signedOut();
  }

  /** The signed-in user's changed expense rows; nobody is signed in. */
  fetchExpenseRows(_cursor: string | null): Promise<unknown[]> {
    return signedOut();
  }

  /** Stores expense rows; an empty list needs no request. */
  upsertExpenseRows(rows: readonly unknown[]): Promise<unknown[]> {
    return rows.length === 0 ? Promise.resolve([]) : signedOut();
  }

  extractText(_text: string, _locale: string, _options?: unknown): Promise<never> {
    return signedOut();
  }

  extractPhoto(_image: Blob, _locale: string, _options?: unknown): Promise<never> {
    return signedOut();
  }

  transcribeVoice(_recording: Blob, _locale: string, _options?: unknown): Promise<never> {
    return signedOut();
  }

  /** The assistant service's short weekly portrait for the request text. */
  askWeeklyPortrait(_request: string, _ownKey?: string | null): Promise<string> {
    return signedOut();
  }

  /** Uploads a wish or diary photo; answers the address it can be shown from. */
  uploadAccountAttachmentBlob(_path: string, _file: Blob, _mimeType: string): Promise<string> {
    return signedOut();
  }

  /** A signed address for showing a stored photo. */
  signAccountAttachmentUrl(_path: string): Promise<string> {
    return signedOut();
  }
}
