import { describe, expect, it, vi } from "vitest";
import { createLocaleStore } from "./localeStore";

const TABLES: Record<string, unknown> = {
  "zh-TW": {
    common: { close: "關閉", today: "今天" },
    calendar: { weekdayShort: ["日", "一", "二", "三", "四", "五", "六"] },
    only: { source: "源" },
  },
  en: { common: { close: "Close", today: "Today" } },
  de: { common: { close: "" } },
  ja: { common: { close: "閉じる" } },
};

// Loaders that count their fetches and answer when told to.
function countingLoaders(codes: string[]) {
  const fetches: string[] = [];
  const loaders = Object.fromEntries(
    codes.map((code) => [
      code,
      async () => {
        fetches.push(code);
        if (!(code in TABLES)) throw new Error("offline");
        return TABLES[code];
      },
    ]),
  );
  return { loaders, fetches };
}

describe("translate", () => {
  it("looks in the locale's table, then the source table, then takes the fallback", async () => {
    const { loaders } = countingLoaders(["zh-TW", "en", "de"]);
    const store = createLocaleStore(loaders);
    await store.loadLocale("en");
    await store.loadLocale("de");
    expect(store.translate("en", "common.close", "x")).toBe("Close");
    expect(store.translate("en", "only.source", "x")).toBe("源");
    expect(store.translate("en", "common.missing", "x")).toBe("x");
    expect(store.translate("en", "common.missing")).toBeUndefined();
    // An empty text in a table shows as empty.
    expect(store.translate("de", "common.close", "x")).toBe("");
    // Arrays and groups are never texts.
    expect(store.translate("en", "calendar.weekdayShort", "x")).toBe("x");
    expect(store.translate("en", "common", "x")).toBe("x");
    expect(store.translate("en", "common.close.deeper", "x")).toBe("x");
    expect(store.translate("en", "__proto__.toString", "x")).toBe("x");
    expect(store.translate("en", "constructor", "x")).toBe("x");
  });

  it("answers from the source table for a locale it does not know", async () => {
    const { loaders, fetches } = countingLoaders(["zh-TW", "en"]);
    const store = createLocaleStore(loaders);
    expect(store.isLocaleReady("xx-YY")).toBe(true);
    await store.loadLocale("xx-YY");
    expect(fetches).toEqual(["zh-TW"]);
    expect(store.translate("xx-YY", "common.today", "x")).toBe("今天");
  });
});

describe("loadLocale", () => {
  it("fetches each table once for concurrent loads", async () => {
    const { loaders, fetches } = countingLoaders(["zh-TW", "ja"]);
    const store = createLocaleStore(loaders);
    const listener = vi.fn();
    store.subscribeLocales(listener);
    expect(store.isLocaleReady("ja")).toBe(false);
    await Promise.all([store.loadLocale("ja"), store.loadLocale("ja")]);
    expect(fetches.sort()).toEqual(["ja", "zh-TW"]);
    expect(store.isLocaleReady("ja")).toBe(true);
    expect(store.localeVersion()).toBe(2);
    expect(listener).toHaveBeenCalledTimes(2);
    await store.loadLocale("ja");
    expect(fetches).toHaveLength(2);
  });

  it("loads the source locale with one fetch", async () => {
    const { loaders, fetches } = countingLoaders(["zh-TW", "en"]);
    const store = createLocaleStore(loaders);
    await store.loadLocale("zh-TW");
    expect(fetches).toEqual(["zh-TW"]);
  });

  it("counts a table that cannot be fetched as loaded and empty", async () => {
    const { loaders, fetches } = countingLoaders(["zh-TW", "ko"]);
    const store = createLocaleStore(loaders);
    await expect(store.loadLocale("ko")).resolves.toBeUndefined();
    expect(store.isLocaleReady("ko")).toBe(true);
    expect(store.translate("ko", "common.close", "x")).toBe("關閉");
    await store.loadLocale("ko");
    expect(fetches.filter((code) => code === "ko")).toHaveLength(1);
  });

  it("makes a locale ready only once the pieces it needs have arrived", async () => {
    const { loaders } = countingLoaders(["zh-TW", "ja"]);
    let arrive = () => {};
    let arrived = false;
    const piece = {
      isReady: (code: string) => code !== "ja" || arrived,
      load: () =>
        new Promise<void>((resolve) => {
          arrive = () => {
            arrived = true;
            resolve();
          };
        }),
    };
    const store = createLocaleStore(loaders, [piece]);
    const listener = vi.fn();
    store.subscribeLocales(listener);
    expect(store.isLocaleReady("ja")).toBe(false);
    const loading = store.loadLocale("ja");
    await vi.waitFor(() => expect(listener).toHaveBeenCalledTimes(2));
    expect(store.isLocaleReady("ja")).toBe(false);
    arrive();
    await loading;
    expect(store.isLocaleReady("ja")).toBe(true);
    expect(listener).toHaveBeenCalledTimes(3);
    expect(store.isLocaleReady("zh-TW")).toBe(true);
  });

  it("fetches a piece added later for the locales already asked for, once", async () => {
    const { loaders } = countingLoaders(["zh-TW", "ja"]);
    const loads: string[] = [];
    let arrived = false;
    const piece = {
      isReady: (code: string) => code !== "ja" || arrived,
      load: async (code: string) => {
        loads.push(code);
        arrived = true;
      },
    };
    const store = createLocaleStore(loaders);
    await store.loadLocale("ja");
    expect(store.isLocaleReady("ja")).toBe(true);
    store.addLanguagePiece(piece);
    store.addLanguagePiece(piece);
    await vi.waitFor(() => expect(store.isLocaleReady("ja")).toBe(true));
    expect(loads).toEqual(["ja"]);
  });

  it("stops telling a subscriber once it unsubscribed", async () => {
    const { loaders } = countingLoaders(["zh-TW"]);
    const store = createLocaleStore(loaders);
    const listener = vi.fn();
    store.subscribeLocales(listener)();
    await store.loadLocale("zh-TW");
    expect(listener).not.toHaveBeenCalled();
  });
});
