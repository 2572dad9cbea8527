#!/usr/bin/env node
// Prints the gzip size of what the main page loads before the first paint of the today
// page: the page, its entry script and style sheets with every chunk they import
// statically, the start-up chunk the entry imports at once, the source locale table, which
// start-up always loads, and the today page's
// view, a chunk of its own (its module is named in web/app/frame/pageViews.ts). The
// bundler's manifest (dist/.vite/manifest.json) says which chunk holds which module.
//
//   node bench/first-load-size.mjs [dist]
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import zlib from "node:zlib";

const AIM_BYTES = 150 * 1024;
const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const dist = path.resolve(process.argv[2] ?? "dist");
const manifest = JSON.parse(fs.readFileSync(path.join(dist, ".vite/manifest.json"), "utf8"));

function fail(message) {
  console.error(`first-load-size: ${message}`);
  process.exit(1);
}

function manifestKey(test, what) {
  const key = Object.keys(manifest).find(test);
  if (!key) fail(`no chunk holds ${what}`);
  return key;
}

// The today page's module, as the page views name it, relative to the page root (web/).
function todayViewKey() {
  const views = path.join(ROOT, "web/app/frame/pageViews.ts");
  const specifier = /\btoday: \(\) => import\("([^"]+)"\)/.exec(fs.readFileSync(views, "utf8"));
  if (!specifier) fail("pageViews.ts names no module for the today page");
  const module = path.posix.join("app/frame", specifier[1]);
  return manifestKey((key) => key.replace(/\.[jt]sx?$/, "") === module, module);
}

// A chunk with its style sheets and everything it imports statically.
function closure(key, into = new Set()) {
  const chunk = manifest[key];
  if (into.has(chunk.file)) return into;
  into.add(chunk.file);
  for (const sheet of chunk.css ?? []) into.add(sheet);
  for (const imported of chunk.imports ?? []) closure(imported, into);
  return into;
}

const gzipSize = (file) =>
  zlib.gzipSync(fs.readFileSync(path.join(dist, file)), { level: 9 }).length;
const kb = (bytes) => (bytes / 1024).toFixed(1);

// The page, the entry script and style sheets it names, and the rest of start-up, which the
// entry imports at once as a chunk of its own.
const firstLoad = new Set(["index.html"]);
const chunkKeys = new Map(Object.entries(manifest).map(([key, chunk]) => [chunk.file, key]));
const page = fs.readFileSync(path.join(dist, "index.html"), "utf8");
for (const [, file] of page.matchAll(/(?:src|href)="\/([^"]+)"/g)) {
  firstLoad.add(file);
  const key = chunkKeys.get(file);
  if (!key) continue;
  closure(key, firstLoad);
  for (const started of manifest[key].dynamicImports ?? []) closure(started, firstLoad);
}
closure(
  manifestKey((key) => /(^|\/)locales\/zh-TW\.json$/.test(key), "the zh-TW table"),
  firstLoad,
);
closure(todayViewKey(), firstLoad);

let total = 0;
for (const file of [...firstLoad].sort()) {
  const size = gzipSize(file);
  total += size;
  console.log(`${kb(size).padStart(8)} KB  ${file}`);
}
const verdict = total <= AIM_BYTES ? "within" : "over";
console.log(`first load, gzip: ${kb(total)} KB, ${total} bytes (${verdict} the aim of 150 KB)`);
