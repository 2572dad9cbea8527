// Prints the time from a click on a task row to the task editor's title field having focus,
// in the browser preview with a workspace of 2,000 tasks (aim <= 50 ms).
//
//   node bench/editor-open.mjs dist
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { chromium } from "playwright-core";
import { serveFolder } from "../tests/e2e/browser/staticServer.mjs";
import { storedWorkspace, WORKSPACE_KEY } from "../tests/e2e/browser/storedWorkspace.mjs";

const dist = path.resolve(process.argv[2] ?? "dist");
const TASKS = 2000;
const RUNS = 15;

function localDay(offset) {
  const date = new Date();
  date.setDate(date.getDate() + offset);
  const pad = (n) => String(n).padStart(2, "0");
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

function task(index) {
  // Ten tasks a day over 200 days around today; every tenth repeats weekly.
  const day = localDay((index % 200) - 100);
  const hour = String(8 + (index % 10)).padStart(2, "0");
  const fields = {
    id: `bench-${index}`,
    title: `Task ${index}`,
    note: index % 3 === 0 ? "A short note" : "",
    category: "",
    priority: 50,
    estimatedMinutes: 25,
    taskType: "schedule",
    taskCategory: "schedule",
    isCompleted: false,
    completedDates: [],
    createdAt: "2026-01-01T00:00:00.000Z",
    scheduledStart: `${day}T${hour}:00:00`,
    startTime: `${day}T${hour}:00:00`,
  };
  if (index % 10 === 0) {
    Object.assign(fields, {
      recurrenceFrequency: "weekly",
      recurringDays: [new Date(`${day}T12:00:00`).getDay()],
      recurrenceStartDate: day,
    });
  }
  return fields;
}

const workspace = storedWorkspace({ tasks: Array.from({ length: TASKS }, (_, i) => task(i)) });

const server = await serveFolder(dist);
const profile = fs.mkdtempSync(path.join(os.tmpdir(), "vellacor-bench-"));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: "/usr/bin/chromium",
  headless: true,
  args: ["--headless", "--no-sandbox", "--disable-gpu", "--no-first-run"],
  viewport: { width: 1000, height: 800 },
});
try {
  const page = await context.newPage();
  await page.addInitScript(
    ([key, text]) => localStorage.setItem(key, text),
    [WORKSPACE_KEY, JSON.stringify(workspace)],
  );
  await page.goto(server.url);
  await page.waitForSelector(".tw-row-main");
  const times = [];
  for (let run = 0; run < RUNS; run++) {
    const ms = await page.evaluate(
      () =>
        new Promise((resolve) => {
          const row = document.querySelectorAll(".tw-row-main")[1];
          const onFocus = (event) => {
            if (event.target.matches?.("textarea[name=title]")) {
              document.removeEventListener("focusin", onFocus, true);
              resolve(performance.now() - start);
            }
          };
          document.addEventListener("focusin", onFocus, true);
          const start = performance.now();
          row.click();
        }),
    );
    times.push(ms);
    await page.keyboard.press("Escape");
    await page.waitForSelector(".tw-editor", { state: "detached" });
  }
  times.sort((a, b) => a - b);
  const median = times[Math.floor(times.length / 2)];
  console.log(
    `task editor open on an existing task (${TASKS} tasks, browser preview): median ${median.toFixed(1)} ms, worst ${times.at(-1).toFixed(1)} ms (aim <= 50 ms)`,
  );
} finally {
  await context.close();
  await server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
