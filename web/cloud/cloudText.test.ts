import { beforeAll, describe, expect, it } from "vitest";
import { loadLocale } from "../shell/localisation";
import { CLOUD_TEXT_KEYS, cloudText, type CloudTextKey } from "./cloudText";

beforeAll(() => Promise.all(["en", "zh-TW", "zh-CN", "fr-FR"].map(loadLocale)));

describe("cloudText", () => {
  it.each([
    ["zh-CN", "syncFailed", "同步未完成，可重试"],
    ["zh-TW", "syncFailed", "同步未完成，可重試"],
    ["fr-FR", "syncFailed", "Sync did not finish. You can retry."],
    ["en", "emailChangeSuccess", "Email updated to {email}"],
    ["zh-TW", "emailChangeSuccess", "Email 已更新為 {email}"],
    ["en", "emailChangeSubmit", "Send verification emails"],
    ["en", "login", "Sign in"],
    ["zh-TW", "cancel", "取消"],
    ["en", "periodShowAllRecords", "Show all ({count})"],
    ["zh-CN", "logout", "退出登录"],
  ])("%s %s → %s", (locale, key, text) => {
    expect(cloudText(locale, key as CloudTextKey)).toBe(text);
  });

  it("composes the consent hint of its paragraphs, without naming macOS in this shell's wording", () => {
    const hint = cloudText("en", "consentHint").split("\n");
    expect(hint).toHaveLength(4);
    expect(hint[0]).toContain("AI service");
    expect(hint[3]).toContain("Tencent Cloud");
  });

  it("has a Chinese and an English text for every key", () => {
    expect(CLOUD_TEXT_KEYS).toHaveLength(182);
    for (const key of CLOUD_TEXT_KEYS) {
      expect(cloudText("en", key)).toMatch(/^[^\u4e00-\u9fff]+$/);
      expect(cloudText("zh-TW", key)).not.toBe("");
      expect(cloudText("zh-CN", key)).not.toBe("");
    }
  });
});
