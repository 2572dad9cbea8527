// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { loadLocale } from "../../shell/localisation";
import { memoryStorage } from "../../shell/testing/memoryStorage";
import { fakeMatchMedia, render, type Rendered } from "../../shell/testing/render";
import type { FetchFunction } from "../../shell/boundedFetch";
import { DISMISSED_KEY } from "./noticeManifest";
import { createNoticeStore } from "./noticeStore";
import { RemoteNotice } from "./RemoteNotice";
import { createUpdateStore } from "../../updates/updateStore";
import { UpdateBanner, UpdateCheck } from "../../updates/UpdateNotices";
import { SNOOZE_MS } from "../../updates/versionManifest";

const NOW = Date.parse("2026-05-01T12:00:00Z");
let view: Rendered;

beforeAll(() => Promise.all([loadLocale("en"), loadLocale("en-GB")]), 60_000);

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(NOW);
  vi.stubGlobal("matchMedia", fakeMatchMedia().matchMedia);
});

afterEach(async () => {
  await view?.unmount();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

function serving(value: () => unknown): FetchFunction {
  return async (url) => {
    const answer = new Response(JSON.stringify(value()), {
      headers: { "content-type": "application/json" },
    });
    Object.defineProperty(answer, "url", { value: url });
    return answer;
  };
}

const settle = () => act(() => new Promise<void>((resolve) => setTimeout(resolve, 0)));
const $ = (selector: string) => view.container.querySelector<HTMLElement>(selector);
const button = (name: string) =>
  [...view.container.querySelectorAll("button")].find(
    (b) => b.getAttribute("aria-label") === name || b.textContent === name,
  );

describe("RemoteNotice", () => {
  const setup = (notice: Record<string, unknown>, storage = memoryStorage()) =>
    createNoticeStore({
      url: "https://vellacor.app/downloads/notice.json",
      fetch: serving(() => ({ schemaVersion: 1, notice: { active: true, id: "n1", ...notice } })),
      platform: "linux",
      enabled: true,
      storage: () => storage,
    });

  it("shows the text as text and hides the notice for good once dismissed", async () => {
    const storage = memoryStorage();
    const text = '<img src=x onerror="alert(1)"> Read <b>this</b>';
    view = await render(
      <RemoteNotice locale="en-GB" store={setup({ text: { en: text } }, storage)} />,
    );
    await settle();
    const banner = $(".desktop-remote-notice");
    expect(banner?.className).toBe("desktop-remote-notice is-warning");
    expect(banner?.getAttribute("role")).toBe("status");
    expect($(".desktop-remote-notice-text")?.textContent).toBe(text);
    expect(banner?.querySelector("img, b")).toBeNull();

    await act(async () => button("Dismiss notice")!.click());
    expect($(".desktop-remote-notice")).toBeNull();
    expect(JSON.parse(storage.getItem(DISMISSED_KEY)!)).toEqual(["n1"]);

    // A new page reads the dismissal back.
    await view.unmount();
    view = await render(
      <RemoteNotice locale="en" store={setup({ text: { en: text } }, storage)} />,
    );
    await settle();
    expect($(".desktop-remote-notice")).toBeNull();
  });

  it("offers no dismissal for a notice that cannot be dismissed", async () => {
    const store = setup({ level: "info", dismissible: false, text: { en: "Info" } });
    view = await render(<RemoteNotice locale="en" store={store} />);
    await settle();
    expect($(".desktop-remote-notice")?.className).toContain("is-info");
    expect(button("Dismiss notice")).toBeUndefined();
  });

  it.each([
    ["a notice for Windows only", { platforms: ["windows"], text: { en: "Hi" } }],
    ["a notice whose only text is German", { text: { de: "Hallo" } }],
    ["a notice that has ended", { endsAt: new Date(NOW).toISOString(), text: { en: "Hi" } }],
  ])("shows nothing for %s", async (_, notice) => {
    view = await render(<RemoteNotice locale="en" store={setup(notice)} />);
    await settle();
    expect($(".desktop-remote-notice")).toBeNull();
  });
});

describe("the update banner and row", () => {
  const setup = (entry: () => unknown, platform: "macos" | "windows" | null = "macos") => {
    const storage = memoryStorage();
    const store = createUpdateStore({
      detectPlatform: () => platform,
      fetch: serving(() => ({ schemaVersion: 1, macos: entry(), windows: entry() })),
      storage: () => storage,
    });
    return { store, storage };
  };

  it("shows an available update with its instructions, download and snooze", async () => {
    let version = "1.2.0";
    const { store } = setup(() => ({ version }));
    const onDownload = vi.fn();
    view = await render(<UpdateBanner locale="en" onDownload={onDownload} store={store} />);
    await settle();
    const banner = $(".desktop-update-notice");
    expect(banner?.className).toBe("desktop-remote-notice desktop-update-notice");
    expect(banner?.textContent).toContain("Vellacor 1.2.0 is available");
    expect(banner?.textContent).toContain("drag Vellacor to Applications");

    await act(async () => button("Download update")!.click());
    expect(onDownload).toHaveBeenCalledWith("https://vellacor.app/downloads/vellacor-mac.dmg");

    await act(async () => button("Remind me tomorrow")!.click());
    expect($(".desktop-update-notice")).toBeNull();

    // A newer release shows at once; the snoozed one again after 24 hours.
    version = "1.3.0";
    await act(() => store.check(true));
    expect($(".desktop-update-notice")?.textContent).toContain("Vellacor 1.3.0 is available");
    version = "1.2.0";
    await act(() => store.check(true));
    expect($(".desktop-update-notice")).toBeNull();
    vi.setSystemTime(NOW + SNOOZE_MS);
    await act(async () => window.dispatchEvent(new Event("focus")));
    await settle();
    expect($(".desktop-update-notice")).not.toBeNull();
  });

  it("asks for a required update without a snooze", async () => {
    const { store } = setup(() => ({ version: "1.2.0", minimumVersion: "1.1.5" }), "windows");
    view = await render(<UpdateBanner locale="en" onDownload={() => {}} store={store} />);
    await settle();
    const banner = $(".desktop-update-notice");
    expect(banner?.className).toContain("is-warning");
    expect(banner?.textContent).toContain("Please update to Vellacor 1.2.0");
    expect(banner?.textContent).toContain(
      "Version 1.1.0 is no longer supported. Run the installer to update.",
    );
    expect(button("Remind me tomorrow")).toBeUndefined();
  });

  it("is absent where no platform gets updates", async () => {
    const { store } = setup(() => ({ version: "9.0.0" }), null);
    view = await render(
      <>
        <UpdateBanner locale="en" onDownload={() => {}} store={store} />
        <UpdateCheck locale="en" onDownload={() => {}} store={store} />
      </>,
    );
    await settle();
    expect(view.container.innerHTML).toBe("");
  });

  it("the row tells the state of the check and checks on request", async () => {
    let entry: unknown = { version: "1.1.0" };
    const { store } = setup(() => entry);
    const onDownload = vi.fn();
    view = await render(<UpdateCheck locale="en" onDownload={onDownload} store={store} />);
    await settle();
    const status = () => $(".desktop-update-status")?.textContent;
    expect(status()).toBe("You’re up to date.");

    entry = "broken";
    await act(async () => button("Check for updates")!.click());
    await settle();
    expect(status()).toBe("Couldn’t check for updates. Check your connection and try again.");

    entry = { version: "1.2.0" };
    await act(async () => button("Check for updates")!.click());
    await settle();
    expect(status()).toBe("Version 1.2.0 is ready to download.");
    await act(async () => button("Download update")!.click());
    expect(onDownload).toHaveBeenCalledWith("https://vellacor.app/downloads/vellacor-mac.dmg");
  });
});
