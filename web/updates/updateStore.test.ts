import { describe, expect, it, vi } from "vitest";
import { memoryStorage } from "../shell/testing/memoryStorage";
import type { FetchFunction } from "../shell/boundedFetch";
import {
  CHECK_AFTER_FAILURE_MS,
  CHECK_AFTER_SUCCESS_MS,
  createUpdateStore,
  updatePlatform,
} from "./updateStore";
import { SNOOZE_KEY, SNOOZE_MS } from "./versionManifest";

const URLS = {
  macos: "https://vellacor.app/downloads/macos-version.json",
  windows: "https://vellacor.app/downloads/windows-version.json",
};

function json(value: unknown, url: string): Response {
  const answer = new Response(JSON.stringify(value), {
    headers: { "content-type": "application/json" },
  });
  Object.defineProperty(answer, "url", { value: url });
  return answer;
}

function setup(platform: "macos" | "windows" | null = "windows") {
  const clock = { now: 5_000_000, visible: true };
  const storage = memoryStorage();
  const fetchFunction = vi.fn<FetchFunction>(async (url) =>
    json({ schemaVersion: 1, [platform ?? "macos"]: { version: "1.2.0" } }, url),
  );
  const store = createUpdateStore({
    detectPlatform: () => platform,
    fetch: fetchFunction,
    now: () => clock.now,
    isVisible: () => clock.visible,
    storage: () => storage,
  });
  return { store, fetchFunction, clock, storage };
}

describe("updatePlatform", () => {
  it.each([
    [true, false, "Mozilla/5.0 (Windows NT 10.0; Win64; x64)", "windows"],
    [true, false, "mozilla/5.0 (windows nt 10.0)", "windows"],
    [true, false, "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)", "macos"],
    [true, false, "Mozilla/5.0 (X11; Linux x86_64)", null],
    [true, true, "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)", null],
    [false, false, "Mozilla/5.0 (Windows NT 10.0)", null],
  ])("in the shell %s, Linux shell %s, %s: %s", (inShell, linux, agent, expected) => {
    expect(updatePlatform(inShell, linux, agent)).toBe(expected);
  });
});

describe("the update check", () => {
  it("checks nothing without a platform", async () => {
    const { store, fetchFunction } = setup(null);
    expect(store.start()).toBeNull();
    await store.check(true);
    expect(fetchFunction).not.toHaveBeenCalled();
    expect(store.getSnapshot().platform).toBeNull();
  });

  it("fetches the platform's manifest and waits six hours after a success", async () => {
    const { store, fetchFunction, clock } = setup("windows");
    store.start();
    await store.check();
    expect(fetchFunction.mock.calls[0][0]).toBe(URLS.windows);
    expect(store.getSnapshot()).toMatchObject({
      release: { version: "1.2.0" },
      checking: false,
      failed: false,
    });
    clock.now += CHECK_AFTER_SUCCESS_MS - 1;
    await store.check();
    expect(fetchFunction).toHaveBeenCalledTimes(1);
    await store.check(true);
    expect(fetchFunction).toHaveBeenCalledTimes(2);
  });

  it("marks a failure, keeps the release and tries again after thirty minutes", async () => {
    const { store, fetchFunction, clock } = setup("macos");
    store.start();
    await store.check();
    clock.now += CHECK_AFTER_SUCCESS_MS;
    fetchFunction.mockImplementationOnce(async (url) => json({ schemaVersion: 1 }, url));
    await store.check();
    expect(store.getSnapshot()).toMatchObject({ failed: true, release: { version: "1.2.0" } });
    clock.now += CHECK_AFTER_FAILURE_MS - 1;
    await store.check();
    expect(fetchFunction).toHaveBeenCalledTimes(2);
    clock.now += 1;
    await store.check();
    expect(fetchFunction).toHaveBeenCalledTimes(3);
    expect(store.getSnapshot().failed).toBe(false);
  });

  it("is not held back when the clock went back by more than six hours", async () => {
    const { store, fetchFunction, clock } = setup();
    store.start();
    await store.check();
    clock.now -= 60_000;
    await store.check();
    expect(fetchFunction).toHaveBeenCalledTimes(2);
  });

  it("leaves a hidden page alone unless the user asks", async () => {
    const { store, fetchFunction, clock } = setup();
    store.start();
    clock.visible = false;
    await store.check();
    expect(fetchFunction).not.toHaveBeenCalled();
    await store.check(true);
    expect(fetchFunction).toHaveBeenCalledTimes(1);
  });

  it("runs one check at a time and shows that it is checking", async () => {
    const { store, fetchFunction } = setup();
    store.start();
    const first = store.check(true);
    expect(store.getSnapshot().checking).toBe(true);
    await Promise.all([first, store.check(true)]);
    expect(fetchFunction).toHaveBeenCalledTimes(1);
  });

  it("reads the stored snooze once and stores a new one for a day", () => {
    const { store, storage, clock } = setup();
    storage.setItem(SNOOZE_KEY, JSON.stringify({ version: "1.2.0", until: 7 }));
    store.start();
    expect(store.getSnapshot().snooze).toEqual({ version: "1.2.0", until: 7 });
    store.snooze("1.3.0");
    const expected = { version: "1.3.0", until: clock.now + SNOOZE_MS };
    expect(store.getSnapshot().snooze).toEqual(expected);
    expect(JSON.parse(storage.getItem(SNOOZE_KEY)!)).toEqual(expected);
    storage.setItem(SNOOZE_KEY, "{");
    store.start();
    expect(store.getSnapshot().snooze).toEqual(expected);
  });
});
