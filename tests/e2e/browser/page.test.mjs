// Loads the built main page in headless Chromium (Debian's chromium package) and checks
// the root attributes that carry language, direction, theme and platform, and the theme
// switching; keeps light and dark screenshots in test-artifacts/browser/.
//
//   node --test tests/e2e/browser/        (after `npx vite build`)
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { serveFolder } from "./staticServer.mjs";

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../..");
const DIST = path.join(ROOT, "dist");
const ARTIFACTS = path.join(ROOT, "test-artifacts/browser");
const CHROMIUM = "/usr/bin/chromium";
const FLAGS = [
  "--headless",
  "--no-sandbox",
  "--disable-gpu",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--no-first-run",
];
const WORKSPACE_KEY = "vellacor-desktop-workspace-v2";

let server;
let context;
let profile;

before(async () => {
  assert.ok(
    fs.existsSync(path.join(DIST, "index.html")),
    "build the front end first (npx vite build)",
  );
  fs.mkdirSync(ARTIFACTS, { recursive: true });
  server = await serveFolder(DIST);
  profile = fs.mkdtempSync(path.join(os.tmpdir(), "vellacor-chromium-"));
  context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    args: FLAGS,
    locale: "en-US",
    viewport: { width: 1000, height: 700 },
  });
});

after(async () => {
  await context?.close();
  await server?.close();
  if (profile) fs.rmSync(profile, { recursive: true, force: true });
});

// Opens the page with the given stored workspace (or none) and waits for it to start.
async function openPage(workspace) {
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error));
  await page.addInitScript(
    ([key, text]) => {
      if (text === null) localStorage.removeItem(key);
      else localStorage.setItem(key, text);
    },
    [WORKSPACE_KEY, workspace === null ? null : JSON.stringify(workspace)],
  );
  await page.goto(server.url);
  await page.waitForSelector('[data-probe="ready"]', { timeout: 15_000 });
  assert.deepEqual(errors, []);
  return page;
}

const rootAttributes = (page) =>
  page.evaluate(() => {
    const root = document.documentElement;
    return {
      lang: root.lang,
      dir: root.dir,
      theme: root.dataset.theme,
      platform: root.dataset.platform,
    };
  });

const backgroundOf = (page) =>
  page.evaluate(() => getComputedStyle(document.documentElement).backgroundColor);
const mascotOf = (page) => page.getAttribute("svg.mascot image", "href");

const LIGHT_BG = "rgb(245, 244, 240)";
const DARK_BG = "rgb(0, 0, 0)";

test("a first start negotiates the language and saves a new workspace", async () => {
  const page = await openPage(null);
  assert.deepEqual(await rootAttributes(page), {
    lang: "en-US",
    dir: "ltr",
    theme: "system",
    platform: "windows",
  });
  assert.equal(
    await page.evaluate((key) => localStorage.getItem(key), WORKSPACE_KEY),
    '{"version":2}',
  );
  await page.close();
});

test("Hebrew is written right to left, in the dark theme", async () => {
  const page = await openPage({ version: 2, settings: { locale: "he", theme: "dark" } });
  assert.deepEqual(await rootAttributes(page), {
    lang: "he",
    dir: "rtl",
    theme: "dark",
    platform: "windows",
  });
  assert.equal(await backgroundOf(page), DARK_BG);
  assert.match(await mascotOf(page), /idle-dark/);
  await page.screenshot({ path: path.join(ARTIFACTS, "page-dark.png") });
  await page.close();
});

test("the light theme stays light on a dark system, with the Simplified Chinese fonts", async () => {
  const page = await openPage({ version: 2, settings: { locale: "zh-CN", theme: "light" } });
  await page.emulateMedia({ colorScheme: "dark" });
  assert.deepEqual(await rootAttributes(page), {
    lang: "zh-CN",
    dir: "ltr",
    theme: "light",
    platform: "windows",
  });
  assert.equal(await backgroundOf(page), LIGHT_BG);
  assert.match(await mascotOf(page), /idle-light/);
  const fonts = await page.evaluate(() => getComputedStyle(document.documentElement).fontFamily);
  assert.match(fonts, /Microsoft YaHei UI.*Noto Sans CJK SC/);
  assert.doesNotMatch(fonts, /JhengHei/);
  await page.emulateMedia({ colorScheme: "light" });
  await page.screenshot({ path: path.join(ARTIFACTS, "page-light.png") });
  await page.close();
});

test("the system theme follows the system's appearance without a reload", async () => {
  const page = await openPage({ version: 2, settings: { locale: "hi", theme: "system" } });
  assert.equal((await rootAttributes(page)).dir, "ltr");
  await page.emulateMedia({ colorScheme: "light" });
  assert.equal(await backgroundOf(page), LIGHT_BG);
  await page.emulateMedia({ colorScheme: "dark" });
  assert.equal(await backgroundOf(page), DARK_BG);
  await page.waitForFunction(() =>
    document.querySelector("svg.mascot image")?.getAttribute("href")?.includes("idle-dark"),
  );
  await page.close();
});

test("the sidebar turns into a column of icons at 919 px and starts at the right in Hebrew", async () => {
  const page = await openPage({ version: 2, settings: { locale: "he", theme: "light" } });
  await page.evaluate(() => {
    document.body.insertAdjacentHTML(
      "beforeend",
      '<div class="workspace-body" id="frame"><nav class="workspace-sidebar"></nav><div class="workspace-main"></div></div>',
    );
  });
  const layout = () =>
    page.evaluate(() => {
      const box = (selector) =>
        document.querySelector(`#frame ${selector}`).getBoundingClientRect();
      return { sidebar: box(".workspace-sidebar"), main: box(".workspace-main") };
    });
  await page.setViewportSize({ width: 920, height: 700 });
  assert.equal((await layout()).sidebar.width, 216);
  await page.setViewportSize({ width: 919, height: 700 });
  const narrow = await layout();
  assert.equal(narrow.sidebar.width, 64);
  assert.ok(narrow.sidebar.x > narrow.main.x, "the sidebar comes first from the right");
  await page.close();
});
