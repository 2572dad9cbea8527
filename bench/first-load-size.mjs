#!/usr/bin/env node
// Prints the gzip size of what the main page loads before its first view: the page, its
// style sheets, its entry script with every chunk that script imports statically (or that
// the page preloads), and the source locale table, which start-up always loads.
//
//   node bench/first-load-size.mjs [dist]
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";

const AIM_BYTES = 150 * 1024;
const dist = path.resolve(process.argv[2] ?? "dist");
const read = (key) => fs.readFileSync(path.join(dist, key));

const html = read("index.html").toString("utf8");
const files = new Set(["index.html"]);
const scripts = [];
for (const [, attributes] of html.matchAll(/<(?:script|link)\b([^>]*)>/g)) {
  const href = /\b(?:src|href)="\/([^"]+)"/.exec(attributes)?.[1];
  if (!href) continue;
  if (/rel="stylesheet"/.test(attributes)) files.add(href);
  else if (/type="module"|rel="modulepreload"/.test(attributes)) scripts.push(href);
}

// Static imports of a built chunk: `import … from "./x.js"` and `import "./x.js"`; the
// dynamic `import("./x.js")` of the lazy chunks is left out.
while (scripts.length) {
  const key = scripts.pop();
  if (files.has(key)) continue;
  files.add(key);
  const code = read(key).toString("utf8");
  for (const [, target] of code.matchAll(/(?:\bfrom|\bimport)\s*["']([^"']+\.js)["']/g)) {
    scripts.push(path.posix.join(path.posix.dirname(key), target));
  }
}
const sourceLocale = fs
  .readdirSync(path.join(dist, "assets"))
  .find((name) => /^zh-TW-.*\.js$/.test(name));
if (sourceLocale) files.add(`assets/${sourceLocale}`);

let total = 0;
for (const key of [...files].sort()) {
  const size = zlib.gzipSync(read(key), { level: 9 }).length;
  total += size;
  console.log(`${(size / 1024).toFixed(1).padStart(8)} KB  ${key}`);
}
const verdict = total <= AIM_BYTES ? "within" : "over";
console.log(`first load, gzip: ${(total / 1024).toFixed(1)} KB (${verdict} the aim of 150 KB)`);
