import { describe, expect, it } from "vitest";
import { memoryStorage } from "../../shell/testing/memoryStorage";
import {
  DISMISSED_KEY,
  isNoticeShown,
  noticeText,
  parseNoticeManifest,
  readDismissed,
  storeDismissed,
  type RemoteNoticeData,
} from "./noticeManifest";

const base = { active: true, id: "spring-2026", text: { en: "Hello" } };
const manifest = (notice: unknown) => ({ schemaVersion: 1, notice });

describe("parseNoticeManifest", () => {
  it("reads a full notice", () => {
    expect(
      parseNoticeManifest(
        manifest({
          ...base,
          level: "info",
          dismissible: false,
          startsAt: "2026-03-01T00:00:00Z",
          endsAt: null,
          platforms: ["linux", "macos"],
          text: { "ZH-tw": " 你好 ", en: "Line one\nline\u0007 two" },
        }),
      ),
    ).toEqual({
      id: "spring-2026",
      level: "info",
      dismissible: false,
      startsAt: Date.parse("2026-03-01T00:00:00Z"),
      endsAt: null,
      platforms: ["linux", "macos"],
      text: { "zh-tw": "你好", en: "Line one\nline two" },
    });
  });

  it("takes defaults for the optional members", () => {
    expect(parseNoticeManifest(manifest(base))).toMatchObject({
      level: "warning",
      dismissible: true,
      startsAt: null,
      endsAt: null,
      platforms: null,
    });
    expect(parseNoticeManifest(manifest({ ...base, level: "INFO" }))?.level).toBe("warning");
  });

  it.each([
    ["no notice", undefined],
    ["a notice that is not an object", "notice"],
    ["a notice that is an array", [base]],
    ["an inactive notice", { ...base, active: "true" }],
    ["an empty id", { ...base, id: "" }],
    ["an id of 65 characters", { ...base, id: "a".repeat(65) }],
    ["an id with a space", { ...base, id: "a b" }],
    ["a text that is not an object", { ...base, text: "Hello" }],
    ["an unreadable start", { ...base, startsAt: "soon" }],
    ["an end that is a number", { ...base, endsAt: 1_700_000_000_000 }],
    ["platforms that are not a list", { ...base, platforms: "linux" }],
    ["platforms that are not texts", { ...base, platforms: ["linux", 1] }],
    ["only a text of 281 characters", { ...base, text: { en: "x".repeat(281) } }],
    ["only blank texts", { ...base, text: { en: " \u0001 " } }],
    ["only bad language tags", { ...base, text: { english: "Hi", e: "Hi", "en-": "Hi" } }],
    ["only texts that are not texts", { ...base, text: { en: 5 } }],
  ])("gives no notice for %s", (_, notice) => {
    expect(parseNoticeManifest(manifest(notice))).toBeNull();
  });

  it("keeps the texts that pass and drops the rest", () => {
    const notice = parseNoticeManifest(
      manifest({
        ...base,
        text: {
          en: "x".repeat(280),
          de: "x".repeat(281),
          "zh-Hant": "繁體",
          "yue-HK": "粵語",
          "en-toolongtag": "no",
        },
      }),
    );
    expect(notice?.text).toEqual({ en: "x".repeat(280), "zh-hant": "繁體", "yue-hk": "粵語" });
    expect(parseNoticeManifest(manifest({ ...base, id: "a_b.c-1" }))?.id).toBe("a_b.c-1");
    expect(parseNoticeManifest(manifest({ ...base, id: "a".repeat(64) }))).not.toBeNull();
  });

  it.each([null, [], "text", { notice: base }, { schemaVersion: 2, notice: base }])(
    "refuses the manifest %j",
    (value) => {
      expect(() => parseNoticeManifest(value)).toThrow("Invalid notice manifest");
    },
  );
});

const notice = (change: Partial<RemoteNoticeData> = {}): RemoteNoticeData => ({
  id: "n1",
  level: "warning",
  dismissible: true,
  startsAt: null,
  endsAt: null,
  platforms: null,
  text: { en: "English" },
  ...change,
});

describe("noticeText", () => {
  const texts = {
    "zh-tw": "繁體",
    "zh-cn": "简体",
    "en-gb": "British",
    en: "English",
    ja: "日本語",
  };
  it.each([
    ["en-GB", texts, "British"],
    ["en-US", texts, "English"],
    ["ja-JP", texts, "日本語"],
    ["zh-CN", texts, "简体"],
    ["zh-SG", texts, "简体"],
    ["zh-Hans-HK", texts, "简体"],
    ["zh-HK", texts, "繁體"],
    ["zh-TW", { en: "English" }, "English"],
    ["zh-CN", { "zh-tw": "繁體" }, "繁體"],
    ["en", { de: "Deutsch" }, null],
    ["en-GB", { en: "English" }, "English"],
    ["ja", { en: "English" }, "English"],
    ["fr", { "zh-tw": "繁體" }, "繁體"],
  ])("for %s picks from %j: %j", (locale, text, expected) => {
    expect(noticeText(notice({ text }), locale)).toBe(expected);
  });
});

describe("isNoticeShown", () => {
  const now = Date.parse("2026-05-01T12:00:00Z");
  it.each<[string, RemoteNoticeData | null, readonly string[], boolean]>([
    ["a plain notice", notice(), [], true],
    ["no notice", null, [], false],
    ["a notice starting now", notice({ startsAt: now }), [], true],
    ["a notice starting later", notice({ startsAt: now + 1 }), [], false],
    ["a notice ending now", notice({ endsAt: now }), [], false],
    ["a notice ending later", notice({ endsAt: now + 1 }), [], true],
    ["a notice for Linux", notice({ platforms: ["windows", "linux"] }), [], true],
    ["a notice for macOS only", notice({ platforms: ["macos"] }), [], false],
    ["a notice for no platform", notice({ platforms: [] }), [], false],
    ["a dismissed notice", notice(), ["n1"], false],
    ["a dismissed notice that cannot be dismissed", notice({ dismissible: false }), ["n1"], true],
  ])("%s: %s", (_, value, dismissed, shown) => {
    expect(isNoticeShown(value, now, "linux", dismissed)).toBe(shown);
  });
});

describe("the dismissed list", () => {
  it("reads only valid ids and keeps the last 20", () => {
    const storage = memoryStorage();
    const ids = Array.from({ length: 25 }, (_, i) => `n${i}`);
    storage.setItem(DISMISSED_KEY, JSON.stringify([...ids, "bad id", 7]));
    expect(readDismissed(storage)).toEqual(ids.slice(5));
  });

  it.each(["{", '{"n1":true}', '"n1"'])("ignores the stored value %s", (stored) => {
    const storage = memoryStorage();
    storage.setItem(DISMISSED_KEY, stored);
    expect(readDismissed(storage)).toEqual([]);
  });

  it("adds an id once, keeps the last 20 and stores them", () => {
    const storage = memoryStorage();
    const twenty = Array.from({ length: 20 }, (_, i) => `n${i}`);
    expect(storeDismissed(storage, twenty, "n3")).toEqual(twenty);
    const next = storeDismissed(storage, twenty, "new");
    expect(next).toEqual([...twenty.slice(1), "new"]);
    expect(JSON.parse(storage.getItem(DISMISSED_KEY)!)).toEqual(next);
  });

  it("still dismisses when the storage refuses the write", () => {
    const storage = memoryStorage();
    storage.setItem = () => {
      throw new DOMException("full", "QuotaExceededError");
    };
    expect(storeDismissed(storage, [], "n1")).toEqual(["n1"]);
  });
});
