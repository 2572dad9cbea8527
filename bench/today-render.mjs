// Prints the time the today page takes to show in the browser preview with a workspace of
// 2,000 tasks (500 recurring, mixed rules and zones): first from the page load to the first
// task row, then repeated from a click on "Today" in the sidebar (coming from the settings
// page) to the rows (aim <= 150 ms).
//
//   node bench/today-render.mjs dist
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { chromium } from "playwright-core";
import { serveFolder } from "../tests/e2e/browser/staticServer.mjs";
import { storedWorkspace, WORKSPACE_KEY } from "../tests/e2e/browser/storedWorkspace.mjs";
import { largeTaskList } from "./largeWorkspace.mjs";

const dist = path.resolve(process.argv[2] ?? "dist");
const RUNS = 9;

const workspace = storedWorkspace({ tasks: largeTaskList() });

const server = await serveFolder(dist);
const profile = fs.mkdtempSync(path.join(os.tmpdir(), "vellacor-bench-"));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: "/usr/bin/chromium",
  headless: true,
  args: ["--headless", "--no-sandbox", "--disable-gpu", "--no-first-run"],
  viewport: { width: 1180, height: 800 },
});
try {
  const page = await context.newPage();
  await page.addInitScript(
    ([key, text]) => {
      localStorage.setItem(key, text);
      // The moment the first task row is in the document.
      new MutationObserver((_, observer) => {
        if (document.querySelector(".tw-row")) {
          window.firstRowAt = performance.now();
          observer.disconnect();
        }
      }).observe(document, { childList: true, subtree: true });
    },
    [WORKSPACE_KEY, JSON.stringify(workspace)],
  );
  await page.goto(server.url);
  await page.waitForFunction(() => window.firstRowAt !== undefined, null, { timeout: 60_000 });
  const first = await page.evaluate(() => window.firstRowAt);
  const times = [];
  for (let run = 0; run < RUNS; run++) {
    await page.click('.sidebar-nav-button[data-page="settings"]');
    await page.waitForSelector(".tw-row", { state: "detached" });
    const ms = await page.evaluate(
      () =>
        new Promise((resolve) => {
          const start = performance.now();
          new MutationObserver((_, observer) => {
            if (document.querySelector(".tw-row")) {
              observer.disconnect();
              // The rows are laid out and painted by the next frame.
              requestAnimationFrame(() => resolve(performance.now() - start));
            }
          }).observe(document, { childList: true, subtree: true });
          document.querySelector('.sidebar-nav-button[data-page="today"]').click();
        }),
    );
    times.push(ms);
  }
  times.sort((a, b) => a - b);
  const median = times[Math.floor(times.length / 2)];
  const rows = await page.locator(".tw-row").count();
  console.log(
    `today page render (2,000 tasks, 500 recurring, ${rows} rows shown, browser preview): first ${first.toFixed(1)} ms from the page load, repeated median ${median.toFixed(1)} ms, worst ${times.at(-1).toFixed(1)} ms (aim <= 150 ms)`,
  );
} finally {
  await context.close();
  await server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
