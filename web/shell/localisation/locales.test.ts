import fs from "node:fs";
import path from "node:path";
import * as OpenCC from "opencc-js";
import ts from "typescript";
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

// Every literal of the page sources that has the shape of a locale key ("group.name…").
function keyLiterals(dir: string): Set<string> {
  const keys = new Set<string>();
  for (const entry of fs.readdirSync(dir, { recursive: true, encoding: "utf8" })) {
    if (!/\.tsx?$/.test(entry) || /\.test\.tsx?$/.test(entry)) continue;
    const file = path.join(dir, entry);
    const source = ts.createSourceFile(file, fs.readFileSync(file, "utf8"), ts.ScriptTarget.Latest);
    const visit = (node: ts.Node) => {
      if (
        (ts.isStringLiteral(node) || ts.isNoSubstitutionTemplateLiteral(node)) &&
        /^[a-z][A-Za-z0-9]*(\.[A-Za-z0-9_]+)+$/.test(node.text)
      )
        keys.add(node.text);
      ts.forEachChild(node, visit);
    };
    visit(source);
  }
  return keys;
}

// Literals of that shape that are not keys: host names and the file type, which name the
// product, the stems the counts are built from, and the backend's sort orders.
const isKey = (text: string) =>
  !text.split(".").includes("vellacor") &&
  text !== "historyHub.dayCount" &&
  text !== "historyHub.shareTasks" &&
  !/\.(?:asc|desc)$/.test(text);
// Keys the pages build from a stem.
const BUILT_KEYS = ["historyHub.dayCount", "historyHub.shareTasks"].flatMap((stem) =>
  ["One", "Two", "Few", "Many", "Other"].map((form) => stem + form),
);

// Parsing every page source takes a while on a busy machine.
describe("the texts the pages read", { timeout: 60_000 }, () => {
  const keys = [...keyLiterals(path.resolve(__dirname, "../.."))].filter(isKey).concat(BUILT_KEYS);

  it.each(["zh-TW", "zh-CN", "en"])("all have a text in %s", async (code) => {
    await loadLocale(code);
    const missing = keys.filter((key) => !translate(code, key, "").trim());
    expect(missing).toEqual([]);
    // A table that lacks a key falls back to zh-TW: the key must be in the table itself.
    const table = JSON.parse(read(code));
    const absent = keys.filter(
      (key) =>
        typeof key.split(".").reduce<unknown>((v, s) => (v as never)?.[s], table) !== "string",
    );
    expect(absent).toEqual([]);
  });

  it("are written in Simplified characters in zh-CN", () => {
    const toSimplified = OpenCC.Converter({ from: "tw", to: "cn" });
    const texts = keyPaths(JSON.parse(read("zh-CN")))
      .map((key) =>
        key.split(".").reduce<unknown>((v, s) => (v as never)[s], JSON.parse(read("zh-CN"))),
      )
      .filter((text): text is string => typeof text === "string");
    expect(texts.filter((text) => toSimplified(text) !== text)).toEqual([]);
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
