// The focus timer and the companion view in the browser preview (headless Chromium from
// Debian's chromium package): a timer started on a task counts down in the footer, pauses,
// resumes and ends; the companion view is kept as light and dark screenshots in
// test-artifacts/browser/. The page's clock is Playwright's, moved on by hand.
//
//   node --test tests/e2e/browser/        (after `npx vite build`)
import assert from "node:assert/strict";
import path from "node:path";
import { after, before, test } from "node:test";
import { ARTIFACTS, seededPage, startContext } from "./preview.mjs";
import { storedWorkspace, WORKSPACE_KEY } from "./storedWorkspace.mjs";

// 09:00 local time on a working day, so the task below is due today.
const START = new Date(2026, 2, 10, 9, 0, 0);
const PAUSED = new Date(2026, 2, 10, 9, 1, 0);

let server;
let context;
let preview;

before(async () => {
  preview = await startContext({ width: 1000, height: 700 });
  ({ server, context } = preview);
});

after(() => preview?.close());

const report = {
  id: "report",
  title: "Write the report",
  note: "",
  category: "",
  priority: 50,
  estimatedMinutes: 2,
  taskType: "schedule",
  taskCategory: "schedule",
  isCompleted: false,
  completedDates: [],
  createdAt: "2026-03-01T00:00:00.000Z",
  startTime: "2026-03-10T15:00:00",
  scheduledStart: "2026-03-10T15:00:00",
};

async function openPage(stored) {
  const { page, errors } = await seededPage(context, stored);
  await page.clock.install({ time: START });
  await page.goto(server.url);
  await page.waitForSelector(".desktop-workspace", { timeout: 15_000 });
  // From here on the page's time moves only when the test moves it.
  await page.clock.pauseAt(PAUSED);
  page.errors = errors;
  return page;
}

async function storedTimer(page) {
  await page.waitForFunction(() => !document.querySelector('[aria-busy="true"]'));
  return JSON.parse(await page.evaluate((key) => localStorage.getItem(key), WORKSPACE_KEY)).timer;
}

const footer = (page) => page.locator("footer.workspace-focus");
const footerState = (page) => footer(page).locator(".visually-hidden").textContent();
const footerTime = (page) => footer(page).locator(".workspace-focus-time").textContent();
const progress = (page) =>
  footer(page).evaluate((element) => element.style.getPropertyValue("--focus-progress"));

test("a focus timer started on a task pauses, resumes and ends in the footer", async () => {
  const page = await openPage(storedWorkspace({ tasks: [report] }));
  await page.click('button[aria-label="Start focus: Write the report"]');
  await footer(page).waitFor();
  assert.equal(await footer(page).getAttribute("aria-label"), "Focus timer");
  assert.equal(await footerState(page), "Timer running");
  assert.equal(await footerTime(page), "02:00");
  assert.equal(await progress(page), "0%");

  await page.clock.runFor(30_000);
  await page.waitForFunction(
    () => document.querySelector(".workspace-focus-time")?.textContent === "01:30",
  );
  assert.equal(await progress(page), "25%");

  await page.click('footer.workspace-focus button:has-text("Pause timer")');
  assert.equal(await footerState(page), "Timer paused");
  assert.deepEqual(await storedTimer(page), {
    owner: "guest",
    taskId: "report",
    durationMs: 120_000,
    remainingMs: 90_000,
    endsAt: null,
  });
  await page.clock.runFor(60_000);
  assert.equal(await footerTime(page), "01:30");

  await page.click('footer.workspace-focus button:has-text("Resume timer")');
  assert.equal(await footerState(page), "Timer running");
  await page.clock.runFor(30_000);
  await page.waitForFunction(
    () => document.querySelector(".workspace-focus-time")?.textContent === "01:00",
  );
  assert.equal(await progress(page), "50%");
  await page.screenshot({ path: path.join(ARTIFACTS, "focus-footer-light.png") });

  await page.click('footer.workspace-focus button:has-text("End timer")');
  await footer(page).waitFor({ state: "detached" });
  assert.equal(await storedTimer(page), null);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("a finished timer reads finished and only ends or completes", async () => {
  const page = await openPage(storedWorkspace({ tasks: [report] }));
  await page.click('button[aria-label="Start focus: Write the report"]');
  await page.clock.runFor(121_000);
  await page.waitForFunction(
    () => document.querySelector(".workspace-focus")?.dataset.expired === "true",
  );
  assert.equal(await footerState(page), "Timer finished");
  assert.equal(
    await page.locator('footer.workspace-focus button:has-text("Pause timer")').isDisabled(),
    true,
  );
  await page.click('footer.workspace-focus button:has-text("Complete")');
  await footer(page).waitFor({ state: "detached" });
  await page.waitForFunction(() => !document.querySelector('[aria-busy="true"]'));
  const stored = JSON.parse(await page.evaluate((key) => localStorage.getItem(key), WORKSPACE_KEY));
  assert.equal(stored.accounts.guest.tasks[0].isCompleted, true);
  await page.close();
});

for (const theme of ["light", "dark"]) {
  test(`the companion view with a running timer, ${theme}`, async () => {
    const page = await openPage(storedWorkspace({ tasks: [report], settings: { theme } }));
    await page.click('button[aria-label="Start focus: Write the report"]');
    await page.click('button[aria-label="Dorvo companion"]');
    await page.waitForSelector(".workspace-companion");
    await page.setViewportSize({ width: 180, height: 210 });
    assert.equal(await page.locator(".companion-line").textContent(), "02:00");
    assert.equal(await page.evaluate(() => document.activeElement?.textContent), "Open Vellacor");
    await page.screenshot({ path: path.join(ARTIFACTS, `companion-${theme}.png`) });
    await page.setViewportSize({ width: 1000, height: 700 });
    await page.click('button:has-text("Open Vellacor")');
    await page.waitForSelector(".desktop-workspace footer.workspace-focus");
    assert.deepEqual(page.errors, []);
    await page.close();
  });
}
