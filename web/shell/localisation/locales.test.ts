import fs from "node:fs";
import path from "node:path";
import { describe, expect, it } from "vitest";
import { SUPPORTED_LOCALES, loadLocale, translate } from "./locales";
import { categoryFromLabel, categoryLabel } from "./categories";

const DIR = path.resolve(__dirname, "../../../locales");
const read = (code: string) => fs.readFileSync(path.join(DIR, `${code}.json`), "utf8");

// The nested key paths of a table, arrays counted as leaves.
function keyPaths(value: unknown, prefix = ""): string[] {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return [prefix];
  return Object.entries(value).flatMap(([key, inner]) =>
    keyPaths(inner, prefix ? `${prefix}.${key}` : key),
  );
}

describe("the locale tables", () => {
  it("offer the 53 locale codes, sorted", () => {
    expect(SUPPORTED_LOCALES).toEqual(
      "ar bn ca cs da de el en en-AU en-CA en-GB en-US es-ES es-MX fi fr-CA fr-FR gu he hi hr hu id it ja kn ko ml mr ms nl no or pa pl pt-BR pt-PT ro ru sk sl sv ta te th tr uk ur vi zh-CN zh-HK zh-MO zh-TW".split(
        " ",
      ),
    );
  });

  it("all hold the source table's keys", () => {
    const source = keyPaths(JSON.parse(read("zh-TW")));
    for (const code of SUPPORTED_LOCALES) {
      const table = JSON.parse(read(code));
      expect(keyPaths(table), code).toEqual(source);
      expect(table._identity, code).toBe("__identity__");
    }
  });

  it("share one table within each group of variants", () => {
    const groups = [
      ["en", "en-AU", "en-CA", "en-GB", "en-US"],
      ["fr-FR", "fr-CA"],
      ["es-ES", "es-MX"],
      ["zh-TW", "zh-HK", "zh-MO"],
    ];
    for (const [head, ...members] of groups) {
      for (const member of members) expect(read(member), member).toBe(read(head));
    }
  });

  it.each([
    ["history.title", "歷史紀錄", "任务记录", "History"],
    ["settings.sectionDataPrivacy", "資料與隱私", "数据与安全", "Data & Security"],
    ["home.greetingMorning", "早安", "早上好", "Good morning"],
    ["voiceUi.dismissA11y", "關閉提示", "关闭提示", "Dismiss notice"],
  ])("hold the texts of %s", async (key, zhTW, zhCN, en) => {
    await Promise.all([loadLocale("zh-CN"), loadLocale("en")]);
    expect(translate("zh-TW", key, "")).toBe(zhTW);
    expect(translate("zh-CN", key, "")).toBe(zhCN);
    expect(translate("en", key, "")).toBe(en);
  });
});

describe("built-in categories", () => {
  it("show in the locale's words and map back to the stored name", async () => {
    await loadLocale("en");
    expect(categoryLabel("en", "工作")).toBe("Work");
    expect(categoryLabel("en", "Side project")).toBe("Side project");
    expect(categoryFromLabel("en", "Work")).toBe("工作");
    expect(categoryFromLabel("en", "Side project")).toBe("Side project");
    expect(categoryLabel("zh-TW", "未分類")).toBe("未分類");
    expect(categoryFromLabel("zh-TW", "工作")).toBe("工作");
  });
});
