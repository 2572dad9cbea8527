// The tools page in the browser preview: its eight tabs, a count-up anniversary that survives a
// reload, the work tab's phase and payday, the life clock at 40 of 80, and the clock format
// reaching the today page's rows; light and dark screenshots in test-artifacts/browser/.
//
//   node --test tests/e2e/browser/        (after `npx vite build`)
import assert from "node:assert/strict";
import path from "node:path";
import { after, before, test } from "node:test";
import { ARTIFACTS, seededPage, startBrowser } from "./preview.mjs";
import { storedWorkspace } from "./storedWorkspace.mjs";

let server;
let browser;
let preview;

before(async () => {
  preview = await startBrowser();
  ({ server, browser } = preview);
});

after(() => preview?.close());

const pad = (value) => String(value).padStart(2, "0");
const dayKey = (date) => `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;

// The page over a stored workspace written once (a reload keeps what the page saved since).
async function openPage({ account = {}, tasks = [], theme = "light" } = {}) {
  const context = await browser.newContext({
    locale: "en-US",
    viewport: { width: 1100, height: 760 },
    colorScheme: theme,
  });
  const { page, errors } = await seededPage(
    context,
    storedWorkspace({ account, tasks, settings: { theme } }),
  );
  await page.goto(server.url);
  await page.waitForSelector(".sidebar-nav-button", { timeout: 15_000 });
  return { page, context, errors };
}

async function showTools(page, tab) {
  await page.click('.sidebar-nav-button[data-page="tools"]');
  await page.waitForSelector(".tools-panel", { timeout: 15_000 });
  if (tab) await page.click(`[role="tab"][data-tab="${tab}"]`);
}

const metrics = (page) =>
  page.$$eval(".tool-metrics > *", (items) => items.map((item) => item.textContent));

for (const theme of ["light", "dark"]) {
  test(`eight tabs and a count-up anniversary that survives a reload (${theme})`, async () => {
    const { page, context, errors } = await openPage({ theme });
    await showTools(page);
    assert.deepEqual(
      await page.$$eval('[role="tab"]', (tabs) => tabs.map((tab) => tab.textContent)),
      [
        "Anniversaries",
        "Life Clock",
        "Work",
        "Memos (0)",
        "Recurring (0)",
        "Trash (0)",
        "Portrait",
        "Display & GC",
      ],
    );
    const start = new Date();
    start.setDate(start.getDate() - 449);
    await page.fill('[aria-label="Title"]', "Started running");
    await page.fill('[aria-label="Date"]', dayKey(start));
    await page.selectOption('[aria-label="Mode"]', "countUp");
    await page.click('button:text-is("Add")');
    const shown = start.toLocaleDateString("en", {
      month: "short",
      day: "numeric",
      year: "numeric",
    });
    const row = `Started running · ${shown} (450d) Next milestone: day 500`;
    assert.equal(await page.textContent(".tool-list li > span"), row);
    await page.screenshot({ path: path.join(ARTIFACTS, `tools-anniversaries-${theme}.png`) });

    await page.reload();
    await showTools(page);
    assert.equal(await page.textContent(".tool-list li > span"), row);
    assert.deepEqual(errors, []);
    await context.close();
  });
}

test("the work tab shows the phase and the next payday", async () => {
  const now = new Date();
  const lastDay = new Date(now.getFullYear(), now.getMonth() + 1, 0);
  const { page, context, errors } = await openPage({
    account: {
      cloudPreferences: {
        workCountdown: {
          start: "09:00",
          end: "18:00",
          workdays: [0, 1, 2, 3, 4, 5, 6],
          payday: 31,
        },
      },
    },
  });
  await showTools(page, "workCountdown");
  const [phase, , payday] = await metrics(page);
  // The phase by its name and the payday as people write days, not the stored forms.
  assert.match(phase, /^(At work|Before work|Off work)$/);
  const human = lastDay.toLocaleDateString("en", { month: "short", day: "numeric" });
  assert.equal(payday, `Payday ${human}`);
  await page.screenshot({ path: path.join(ARTIFACTS, "tools-work-light.png") });
  assert.deepEqual(errors, []);
  await context.close();
});

test("the life clock reads 12:00 on the 40th birthday of 80", async () => {
  const today = new Date();
  const birth = `${today.getFullYear() - 40}-${pad(today.getMonth() + 1)}-${pad(today.getDate())}`;
  const { page, context, errors } = await openPage({
    account: { cloudPreferences: { lifeClock: { birthDate: birth, lifespanYears: 80 } } },
    theme: "dark",
  });
  await showTools(page, "lifeClock");
  const [time, percent] = await metrics(page);
  assert.equal(time, "12:00");
  assert.equal(percent, "50% elapsed");
  await page.screenshot({ path: path.join(ARTIFACTS, "tools-life-clock-dark.png") });
  assert.deepEqual(errors, []);
  await context.close();
});

test("the 24-hour clock changes the today page's task times", async () => {
  const today = dayKey(new Date());
  const task = {
    id: "dentist",
    title: "Dentist",
    note: "",
    category: "",
    priority: 50,
    estimatedMinutes: 25,
    taskType: "schedule",
    taskCategory: "schedule",
    isCompleted: false,
    completedDates: [],
    createdAt: "2025-01-01T08:00:00.000Z",
    updatedAt: "2025-01-01T08:00:00.000Z",
    startTime: `${today}T14:30:00`,
  };
  const { page, context, errors } = await openPage({
    tasks: [task],
    account: { cloudPreferences: { appViewPrefs: { timeFormat: "12h" } } },
  });
  const time = () => page.textContent(".tw-row-time");
  await page.waitForSelector(".tw-row-time");
  assert.match(await time(), /^2:30\s?PM$/);
  await showTools(page, "prefs");
  await page.selectOption('label:has-text("Time Format") select', "24h");
  await page.click('.sidebar-nav-button[data-page="today"]');
  await page.waitForSelector(".tw-row-time");
  assert.equal(await time(), "14:30");
  assert.deepEqual(errors, []);
  await context.close();
});
