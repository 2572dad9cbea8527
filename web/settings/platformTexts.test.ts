import { beforeAll, describe, expect, it } from "vitest";
import { loadLocale } from "../shell/localisation";
import type { TextPlatform } from "../shell/bridge";
import { loginLabel, loginUnreadText, notificationsLabel } from "./platformTexts";

beforeAll(() => loadLocale("zh-CN"));

const TEXTS = { notificationsLabel, loginLabel, loginUnreadText };
const LOCALES = ["en", "zh-TW", "zh-CN"];
const OTHER_SYSTEM = /macOS|\bMac\b|Windows|System Settings|系統設定|系统设置|設定 ›|设置 ›/;

describe("settings texts by system", () => {
  const cases = Object.entries(TEXTS).flatMap(([name, text]) =>
    LOCALES.map((locale) => [name, locale, text] as const),
  );

  it.each(cases)("%s (%s) names no other system on Linux or an unnamed one", (_n, locale, text) => {
    for (const platform of ["linux", "other"] as TextPlatform[]) {
      expect(text(locale, platform)).not.toMatch(OTHER_SYSTEM);
    }
  });

  it.each(cases)("%s (%s) speaks of the system on macOS and Windows", (_n, locale, text) => {
    expect(text(locale, "macos")).toMatch(/macOS|Mac|System Settings|系統設定|系统设置/);
    expect(text(locale, "windows")).toMatch(/Windows/);
  });

  it("gives Simplified Chinese its own forms", () => {
    expect(loginUnreadText("zh-CN", "linux")).not.toBe(loginUnreadText("zh-TW", "linux"));
  });
});
