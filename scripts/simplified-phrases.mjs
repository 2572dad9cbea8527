// Builds the simplified phrase table: the Simplified Chinese (mainland) form of every
// static piece of inline Traditional Chinese text in the page sources.
//
//   node scripts/simplified-phrases.mjs           writes the table when it changed
//   node scripts/simplified-phrases.mjs --check   fails when the table is out of date
//
// A piece is the text between the values of a template tagged `zh` (the tag made by
// chineseTextTag), taken whole, the text given to toSimplifiedChinese as a literal, or the
// Chinese text of a pair given to a picker named `text` (`text("工具", "Tools")`, the
// tools page's form).
// OpenCC converts Taiwan usage to mainland usage with mainland phrases; the terms in
// MAINLAND_TERMS then replace words it leaves in Taiwan usage, and the rows in FIXED_ROWS
// are chosen by hand and win over both. Pieces that need no change are left out.
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import * as OpenCC from "opencc-js";
import ts from "typescript";

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
export const TABLE_FILE = path.join(ROOT, "web/shell/localisation/simplifiedPhrases.json");

export const FIXED_ROWS = {
  " 個孤立檔案。": " 个孤立文件。",
  顯示與儲存: "显示与保存",
  " 版已停止支援。": " 版已停止支持。",
  重新整理: "刷新",
  登出: "退出登录",
  收進系統匣: "收进系统托盘",
  封鎖使用者: "屏蔽用户",
  已封鎖的使用者: "已屏蔽的用户",
  "顯示全部（{count}）": "显示全部（{count}）",
  "」時段重疊，確認後將保留原有行程不自動挪動。": "」时段重叠，确认后将保留原有行程不自动挪动。",
  多爾沃暱稱: "多尔沃昵称",
  查詢餘額: "查询余额",
  安全項目自動執行: "安全项目自动执行",
};

// Simplified words that OpenCC keeps in their Taiwan form, with the mainland word: 帳
// (account, bill) is 账 on the mainland, and a record kept is 记录, not 纪录.
export const MAINLAND_TERMS = {
  记帐: "记账",
  帐号: "账号",
  帐户: "账户",
  帐单: "账单",
  帐目: "账目",
  对帐: "对账",
  转帐: "转账",
  结帐: "结账",
  纪录: "记录",
};

export function toMainland(simplified) {
  let text = simplified;
  for (const [term, mainland] of Object.entries(MAINLAND_TERMS)) {
    text = text.replaceAll(term, mainland);
  }
  return text;
}

function sourceFiles(dir) {
  const files = [];
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) files.push(...sourceFiles(full));
    else if (/\.tsx?$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name)) files.push(full);
  }
  return files;
}

function calleeName(expression) {
  if (ts.isIdentifier(expression)) return expression.text;
  if (ts.isPropertyAccessExpression(expression)) return expression.name.text;
  return "";
}

function isTextLiteral(node) {
  return node && (ts.isStringLiteral(node) || ts.isNoSubstitutionTemplateLiteral(node));
}

export function collectPieces(files) {
  const pieces = new Set();
  for (const file of files) {
    const text = fs.readFileSync(file, "utf8");
    const kind = file.endsWith(".tsx") ? ts.ScriptKind.TSX : ts.ScriptKind.TS;
    const source = ts.createSourceFile(file, text, ts.ScriptTarget.Latest, false, kind);
    const visit = (node) => {
      if (ts.isTaggedTemplateExpression(node) && calleeName(node.tag) === "zh") {
        const template = node.template;
        if (ts.isNoSubstitutionTemplateLiteral(template)) pieces.add(template.text);
        else {
          pieces.add(template.head.text);
          for (const span of template.templateSpans) pieces.add(span.literal.text);
        }
      } else if (
        ts.isCallExpression(node) &&
        calleeName(node.expression) === "toSimplifiedChinese" &&
        isTextLiteral(node.arguments[1])
      ) {
        pieces.add(node.arguments[1].text);
      } else if (
        ts.isCallExpression(node) &&
        calleeName(node.expression) === "text" &&
        node.arguments.length === 2 &&
        isTextLiteral(node.arguments[0]) &&
        isTextLiteral(node.arguments[1])
      ) {
        pieces.add(node.arguments[0].text);
      }
      ts.forEachChild(node, visit);
    };
    visit(source);
  }
  return pieces;
}

// Orders texts by code point (not by UTF-16 unit, which puts astral characters early).
function byCodePoint(a, b) {
  const x = Array.from(a, (c) => c.codePointAt(0));
  const y = Array.from(b, (c) => c.codePointAt(0));
  for (let i = 0; i < Math.min(x.length, y.length); i++) if (x[i] !== y[i]) return x[i] - y[i];
  return x.length - y.length;
}

export function buildTable() {
  const convert = OpenCC.Converter({ from: "twp", to: "cn" });
  const rows = new Map();
  for (const piece of collectPieces(sourceFiles(path.join(ROOT, "web")))) {
    const simplified = toMainland(convert(piece));
    if (simplified !== piece) rows.set(piece, simplified);
  }
  for (const [piece, simplified] of Object.entries(FIXED_ROWS)) rows.set(piece, simplified);
  const keys = [...rows.keys()].sort(byCodePoint);
  return `${JSON.stringify(Object.fromEntries(keys.map((key) => [key, rows.get(key)])), null, 2)}\n`;
}

// Writes the table when it differs from the stored one; answers whether it did.
export function writeTable() {
  const text = buildTable();
  if (fs.existsSync(TABLE_FILE) && fs.readFileSync(TABLE_FILE, "utf8") === text) return false;
  fs.writeFileSync(TABLE_FILE, text);
  return true;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  if (process.argv.includes("--check")) {
    const stored = fs.existsSync(TABLE_FILE) ? fs.readFileSync(TABLE_FILE, "utf8") : "";
    if (stored !== buildTable()) {
      console.error(
        "simplified-phrases: the table is out of date; run scripts/simplified-phrases.mjs",
      );
      process.exit(1);
    }
  } else if (writeTable()) {
    console.log(`simplified-phrases: wrote ${path.relative(ROOT, TABLE_FILE)}`);
  }
}
