// The browser preview for browser tests: the built front end served on 127.0.0.1 and
// Debian's Chromium, headless. Screenshots go to test-artifacts/browser/.
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { serveFolder } from "./staticServer.mjs";
import { WORKSPACE_KEY } from "./storedWorkspace.mjs";

export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../..");
export const DIST = path.join(ROOT, "dist");
export const ARTIFACTS = path.join(ROOT, "test-artifacts/browser");

const CHROMIUM = "/usr/bin/chromium";

async function serveBuild() {
  assert.ok(
    fs.existsSync(path.join(DIST, "index.html")),
    "build the front end first (npx vite build)",
  );
  fs.mkdirSync(ARTIFACTS, { recursive: true });
  return serveFolder(DIST);
}

/** Debian's Chromium, headless, for the tests' own contexts. */
export function launchBrowser() {
  return chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--disable-background-networking", "--no-first-run"],
  });
}

/** The served page and a browser whose contexts each test opens: { server, browser, close }. */
export async function startBrowser() {
  const server = await serveBuild();
  const browser = await launchBrowser();
  return {
    server,
    browser,
    async close() {
      await browser.close();
      await server.close();
    },
  };
}

/** The served page and one persistent English context of the given viewport size. */
export async function startContext(viewport) {
  const server = await serveBuild();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "vellacor-chromium-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--no-first-run"],
    locale: "en-US",
    viewport,
  });
  return {
    server,
    context,
    async close() {
      await context.close();
      await server.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

/**
 * A new page of `context` whose stored workspace is `stored` (a document, its text, or null
 * for none) on its first load only, so that a reload keeps what the page saved since; its
 * uncaught errors collect in `errors`. The caller opens the address.
 */
export async function seededPage(context, stored) {
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error));
  const text = stored === null || typeof stored === "string" ? stored : JSON.stringify(stored);
  await page.addInitScript(
    ([key, text]) => {
      if (sessionStorage.getItem("seeded")) return;
      sessionStorage.setItem("seeded", "1");
      if (text === null) localStorage.removeItem(key);
      else localStorage.setItem(key, text);
    },
    [WORKSPACE_KEY, text],
  );
  return { page, errors };
}

/**
 * Screenshots the page in the light theme and then in the dark one, each only once the
 * page's computed background shows that theme: `<name>-light.png` and `<name>-dark.png`.
 * The theme is switched as the settings page does, on the document's theme attribute.
 */
export async function lightAndDarkScreenshots(page, name, selector = ".desktop-workspace") {
  for (const theme of ["light", "dark"]) {
    await page.emulateMedia({ colorScheme: theme });
    await page.evaluate(
      (theme) => document.documentElement.setAttribute("data-theme", theme),
      theme,
    );
    await page.waitForFunction(
      ([selector, dark]) => {
        const colour = getComputedStyle(document.querySelector(selector)).backgroundColor;
        const [r, g, b] = colour.match(/[\d.]+/g).map(Number);
        return colour !== "rgba(0, 0, 0, 0)" && 0.2126 * r + 0.7152 * g + 0.0722 * b < 128 === dark;
      },
      [selector, theme === "dark"],
    );
    await page.screenshot({ path: path.join(ARTIFACTS, `${name}-${theme}.png`) });
  }
}
