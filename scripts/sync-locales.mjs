#!/usr/bin/env node
// Keeps the locale tables in step with the source table.
//
//   node scripts/sync-locales.mjs
//
// zh-TW is the source: every table gets exactly its keys, in its order. zh-TW, zh-CN and
// en are written by hand and must hold every key (a missing one is an error). Every other
// table keeps the texts it has and takes the English text for each key it lacks, until it
// is translated. Codes that share a table (the English, French, Spanish and Traditional
// Chinese variants) are written as exact copies of their group's first code. A new code
// is added by creating its file with the content {} and running this script.
import fs from "node:fs";
import path from "node:path";

const dir = path.join(path.dirname(new URL(import.meta.url).pathname), "..", "locales");

const SHARED = {
  en: ["en-AU", "en-CA", "en-GB", "en-US"],
  "fr-FR": ["fr-CA"],
  "es-ES": ["es-MX"],
  "zh-TW": ["zh-HK", "zh-MO"],
};
const HAND_WRITTEN = ["zh-TW", "zh-CN", "en"];

const isObject = (value) => typeof value === "object" && value !== null && !Array.isArray(value);
const isLeaf = (value) =>
  typeof value === "string" || (Array.isArray(value) && value.every((v) => typeof v === "string"));

function read(code) {
  const file = path.join(dir, `${code}.json`);
  return fs.existsSync(file) ? JSON.parse(fs.readFileSync(file, "utf8")) : undefined;
}

function write(code, table) {
  const file = path.join(dir, `${code}.json`);
  const text = `${JSON.stringify(table, null, 2)}\n`;
  if (!fs.existsSync(file) || fs.readFileSync(file, "utf8") !== text) fs.writeFileSync(file, text);
}

// Rebuilds `table` in the shape of `source`; a key the table lacks takes `fill`'s value,
// or is reported when there is no fill.
function reshape(source, table, fill, where, missing) {
  const out = {};
  for (const [key, value] of Object.entries(source)) {
    const name = where ? `${where}.${key}` : key;
    const own = isObject(table) ? table[key] : undefined;
    if (isObject(value)) {
      out[key] = reshape(value, own, isObject(fill) ? fill[key] : undefined, name, missing);
    } else if (own !== undefined && isLeaf(own) && Array.isArray(own) === Array.isArray(value)) {
      out[key] = own;
    } else if (fill && fill[key] !== undefined) {
      out[key] = fill[key];
    } else {
      missing.push(name);
    }
  }
  return out;
}

function main() {
  const members = new Set(Object.values(SHARED).flat());
  const codes = fs
    .readdirSync(dir)
    .filter((name) => name.endsWith(".json"))
    .map((name) => name.slice(0, -".json".length));

  const source = read("zh-TW");
  const english = read("en");
  const missing = [];
  for (const code of codes.filter((code) => !members.has(code))) {
    const fill = HAND_WRITTEN.includes(code) ? undefined : english;
    const lacking = [];
    write(code, reshape(source, read(code) ?? {}, fill, "", lacking));
    for (const key of lacking) missing.push(`${code}: ${key}`);
  }
  for (const [head, group] of Object.entries(SHARED)) {
    for (const code of group.filter((code) => codes.includes(code))) write(code, read(head));
  }
  if (missing.length) {
    console.error(`sync-locales: keys without a text:\n  ${missing.join("\n  ")}`);
    process.exit(1);
  }
}

main();
