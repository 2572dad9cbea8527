// The page's update state: the platform's newest release from the maker's version
// manifest, checked at most every six hours after a success and every thirty minutes after
// a failure, unless the user asks; and the snooze of the update banner.
import { isDesktop, isLinuxShell } from "../shell/bridge";
import { nativeFetch } from "../shell/nativeFetch";
import { fetchBoundedJson, type FetchFunction } from "../shell/boundedFetch";
import { isPageVisible, pageStorage } from "../shell/pageEnvironment";
import {
  MANIFEST_URLS,
  SNOOZE_MS,
  VERSION_LIMIT_BYTES,
  parseVersionManifest,
  readSnooze,
  storeSnooze,
  type Release,
  type Snooze,
  type UpdatePlatform,
} from "./versionManifest";

export const CHECK_AFTER_SUCCESS_MS = 21_600_000;
export const CHECK_AFTER_FAILURE_MS = 1_800_000;
export const CHECK_EVERY_MS = 3_600_000;

export interface UpdateState {
  /** undefined until found; null when this platform gets no updates. */
  platform: UpdatePlatform | null | undefined;
  release: Release | null;
  checking: boolean;
  failed: boolean;
  snooze: Snooze | null;
}

export interface UpdateStoreOptions {
  detectPlatform: () => UpdatePlatform | null;
  fetch: FetchFunction;
  manifestUrls?: Record<UpdatePlatform, string>;
  storage?: () => Storage | undefined;
  now?: () => number;
  isVisible?: () => boolean;
}

export type UpdateStore = ReturnType<typeof createUpdateStore>;

/**
 * The platform whose builds the maker publishes: inside the shell by the user agent. The
 * maker publishes no Linux build, so inside the Linux shell there is none, as outside it.
 */
export function updatePlatform(inShell: boolean, linuxShell: boolean, userAgent: string) {
  if (!inShell || linuxShell) return null;
  if (userAgent.toLowerCase().includes("windows nt")) return "windows";
  if (userAgent.includes("Macintosh")) return "macos";
  return null;
}

export function createUpdateStore(options: UpdateStoreOptions) {
  const storage = options.storage ?? pageStorage;
  const now = options.now ?? Date.now;
  const isVisible = options.isVisible ?? isPageVisible;
  const urls = options.manifestUrls ?? MANIFEST_URLS;
  const listeners = new Set<() => void>();
  let state: UpdateState = {
    platform: undefined,
    release: null,
    checking: false,
    failed: false,
    snooze: null,
  };
  let nextAllowed: number | null = null;

  const set = (change: Partial<UpdateState>) => {
    state = { ...state, ...change };
    for (const listener of [...listeners]) listener();
  };

  /** A check not asked for waits for the next allowed time, unless that lies over six hours ahead. */
  const waiting = (at: number) =>
    nextAllowed !== null && at < nextAllowed && nextAllowed - at <= CHECK_AFTER_SUCCESS_MS;

  return {
    getSnapshot: () => state,
    subscribe(listener: () => void) {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },
    /** Finds the platform and reads the snooze, once per page; answers the platform. */
    start(): UpdatePlatform | null {
      if (state.platform === undefined) {
        const platform = options.detectPlatform();
        set({ platform, snooze: platform ? readSnooze(storage()) : null });
      }
      return state.platform ?? null;
    },
    async check(userAsked = false): Promise<void> {
      const platform = state.platform;
      if (!platform || state.checking) return;
      if (!userAsked && (!isVisible() || waiting(now()))) return;
      set({ checking: true });
      try {
        const value = await fetchBoundedJson(
          urls[platform],
          "Version manifest",
          options.fetch,
          VERSION_LIMIT_BYTES,
        );
        const release = parseVersionManifest(value, platform);
        nextAllowed = now() + CHECK_AFTER_SUCCESS_MS;
        set({ release, failed: false, checking: false });
      } catch {
        nextAllowed = now() + CHECK_AFTER_FAILURE_MS;
        set({ failed: true, checking: false });
      }
    },
    /** Hides the banner for this version until the same time tomorrow. */
    snooze(version: string) {
      const snooze = { version, until: now() + SNOOZE_MS };
      storeSnooze(storage(), snooze);
      set({ snooze });
    },
  };
}

/** The page's one update state. */
export const updateStore = createUpdateStore({
  detectPlatform: () =>
    updatePlatform(
      isDesktop,
      isLinuxShell,
      typeof navigator === "undefined" ? "" : navigator.userAgent,
    ),
  fetch: nativeFetch,
});
