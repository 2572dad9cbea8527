import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import ts from "typescript";
import { beforeAll, describe, expect, it } from "vitest";
import {
  FIXED_ROWS,
  MAINLAND_TERMS,
  collectPieces,
  toMainland,
} from "../../../scripts/simplified-phrases.mjs";
import { loadLocale } from "./locales";
import phrases from "./simplifiedPhrases.json";
import { chineseTextTag, isSimplifiedLocale, toSimplifiedChinese } from "./simplified";

describe("the simplified phrase table", () => {
  it.each([
    [" 個孤立檔案。", " 个孤立文件。"],
    ["顯示與儲存", "显示与保存"],
    [" 版已停止支援。", " 版已停止支持。"],
    ["重新整理", "刷新"],
    ["登出", "退出登录"],
    ["收進系統匣", "收进系统托盘"],
    ["封鎖使用者", "屏蔽用户"],
    ["已封鎖的使用者", "已屏蔽的用户"],
    ["顯示全部（{count}）", "显示全部（{count}）"],
  ])("holds %j as %j", (traditional, simplified) => {
    expect((phrases as Record<string, string>)[traditional]).toBe(simplified);
    expect(FIXED_ROWS[traditional]).toBe(simplified);
  });

  it.each([
    ["記帳", "记账"],
    ["任務紀錄", "任务记录"],
    ["請先在帳號設定同意 AI 處理資料。", "请先在账号设置同意 AI 处理数据。"],
  ])("uses mainland words: %j as %j", (traditional, simplified) => {
    expect((phrases as Record<string, string>)[traditional]).toBe(simplified);
  });

  it("holds no word in its Taiwan form", () => {
    for (const simplified of Object.values(phrases)) {
      for (const term of Object.keys(MAINLAND_TERMS)) expect(simplified).not.toContain(term);
    }
    expect(toMainland("结帐后查看帐单纪录")).toBe("结账后查看账单记录");
  });

  it("is sorted by code point", () => {
    const keys = Object.keys(phrases);
    const points = (text: string) => Array.from(text, (c) => c.codePointAt(0)!);
    const sorted = [...keys].sort((a, b) => {
      const [x, y] = [points(a), points(b)];
      for (let i = 0; i < Math.min(x.length, y.length); i++) if (x[i] !== y[i]) return x[i] - y[i];
      return x.length - y.length;
    });
    expect(keys).toEqual(sorted);
  });
});

describe("toSimplifiedChinese", () => {
  beforeAll(() => loadLocale("zh-CN"));

  it.each([
    ["zh-CN", true],
    ["zh-cn", true],
    ["zh-SG", true],
    ["zh-Hans-HK", true],
    ["zh-TW", false],
    ["zh-HK", false],
    ["en", false],
  ])("%s is simplified: %s", (locale, simplified) => {
    expect(isSimplifiedLocale(locale)).toBe(simplified);
    expect(toSimplifiedChinese(locale, "登出")).toBe(simplified ? "退出登录" : "登出");
  });

  it("leaves a piece without a row, and any part of a piece, as it is", () => {
    expect(toSimplifiedChinese("zh-CN", "沒有這一列的文字")).toBe("沒有這一列的文字");
    expect(toSimplifiedChinese("zh-CN", "登出！")).toBe("登出！");
  });

  it("converts the pieces of a tagged text but never its values", () => {
    const zh = chineseTextTag("zh-CN");
    const count = 3;
    expect(zh`顯示全部（{count}）`).toBe("显示全部（{count}）");
    expect(zh`登出${"登出"}重新整理${count}`).toBe("退出登录登出刷新3");
    expect(chineseTextTag("zh-TW")`登出${count}`).toBe("登出3");
  });
});

describe("the phrase-table generator", () => {
  it("collects the pieces of zh-tagged texts and of literal conversions", () => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), "phrases-"));
    const file = path.join(dir, "View.tsx");
    fs.writeFileSync(
      file,
      [
        "const zh = chineseTextTag(locale);",
        "const a = isZh ? zh`顯示全部（${count}）個` : `Show all`;",
        "const b = <p>{zh`登出`}</p>;",
        'const c = toSimplifiedChinese(locale, "重新整理");',
        "const d = other`不是這個`;",
        'const e = toSimplifiedChinese(locale, text + "也不是");',
        'const f = text("工具", "Tools");',
        'const g = text(locale, "不是配對");',
      ].join("\n"),
    );
    expect([...collectPieces([file])].sort()).toEqual(
      ["）個", "工具", "登出", "重新整理", "顯示全部（"].sort(),
    );
    fs.rmSync(dir, { recursive: true });
  });
});

// Files and folders whose Chinese texts are data (words a parser or the assistant reads) or
// hand-written per-language tables, not inline pairs.
const DATA_FILES = [
  "assistant/chatTurn/chatPrompt.ts",
  "assistant/context/",
  "assistant/extraction/",
  "assistant/followUps/",
  "assistant/heuristics/",
  "assistant/replies/cannedReplies.ts",
  "assistant/replies/cannedReplyTexts.ts",
  "cloud/social/wordFilter.ts",
  "parcels/recognizer/",
  "money/categoryGuess.ts",
  "money/statementImport.ts",
  "calendar/lunar.ts",
  "shell/localisation/menuLabels.ts",
  "tasks/categories/categoryNames.ts",
  "tasks/copy/taskCopyTraditional.ts",
  "tasks/copy/taskCopySimplified.ts",
  "tasks/timing/timingTexts.ts",
  "tasks/goals/goalTexts.ts",
  "calendarPage/calendarTexts.ts",
  "tasks/editor/TaskEditor.tsx",
  "attachments/cloudSpaceCopy.ts",
];
// Stored names and search words, which are never shown as they stand.
const DATA_TEXTS = new Set(["未分類", "其他", "new add task 新增 任務"]);

// The Chinese literals of a source file that no Simplified conversion sees.
function bareChinese(file: string): string[] {
  const text = fs.readFileSync(file, "utf8");
  if (!/\p{Script=Han}/u.test(text)) return [];
  const kind = file.endsWith(".tsx") ? ts.ScriptKind.TSX : ts.ScriptKind.TS;
  const source = ts.createSourceFile(file, text, ts.ScriptTarget.Latest, true, kind);
  const found: string[] = [];
  const visit = (node: ts.Node) => {
    if (
      ts.isTaggedTemplateExpression(node) &&
      /^(zh|chineseTextTag\(.*\))$/.test(node.tag.getText())
    )
      return;
    if (ts.isCallExpression(node) && /toSimplifiedChinese$/.test(node.expression.getText())) return;
    if (
      ts.isCallExpression(node) &&
      node.expression.getText() === "text" &&
      node.arguments.length === 2
    ) {
      node.arguments.slice(1).forEach(visit);
      return;
    }
    const literal =
      ts.isStringLiteral(node) || ts.isNoSubstitutionTemplateLiteral(node) || ts.isJsxText(node)
        ? node.text
        : ts.isTemplateHead(node) || ts.isTemplateMiddle(node) || ts.isTemplateTail(node)
          ? node.text
          : null;
    if (literal !== null && /\p{Script=Han}/u.test(literal) && !DATA_TEXTS.has(literal))
      found.push(literal);
    ts.forEachChild(node, visit);
  };
  visit(source);
  return found;
}

// Parsing every page source takes a while on a busy machine.
describe("inline Chinese texts", { timeout: 60_000 }, () => {
  it("all go through the Simplified conversion", () => {
    const web = path.resolve(__dirname, "../..");
    const bare = fs
      .readdirSync(web, { recursive: true, encoding: "utf8" })
      .filter((file) => /\.tsx?$/.test(file) && !/\.test\.tsx?$/.test(file))
      .filter((file) => !DATA_FILES.some((data) => file.split(path.sep).join("/").startsWith(data)))
      .flatMap((file) => bareChinese(path.join(web, file)).map((text) => `${file}: ${text}`));
    expect(bare).toEqual([]);
  });
});
