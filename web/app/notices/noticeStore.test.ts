import { describe, expect, it, vi } from "vitest";
import type { FetchFunction } from "../../shell/boundedFetch";
import { NOTICE_REFRESH_MS, createNoticeStore, type NoticeStoreOptions } from "./noticeStore";

const URL_ = "https://vellacor.app/downloads/notice.json";

function json(value: unknown): Response {
  const answer = new Response(JSON.stringify(value), {
    headers: { "content-type": "application/json" },
  });
  Object.defineProperty(answer, "url", { value: URL_ });
  return answer;
}

const manifest = (id: string) => ({
  schemaVersion: 1,
  notice: { active: true, id, text: { en: `Notice ${id}` } },
});

function setup(options: Partial<NoticeStoreOptions> = {}) {
  const clock = { now: 1_000_000, visible: true };
  const fetchFunction = vi.fn<FetchFunction>(async () => json(manifest("a")));
  const store = createNoticeStore({
    url: URL_,
    fetch: fetchFunction,
    platform: "linux",
    enabled: true,
    now: () => clock.now,
    isVisible: () => clock.visible,
    storage: () => undefined,
    ...options,
  });
  return { store, fetchFunction, clock };
}

describe("the notice refresh", () => {
  it("stores the fetched notice and refetches only after five minutes", async () => {
    const { store, fetchFunction, clock } = setup();
    await store.refresh();
    expect(store.getSnapshot().notice?.id).toBe("a");
    clock.now += NOTICE_REFRESH_MS - 1;
    await store.refresh();
    expect(fetchFunction).toHaveBeenCalledTimes(1);
    clock.now += 1;
    await store.refresh();
    expect(fetchFunction).toHaveBeenCalledTimes(2);
  });

  it("is not held back by a last start in the future", async () => {
    const { store, fetchFunction, clock } = setup();
    await store.refresh();
    clock.now -= 60_000;
    await store.refresh();
    expect(fetchFunction).toHaveBeenCalledTimes(2);
  });

  it("fetches nothing outside the shell or while the page is hidden", async () => {
    const outside = setup({ enabled: false });
    await outside.store.refresh();
    expect(outside.fetchFunction).not.toHaveBeenCalled();
    const hidden = setup();
    hidden.clock.visible = false;
    await hidden.store.refresh();
    expect(hidden.fetchFunction).not.toHaveBeenCalled();
  });

  it("runs one refresh at a time", async () => {
    const { store, fetchFunction } = setup();
    await Promise.all([store.refresh(), store.refresh()]);
    expect(fetchFunction).toHaveBeenCalledTimes(1);
  });

  it("keeps the last notice on an error and drops it when the manifest has none", async () => {
    const { store, fetchFunction, clock } = setup();
    await store.refresh();
    fetchFunction.mockImplementationOnce(async () => {
      throw new TypeError("network");
    });
    clock.now += NOTICE_REFRESH_MS;
    await store.refresh();
    expect(store.getSnapshot().notice?.id).toBe("a");
    fetchFunction.mockImplementationOnce(async () => json({ schemaVersion: 1 }));
    clock.now += NOTICE_REFRESH_MS;
    await store.refresh();
    expect(store.getSnapshot().notice).toBeNull();
  });
});
