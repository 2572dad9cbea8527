import { beforeAll, describe, expect, it } from "vitest";
import type { DesktopCloudState } from "../../cloud/desktopCloud";
import { loadLocale } from "../../shell/localisation";
import { syncCardLabel } from "./syncStatus";

beforeAll(() => Promise.all(["en", "zh-TW"].map(loadLocale)));

const state = (patch: Partial<DesktopCloudState>): DesktopCloudState => ({
  user: { id: "u1" } as DesktopCloudState["user"],
  ready: true,
  sync: "error",
  lastSync: null,
  error: "invalid",
  ...patch,
});

describe("the sidebar's sync label", () => {
  it.each([
    [
      "en",
      state({ refusedTasks: ["Pay rent"] }),
      "Sync with your phone · Sync did not finish. You can retry. · Not synced yet, tried again on every sync: Pay rent",
    ],
    [
      "zh-TW",
      state({ refusedTasks: ["繳房租", "打電話"] }),
      "同步到手機 · 同步未完成，可重試 · 這些任務未能同步，每次同步都會再試：繳房租和打電話",
    ],
    [
      "en",
      state({ refusedTasks: [] }),
      "Sync with your phone · Sync did not finish. You can retry.",
    ],
    [
      "en",
      state({ user: null, sync: "disabled", refusedTasks: ["Pay rent"] }),
      "Sync with your phone · Go to sign in",
    ],
  ])("%s: %s", (locale, cloud, label) => {
    expect(syncCardLabel(locale, cloud)).toBe(label);
  });
});
