// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { applyLocale, applyTheme, markPlatform, textDirection } from "./rootAttributes";

describe("root attributes", () => {
  it.each([
    ["he", "rtl"],
    ["ar", "rtl"],
    ["ur", "rtl"],
    ["AR-eg", "rtl"],
    ["hi", "ltr"],
    ["en", "ltr"],
    ["zh-TW", "ltr"],
  ])("%s is written %s", (locale, direction) => {
    expect(textDirection(locale)).toBe(direction);
  });

  it("set the language, direction, theme and platform on the root", () => {
    const root = document.documentElement;
    applyLocale("he");
    applyTheme("dark");
    markPlatform();
    expect([root.lang, root.dir, root.dataset.theme, root.dataset.platform]).toEqual([
      "he",
      "rtl",
      "dark",
      "windows",
    ]);
    applyTheme("sepia");
    expect(root.dataset.theme).toBe("system");
  });
});
