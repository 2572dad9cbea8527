import { describe, expect, it } from "vitest";
import {
  cannedLocale,
  confirmBelowText,
  isCannedFailureLine,
  isCannedFailureReply,
  isLegacyFailureReply,
  notUnderstoodText,
  unprocessedCountText,
  type TextLookup,
} from "./cannedReplies";
import {
  CANNED_LOCALES,
  CANNED_REPLIES,
  LEGACY_CANNED_REPLIES,
  RETRY_LABELS,
} from "./cannedReplyTexts";

const tables = import.meta.glob<Record<string, Record<string, string>>>("../../../locales/*.json", {
  eager: true,
  import: "default",
});
const table = (code: string) => tables[`../../../locales/${code}.json`];

describe("the canned texts in the locale tables", () => {
  it("covers exactly the 45 reply locales, each with its own table file", () => {
    expect(new Set(CANNED_LOCALES).size).toBe(45);
    for (const locale of CANNED_LOCALES) expect(table(locale), locale).toBeDefined();
  });

  it.each(CANNED_LOCALES)("%s has every current text and retry label in its table", (locale) => {
    const [notDone, partly, notUnderstood, unprocessed] = CANNED_REPLIES[locale];
    const feedback = table(locale).trialFeedback;
    expect(feedback.dorvoNotDone).toBe(notDone);
    expect(feedback.dorvoPartlyNotDone).toBe(partly);
    expect(feedback.dorvoNotUnderstood).toBe(notUnderstood);
    expect(feedback.dorvoUnprocessed).toBe(unprocessed);
    expect(feedback.dorvoConfirmBelow).toBeTruthy();
    expect(partly).toContain("{count}");
    expect(LEGACY_CANNED_REPLIES[locale][1]).toContain("{count}");
    expect(table(locale).common.retry).toBe(RETRY_LABELS[locale]);
  });

  it("writes every locale's texts in its own language", () => {
    const english = new Set(CANNED_REPLIES.en);
    const borrowed = CANNED_LOCALES.filter(
      (locale) => locale !== "en" && CANNED_REPLIES[locale].some((text) => english.has(text)),
    );
    expect(borrowed).toEqual([]);
  });
});

describe("cannedLocale", () => {
  it.each([
    ["zh-TW", "zh-TW"],
    ["ZH-cn", "zh-CN"],
    ["zh-Hans-SG", "zh-CN"],
    ["zh-SG", "zh-CN"],
    ["zh-HK", "zh-TW"],
    ["zh", "zh-TW"],
    ["pt", "pt-BR"],
    ["pt-PT", "pt-PT"],
    ["pt-AO", "pt-BR"],
    ["fr-CA", "fr-FR"],
    ["es-MX", "es-ES"],
    ["en-GB", "en"],
    ["nb", "en"],
    ["sw", "en"],
    ["", "en"],
  ])("%s → %s", (locale, key) => {
    expect(cannedLocale(locale)).toBe(key);
  });
});

describe("recognising canned replies", () => {
  it("knows every locale's current and earlier failure texts", () => {
    for (const locale of CANNED_LOCALES) {
      const [notDone, , notUnderstood] = CANNED_REPLIES[locale];
      const [earlierNotDone, , earlierNotUnderstood] = LEGACY_CANNED_REPLIES[locale];
      for (const text of [notDone, notUnderstood, earlierNotDone, earlierNotUnderstood]) {
        expect(isCannedFailureReply(text), `${locale}: ${text}`).toBe(true);
      }
      expect(isLegacyFailureReply(earlierNotDone), locale).toBe(true);
      expect(isLegacyFailureReply(notDone), locale).toBe(false);
    }
  });

  it.each([
    ["Try sending the request again, or send the items one at a time", true],
    ["  That didn’t go through.  ", true],
    ["這次沒有成功。", true],
    ["这次没处理到", true],
    ["這次沒有成功嗎", false],
    ["It didn't work this time", true],
    ["Try sending the request again.", false],
  ])("%s → %s", (text, canned) => {
    expect(isCannedFailureReply(text)).toBe(canned);
  });

  it.each([
    ["12 items still need attention.", true],
    ["另有 3 項尚未處理。", true],
    ["其中 2 項沒有改成功。", true],
    ["Требуют внимания: 4.", true],
    ["2 of these didn't go through.", true],
    ["twelve items still need attention.", false],
    ["{count} items still need attention.", false],
    ["另有 三 項尚未處理。", false],
    ["   ", false],
    ["That didn't go through", true],
  ])("the line %s → %s", (line, canned) => {
    expect(isCannedFailureLine(line)).toBe(canned);
  });
});

describe("texts with a lookup", () => {
  const lookup: TextLookup = (locale, key, fallback) =>
    key === "trialFeedback.dorvoUnprocessed" && locale === "de" ? "Offen!" : fallback;
  const blank: TextLookup = () => "";

  it("counts unprocessed items only for whole counts of at least one", () => {
    expect(unprocessedCountText(2, "en")).toBe("Needs attention · 2");
    expect(unprocessedCountText(3, "zh-HK")).toBe("尚未處理 · 3");
    expect(unprocessedCountText(2, "de", lookup)).toBe("Offen! · 2");
    expect(unprocessedCountText(2, "de", blank)).toBe("Offen · 2");
    for (const count of [0, 1.5, undefined, -1, Number.MAX_SAFE_INTEGER + 1, "2"]) {
      expect(unprocessedCountText(count, "en")).toBe("");
    }
  });

  it("falls back to the inline or table text", () => {
    expect(confirmBelowText("zh-Hans")).toBe("请在下方卡片确认。");
    expect(confirmBelowText("zh-HK")).toBe("請在下方卡片確認。");
    expect(confirmBelowText("fr-FR")).toBe("Please confirm on the card below.");
    expect(notUnderstoodText("ja", blank)).toBe(CANNED_REPLIES.ja[2]);
    expect(notUnderstoodText("es-MX")).toBe(CANNED_REPLIES["es-ES"][2]);
  });
});

it("gives every count pattern a prefix or suffix of its own words", () => {
  for (const locale of CANNED_LOCALES) {
    for (const text of [CANNED_REPLIES[locale][1], LEGACY_CANNED_REPLIES[locale][1]]) {
      const [prefix, suffix] = text.split("{count}").map((part) => part.trim());
      expect(prefix.length + suffix.length, `${locale}: ${text}`).toBeGreaterThan(3);
    }
  }
});
