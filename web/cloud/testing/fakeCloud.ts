// A cloud client over a scripted fetch, a manual clock, a vault in memory and a fake shell, for
// tests of the client itself and of the features built on it.
import { createWorkspaceStore, type WorkspaceStore } from "../../tasks/store/workspaceStore";
import { createWorkspace } from "../../tasks/workspace";
import type { Workspace } from "../../tasks/workspaceTypes";
import type { BackendConfig } from "../backendConfig";
import type { CloudPlatform } from "../cloudPlatform";
import { DesktopCloud, type DesktopCloudOptions } from "../desktopCloud";

export const TEST_CONFIG: BackendConfig = {
  url: "https://backend.test",
  anonKey: "anon-key",
  chinaUrl: "https://cn1.test,https://cn2.test,https://cn3.test",
};

export const USER_ID = "0b8a3f8e-3c1d-4c5e-9a7f-2d6c8e4b1a90";
export const OTHER_ID = "7f1e2d3c-4b5a-4968-8776-655443322110";

export interface SentRequest {
  url: string;
  method: string;
  headers: Record<string, string>;
  body: unknown;
}

/** A reply: status and JSON body, or a thrown failure, or a promise of either. */
export type Answer =
  | { status: number; body?: unknown; headers?: Record<string, string> }
  | Error
  | Promise<{ status: number; body?: unknown; headers?: Record<string, string> }>;

export type Route = (request: SentRequest) => Answer | undefined;

export function sessionReply(nowMs: number, id = USER_ID, ttlSeconds = 3600) {
  return {
    access_token: `access-${id}-${nowMs}`,
    refresh_token: `refresh-${id}-${nowMs}`,
    token_type: "bearer",
    expires_in: ttlSeconds,
    expires_at: Math.floor(nowMs / 1000) + ttlSeconds,
    user: { id, email: "ada@example.test" },
  };
}

export interface FakeCloud {
  cloud: DesktopCloud;
  store: WorkspaceStore;
  sent: SentRequest[];
  /** Routes tried newest first; the first that answers wins. */
  route(route: Route): void;
  clock: { now: number };
  vault: { text: string | null; writes: (string | null)[]; failRead?: unknown };
  platform: CloudPlatform & { emit(event: "callback" | "timeout", url?: string): void };
  opened: string[];
  cancelled: number;
}

function abortable(answer: Answer, signal: AbortSignal | null | undefined): Promise<Response> {
  return new Promise((resolve, reject) => {
    const onAbort = () => reject(new DOMException("aborted", "AbortError"));
    if (signal?.aborted) return onAbort();
    signal?.addEventListener("abort", onAbort);
    Promise.resolve(answer).then((reply) => {
      if (reply instanceof Error) return reject(reply);
      const text = reply.body === undefined ? "" : JSON.stringify(reply.body);
      const body = [204, 205, 304].includes(reply.status) ? null : text;
      resolve(new Response(body, { status: reply.status, headers: reply.headers }));
    }, reject);
  });
}

export function fakeCloud(
  options: DesktopCloudOptions & {
    workspace?: Workspace;
    flush?: () => boolean;
    /** Sync runs really run; without it `sync` does nothing, for tests of other calls. */
    runSync?: boolean;
  } = {},
): FakeCloud {
  const clock = { now: Date.parse("2026-05-04T09:00:00Z") };
  const routes: Route[] = [];
  const sent: SentRequest[] = [];
  const vault: FakeCloud["vault"] = { text: null, writes: [] };
  const listeners = { callback: new Set<(url: string) => void>(), timeout: new Set<() => void>() };
  const opened: string[] = [];
  const store = createWorkspaceStore(options.workspace ?? createWorkspace("en"), async () => {});
  // A test may make the store's writes fail.
  const flush = store.flush.bind(store);
  store.flush = async () => (options.flush && !options.flush() ? false : flush());
  const fake = {} as FakeCloud;
  const platform: FakeCloud["platform"] = {
    isDesktop: true,
    startOAuthLoopback: async () => ({ redirectUri: "http://127.0.0.1:53682/callback" }),
    cancelOAuthLoopback: async () => {
      fake.cancelled += 1;
    },
    onOAuthCallback: async (handler) => {
      listeners.callback.add(handler);
      return () => listeners.callback.delete(handler);
    },
    onOAuthTimeout: async (handler) => {
      listeners.timeout.add(handler);
      return () => listeners.timeout.delete(handler);
    },
    openExternal: async (url) => {
      opened.push(url);
    },
    reauthorizeApple: () => Promise.reject("unavailable"),
    purgeLocalAttachmentOwner: async () => {},
    emit(event, url = "") {
      if (event === "callback") for (const handler of [...listeners.callback]) handler(url);
      else for (const handler of [...listeners.timeout]) handler();
    },
  };
  const fetcher = async (url: string, init: RequestInit) => {
    const request: SentRequest = {
      url,
      method: init.method ?? "GET",
      headers: { ...(init.headers as Record<string, string>) },
      body: typeof init.body === "string" ? JSON.parse(init.body) : init.body,
    };
    sent.push(request);
    for (const route of [...routes].reverse()) {
      const answer = route(request);
      if (answer !== undefined) return abortable(answer, init.signal);
    }
    return abortable({ status: 404, body: { error: "not_found" } }, init.signal);
  };
  const cloud = new DesktopCloud(store, {
    fetch: fetcher,
    config: TEST_CONFIG,
    now: () => clock.now,
    mainlandChina: () => false,
    readSession: async () => {
      if (vault.failRead !== undefined) throw vault.failRead;
      return vault.text;
    },
    writeSession: async (text) => {
      vault.writes.push(text);
      vault.text = text;
    },
    platform,
    ...options,
  });
  if (!options.runSync) cloud.sync = async () => {};
  Object.assign(fake, {
    cloud,
    store,
    sent,
    route: (route: Route) => routes.push(route),
    clock,
    vault,
    platform,
    opened,
    cancelled: 0,
  });
  return fake;
}

/** A route for one method and path (with its query), relative to any endpoint. */
export function on(method: string, path: string, answer: (request: SentRequest) => Answer): Route {
  return (request) => {
    const url = new URL(request.url);
    return request.method === method && url.pathname + url.search === path
      ? answer(request)
      : undefined;
  };
}

/** Lets every pending promise callback run. */
export function settle(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 0));
}

/** A fake client signed in as USER_ID with a token good for an hour; nothing recorded yet. */
export async function signedInFake(
  options: Parameters<typeof fakeCloud>[0] = {},
): Promise<FakeCloud> {
  const fake = fakeCloud(options);
  await fake.cloud.initialize();
  fake.route(
    on("POST", "/auth/v1/token?grant_type=password", () => ({
      status: 200,
      body: sessionReply(fake.clock.now),
    })),
  );
  await fake.cloud.login("ada@example.test", "correct horse");
  fake.sent.length = 0;
  return fake;
}
