// Prints the time to render the calendar's month and week views in the browser preview for a
// workspace of 2,000 tasks (500 recurring): the first render of each view, and the median of
// repeated renders while stepping between periods (aims: month 100 ms repeated; week 150 ms
// first, 60 ms repeated).
//
//   node bench/calendar-render.mjs dist
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { chromium } from "playwright-core";
import { serveFolder } from "../tests/e2e/browser/staticServer.mjs";
import { storedWorkspace, WORKSPACE_KEY } from "../tests/e2e/browser/storedWorkspace.mjs";
import { largeTaskList } from "./largeWorkspace.mjs";

const dist = path.resolve(process.argv[2] ?? "dist");
const RUNS = 15;

const workspace = storedWorkspace({ tasks: largeTaskList(new Date()) });

/**
 * Milliseconds from a click on the first element matching `target` (a selector, or a button
 * text) until `ready` holds and the next frame has been drawn.
 */
function timedClick(page, target, ready) {
  return page.evaluate(
    ([target, ready]) =>
      new Promise((resolve, reject) => {
        const element =
          document.querySelector(target.selector ?? ":not(*)") ??
          [...document.querySelectorAll("button")].find((b) => b.textContent === target.text);
        if (!element) return reject(new Error(`no ${JSON.stringify(target)}`));
        const before = document.querySelector(ready.changes)?.textContent;
        const start = performance.now();
        element.click();
        const check = () => {
          const shown = document.querySelector(ready.selector);
          const changed =
            ready.changes === undefined ||
            document.querySelector(ready.changes)?.textContent !== before;
          if (shown && changed) requestAnimationFrame(() => resolve(performance.now() - start));
          else requestAnimationFrame(check);
        };
        check();
      }),
    [target, ready],
  );
}

async function repeated(page, ready) {
  const times = [];
  for (let run = 0; run < RUNS; run++) {
    const label = run % 2 === 0 ? "Next period" : "Previous period";
    times.push(await timedClick(page, { selector: `[aria-label="${label}"]` }, ready));
  }
  times.sort((a, b) => a - b);
  return times[Math.floor(times.length / 2)];
}

const server = await serveFolder(dist);
const profile = fs.mkdtempSync(path.join(os.tmpdir(), "vellacor-bench-"));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: "/usr/bin/chromium",
  headless: true,
  args: ["--headless", "--no-sandbox", "--disable-gpu", "--no-first-run"],
  locale: "en-US",
  viewport: { width: 1200, height: 800 },
});
try {
  const page = await context.newPage();
  await page.addInitScript(
    ([key, text]) => localStorage.setItem(key, text),
    [WORKSPACE_KEY, JSON.stringify(workspace)],
  );
  await page.goto(server.url);
  await page.waitForSelector(".desktop-workspace");
  const monthFirst = await timedClick(
    page,
    { selector: '.sidebar-nav-button[data-page="calendar"]' },
    { selector: ".tw-calendar-cell" },
  );
  const monthAgain = await repeated(page, {
    selector: ".tw-calendar-cell",
    changes: ".tw-calendar-toolbar h2",
  });
  const weekFirst = await timedClick(page, { text: "Week" }, { selector: ".tw-timegrid" });
  const weekAgain = await repeated(page, {
    selector: ".tw-tg-column",
    changes: ".tw-tg-day-head",
  });
  const figure = (first, again) =>
    `first ${first.toFixed(1)} ms, repeated median ${again.toFixed(1)} ms`;
  console.log(
    `calendar month view (2,000 tasks, 500 recurring, browser preview): ${figure(monthFirst, monthAgain)} (aim <= 100 ms repeated)`,
  );
  console.log(
    `calendar week view (2,000 tasks, 500 recurring, browser preview): ${figure(weekFirst, weekAgain)} (aim <= 150 ms first, 60 ms repeated)`,
  );
} finally {
  await context.close();
  await server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
