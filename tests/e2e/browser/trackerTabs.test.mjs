// The trackers inside the task pages, in the browser preview: the goals page's "Habits &
// Wishlist" tab (a check-in raises today's count and the streak; a wish is added, turned
// into a goal and deleted, and stays deleted after a reload) and the calendar's period
// markers (recorded and forecast days shown, hidden once the calendar switch is off). Light
// and dark screenshots go to test-artifacts/browser/.
//
//   node --test tests/e2e/browser/        (after `npx vite build`)
import assert from "node:assert/strict";
import path from "node:path";
import { after, before, test } from "node:test";
import { ARTIFACTS, seededPage, startBrowser } from "./preview.mjs";
import { storedWorkspace, WORKSPACE_KEY } from "./storedWorkspace.mjs";

let server;
let browser;
let preview;

before(async () => {
  preview = await startBrowser();
  ({ server, browser } = preview);
});

after(() => preview?.close());

function localDay(offset = 0) {
  const date = new Date();
  date.setDate(date.getDate() + offset);
  const pad = (n) => String(n).padStart(2, "0");
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

async function open(pageName, { tasks = [], account = {}, theme = "light" } = {}) {
  const context = await browser.newContext({
    locale: "en-US",
    viewport: { width: 1200, height: 860 },
    colorScheme: theme,
  });
  const { page, errors } = await seededPage(
    context,
    storedWorkspace({ tasks, account, settings: { theme } }),
  );
  await page.goto(server.url);
  await page.waitForSelector(".desktop-workspace", { timeout: 15_000 });
  await page.click(`.sidebar-nav-button[data-page="${pageName}"]`);
  return { page, context, errors };
}

const stored = (page) =>
  page.evaluate((key) => JSON.parse(localStorage.getItem(key)).accounts.guest, WORKSPACE_KEY);

test("habits and wishes on the goals page", async () => {
  const habit = {
    id: "water",
    title: "Drink water",
    note: "",
    category: "",
    priority: 50,
    estimatedMinutes: 5,
    taskType: "schedule",
    taskCategory: "schedule",
    isCompleted: false,
    completedDates: [],
    dailyTargetCount: 2,
    checkIns: [`${localDay(-1)}T09:00:00.000Z`],
    createdAt: "2026-01-01T00:00:00.000Z",
  };
  const { page, context, errors } = await open("goals", { tasks: [habit] });
  await page.click('[role="tab"]:has-text("Habits & Wishlist")');
  const count = page.locator('.habit-card[data-habit="water"] .habit-count');
  await count.waitFor();
  const before = await count.textContent();
  assert.match(before, /^0\/2 · \d+d streak$/);
  await page.click('.habit-card[data-habit="water"] button:has-text("Check in")');
  await page.waitForFunction(
    (before) =>
      document.querySelector('.habit-card[data-habit="water"] .habit-count')?.textContent !==
      before,
    before,
  );
  const after = await count.textContent();
  assert.match(after, /^1\/2 · \d+d streak$/);
  assert.ok(Number(/(\d+)d/.exec(after)[1]) > Number(/(\d+)d/.exec(before)[1]));
  // The title and its count stand apart; the week is drawn as seven dots, one of them full.
  const head = await page.$eval('.habit-card[data-habit="water"] .habit-card-head', (node) => {
    const [title, counter] = [...node.children].map((child) => child.getBoundingClientRect());
    return { gap: counter.left - title.right, text: node.textContent };
  });
  assert.ok(head.gap >= 8, `title and count ${head.gap}px apart`);
  const dots = page.locator('.habit-card[data-habit="water"] .habit-dot');
  assert.equal(await dots.count(), 7);
  assert.equal(await page.locator('.habit-card[data-habit="water"] .habit-dot.is-done').count(), 2);
  assert.equal((await dots.allTextContents()).join(""), "");

  await page.click('.habits-wishlist-view [role="tab"]:has-text("Wishlist")');
  await page.fill('input[placeholder="Wish title"]', "See the northern lights");
  await page.click('button:has-text("Add Wish")');
  const card = page.locator('.wish-card:has-text("See the northern lights")');
  await card.waitFor();
  await card.locator('button:has-text("Convert to Goal")').click();
  await card.locator('button:has-text("Goal linked")').waitFor();
  assert.equal(await card.locator(".pill").textContent(), "Experience");
  await page.waitForFunction(
    (key) =>
      JSON.parse(localStorage.getItem(key)).accounts.guest.tasks.some(
        (task) => task.title === "See the northern lights",
      ),
    WORKSPACE_KEY,
  );
  const goal = (await stored(page)).tasks.find((task) => task.title === "See the northern lights");
  assert.deepEqual(goal.structure, {
    kind: "goal",
    goal: { target: "See the northern lights" },
  });
  await page.screenshot({ path: path.join(ARTIFACTS, "habits-wishlist-light.png") });
  await page.emulateMedia({ colorScheme: "dark" });
  await page.evaluate(() => document.documentElement.setAttribute("data-theme", "dark"));
  await page.screenshot({ path: path.join(ARTIFACTS, "habits-wishlist-dark.png") });

  await card.locator('button[aria-label="Delete wish"]').click();
  await card.waitFor({ state: "detached" });
  await page.reload();
  await page.waitForSelector(".desktop-workspace");
  await page.click('.sidebar-nav-button[data-page="goals"]');
  await page.click('[role="tab"]:has-text("Habits & Wishlist")');
  await page.click('.habits-wishlist-view [role="tab"]:has-text("Wishlist")');
  await page.waitForSelector(".wishlist-view");
  assert.equal(await page.locator('.wish-card:has-text("See the northern lights")').count(), 0);
  const wishes = (await stored(page)).cloudPreferences?.wishlist ?? [];
  assert.ok(
    wishes.every((wish) => wish.title !== "See the northern lights" || wish.deletedAt),
    "the deleted wish is not listed as a live one",
  );
  assert.deepEqual(errors, []);
  await context.close();
});

test("the calendar shows recorded and forecast period days, and hides them when switched off", async () => {
  const periodSettings = {
    gender: "female",
    personalEnabled: true,
    showOnCalendar: true,
    predictionEnabled: true,
    showPredictedOnCalendar: true,
  };
  // A period that began 20 days ago: its days lie in this month's grid, and the next one,
  // about 8 days ahead, too.
  const periodLog = { records: [{ start: localDay(-20), end: localDay(-16) }] };
  for (const theme of ["light", "dark"]) {
    const { page, context, errors } = await open("calendar", {
      account: { periodLog, periodSettings },
      theme,
    });
    await page.waitForSelector(".tw-period-marker--actual", { timeout: 15_000 });
    await page.waitForSelector(".tw-period-marker--predicted");
    await page.screenshot({ path: path.join(ARTIFACTS, `calendar-period-${theme}.png`) });

    await page.click('.sidebar-nav-button[data-page="settings"]');
    await page.click(".period-settings-details summary");
    await page.click('label:has-text("Show period on calendar") input');
    await page.waitForFunction(
      (key) =>
        JSON.parse(localStorage.getItem(key)).accounts.guest.periodSettings.showOnCalendar ===
        false,
      WORKSPACE_KEY,
    );
    await page.click('.sidebar-nav-button[data-page="calendar"]');
    await page.waitForSelector(".tw-calendar, [data-page='calendar'] .workspace-page");
    assert.equal(await page.locator(".tw-period-marker").count(), 0);
    assert.deepEqual(errors, []);
    await context.close();
  }
});
