// The browser preview for browser tests: the built front end served on 127.0.0.1 and
// Debian's Chromium, headless. Screenshots go to test-artifacts/browser/.
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { serveFolder } from "./staticServer.mjs";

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

/** The served page and a browser whose contexts each test opens: { server, browser, close }. */
export async function startBrowser() {
  const server = await serveBuild();
  const browser = await chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--disable-background-networking", "--no-first-run"],
  });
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
