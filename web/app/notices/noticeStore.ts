// The page's notice state: the maker's current notice and the ids the user dismissed,
// refreshed at most every five minutes while the page is visible inside the shell.
import { isDesktop, isLinuxShell, isMacOS } from "../../shell/bridge";
import { MAKER_SITE } from "../../shell/deployment";
import { nativeFetch } from "../../shell/nativeFetch";
import { fetchBoundedJson, type FetchFunction } from "../../shell/boundedFetch";
import {
  NOTICE_LIMIT_BYTES,
  parseNoticeManifest,
  readDismissed,
  storeDismissed,
  type RemoteNoticeData,
} from "./noticeManifest";
import { isPageVisible, pageStorage } from "../../shell/pageEnvironment";

export const NOTICE_URL = `https://${MAKER_SITE}/downloads/notice.json`;
export const NOTICE_REFRESH_MS = 300_000;

export interface NoticeState {
  notice: RemoteNoticeData | null;
  dismissed: readonly string[];
}

export interface NoticeStoreOptions {
  url: string;
  fetch: FetchFunction;
  /** The platform a notice's `platforms` list must name. */
  platform: string;
  /** Whether anything is fetched at all (only inside the shell). */
  enabled: boolean;
  storage?: () => Storage | undefined;
  now?: () => number;
  isVisible?: () => boolean;
}

export type NoticeStore = ReturnType<typeof createNoticeStore>;

export function createNoticeStore(options: NoticeStoreOptions) {
  const storage = options.storage ?? pageStorage;
  const now = options.now ?? Date.now;
  const isVisible = options.isVisible ?? isPageVisible;
  const listeners = new Set<() => void>();
  let state: NoticeState = { notice: null, dismissed: [] };
  let running = false;
  let lastStart: number | null = null;

  const set = (next: NoticeState) => {
    state = next;
    for (const listener of [...listeners]) listener();
  };

  return {
    platform: options.platform,
    getSnapshot: () => state,
    subscribe(listener: () => void) {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },
    loadDismissed() {
      set({ ...state, dismissed: readDismissed(storage()) });
    },
    /** Fetches the manifest unless a rule says not now; an error keeps the last notice. */
    async refresh(): Promise<void> {
      if (!options.enabled || !isVisible() || running) return;
      const start = now();
      if (lastStart !== null && start >= lastStart && start - lastStart < NOTICE_REFRESH_MS) return;
      running = true;
      lastStart = start;
      try {
        const value = await fetchBoundedJson(
          options.url,
          "Notice",
          options.fetch,
          NOTICE_LIMIT_BYTES,
        );
        set({ ...state, notice: parseNoticeManifest(value) });
      } catch {
        // The banner keeps what it showed; the failure is not the user's concern.
      } finally {
        running = false;
      }
    },
    dismiss(id: string) {
      set({ ...state, dismissed: storeDismissed(storage(), state.dismissed, id) });
    },
  };
}

// Inside the Linux shell the page's platform for notices is "linux".
const NOTICE_PLATFORM = isLinuxShell ? "linux" : isMacOS ? "macos" : "windows";

/** The page's one notice state. */
export const noticeStore = createNoticeStore({
  url: NOTICE_URL,
  fetch: nativeFetch,
  platform: NOTICE_PLATFORM,
  enabled: isDesktop,
});
