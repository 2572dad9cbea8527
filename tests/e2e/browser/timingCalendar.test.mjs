// The All to-dos view, the goal cards and the calendar in the browser preview with small
// seeded workspaces: the timing groups and their subtitle and sort; completing a goal's next
// step, editing, deleting and restoring a progress record; the calendar's modes, steps,
// crowded days, lunar labels and now line. Light and dark screenshots go to
// test-artifacts/browser/.
//
//   node --test tests/e2e/browser/        (after `npx vite build`)
import assert from "node:assert/strict";
import path from "node:path";
import { after, before, test } from "node:test";
import { ARTIFACTS, seededPage, startContext } from "./preview.mjs";
import { storedWorkspace, WORKSPACE_KEY } from "./storedWorkspace.mjs";

let server;
let context;
let preview;

before(async () => {
  preview = await startContext({ width: 1280, height: 860 });
  ({ server, context } = preview);
});

after(() => preview?.close());

const pad = (n) => String(n).padStart(2, "0");

function localDay(offset = 0) {
  const date = new Date();
  date.setDate(date.getDate() + offset);
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

function task(id, fields = {}) {
  return {
    id,
    title: id,
    note: "",
    category: "",
    priority: 50,
    estimatedMinutes: 25,
    taskType: "schedule",
    taskCategory: "schedule",
    isCompleted: false,
    completedDates: [],
    createdAt: "2026-01-01T00:00:00.000Z",
    ...fields,
  };
}

async function openPage(tasks, { account = {}, settings = {}, ready = ".desktop-workspace" } = {}) {
  const { page, errors } = await seededPage(context, storedWorkspace({ tasks, account, settings }));
  await page.goto(server.url);
  await page.waitForSelector(ready, { timeout: 15_000 });
  page.errors = errors;
  return page;
}

async function showPage(page, name) {
  await page.click(`.sidebar-nav-button[data-page="${name}"]`);
  await page.waitForSelector(`.tw-task-page[data-page="${name}"]`);
}

async function storedTasks(page) {
  const text = await page.evaluate((key) => localStorage.getItem(key), WORKSPACE_KEY);
  return JSON.parse(text).accounts.guest.tasks;
}

async function screenshots(page, name) {
  await page.screenshot({ path: path.join(ARTIFACTS, `${name}-light.png`) });
  await page.evaluate(() => (document.documentElement.dataset.theme = "dark"));
  await page.screenshot({ path: path.join(ARTIFACTS, `${name}-dark.png`) });
  await page.evaluate(() => (document.documentElement.dataset.theme = "light"));
}

test("the All to-dos view groups by timing and sorts by name", async () => {
  const page = await openPage([
    task("Old bill", { taskCategory: "one_time", deadline: localDay(-3) }),
    task("Due now", { taskCategory: "one_time", deadline: localDay(0) }),
    task("Zebra walk", { taskCategory: "one_time", deadline: localDay(2) }),
    task("Apple picking", { taskCategory: "one_time", deadline: localDay(5) }),
    task("Passport", { taskCategory: "one_time", deadline: localDay(40) }),
    task("Someday"),
  ]);
  await page.click('button:has-text("All to-dos")');
  await page.waitForSelector(".tw-all-todos");
  const headings = await page.locator(".tw-todo-group-title").allTextContents();
  assert.deepEqual(headings, ["Past dates1", "Today1", "Next 7 days2", "Later1", "No date1"]);
  assert.equal(await page.textContent(".tw-page-subtitle"), "6 to-dos · 3 in the next 7 days");
  const chips = await page.locator(".tw-todo-countdown").allTextContents();
  assert.deepEqual(chips, [
    "3 days overdue",
    "Due today",
    "Due in 2 days",
    "Due in 5 days",
    "Due in 40 days",
    "No date",
  ]);
  const soon = () =>
    page.locator('.tw-todo-group[data-group="next7Days"] .tw-row-title').allTextContents();
  assert.deepEqual(await soon(), ["Zebra walk", "Apple picking"]);
  await page.selectOption(".tw-sort select", "name");
  assert.deepEqual(await soon(), ["Apple picking", "Zebra walk"]);
  await screenshots(page, "all-todos");
  assert.deepEqual(page.errors, []);
  await page.close();
});

function record(id, recordedAt, before, after) {
  return { id, recordedAt, before, after };
}

test("goal cards complete the next step of one occurrence and edit, delete and restore records", async () => {
  const review = task("Weekly review", {
    startTime: `${localDay(-14)}T08:00:00`,
    recurrenceRule: {
      version: 1,
      dtstart: `${localDay(-14)}T08:00:00`,
      rules: [{ frequency: "daily", interval: 1 }],
    },
    structure: {
      goal: { target: "Stay on top of things", recurrenceProgress: "each" },
      items: [
        { id: "inbox", title: "Empty the inbox", isCompleted: false, source: "input" },
        { id: "plan", title: "Plan the week", isCompleted: false, source: "input" },
      ],
    },
  });
  const weight = task("Lose weight", {
    structure: {
      goal: {
        target: "Reach 70 kg",
        targetValue: 70,
        currentValue: 75,
        unit: "kg",
        targetDate: localDay(30),
        progressHistory: [
          record(
            "r1",
            "2026-01-10T09:00:00.000Z",
            { value: 80, targetValue: 70, unit: "kg", percent: 0 },
            { value: 78, targetValue: 70, unit: "kg", percent: 20 },
          ),
          record(
            "r2",
            "2026-02-10T09:00:00.000Z",
            { value: 78, targetValue: 70, unit: "kg", percent: 20 },
            { value: 75, targetValue: 70, unit: "kg", percent: 50 },
          ),
        ],
      },
    },
  });
  const page = await openPage([review, weight]);
  await showPage(page, "goals");
  await page.waitForSelector(".tw-goal-card");

  const weightCard = page.locator(".tw-goal-card", { hasText: "Lose weight" });
  assert.equal(await weightCard.locator(".tw-goal-card-caption").textContent(), "75 / 70 kg50%");

  // Next step: only this occurrence's checklist changes.
  const reviewCard = page.locator(".tw-goal-card", { hasText: "Weekly review" });
  await reviewCard.locator(".tw-goal-next-step").click();
  await page.waitForFunction(
    (key) => localStorage.getItem(key)?.includes('"exceptions"') ?? false,
    WORKSPACE_KEY,
  );
  let stored = (await storedTasks(page)).find((t) => t.id === "Weekly review");
  assert.deepEqual(
    stored.structure.items.map((item) => item.isCompleted),
    [false, false],
    "the series keeps its steps open",
  );
  const exceptions = Object.values(stored.recurrenceState.exceptions);
  assert.equal(exceptions.length, 1);
  assert.deepEqual(
    exceptions[0].task.structure.items.map((item) => item.isCompleted),
    [true, false],
  );
  assert.match(await reviewCard.locator(".tw-goal-next-step").textContent(), /Plan the week/);

  // Editing a record's value keeps its time.
  await weightCard.locator("summary").click();
  const records = weightCard.locator("button.tw-goal-history-record");
  assert.equal(await records.count(), 2);
  await records.first().click();
  await weightCard.locator('form input[type="number"]').fill("74");
  await weightCard.locator('form button[type="submit"]').click();
  await weightCard.locator("form").waitFor({ state: "detached" });
  stored = (await storedTasks(page)).find((t) => t.id === "Lose weight");
  let history = stored.structure.goal.progressHistory;
  const edited = history.find((entry) => entry.id === "r2");
  assert.equal(edited.recordedAt, "2026-02-10T09:00:00.000Z");
  assert.equal(edited.after.value, 74);

  // Deleting a record, then Undo, restores it with its id.
  await weightCard.locator("button.tw-goal-history-record").last().click();
  await weightCard.locator('button:has-text("Delete this record")').click();
  await weightCard.locator(".tw-goal-history-undo").waitFor();
  stored = (await storedTasks(page)).find((t) => t.id === "Lose weight");
  assert.deepEqual(
    stored.structure.goal.progressHistory.map((entry) => entry.id),
    ["r2"],
  );
  await weightCard.locator('.tw-goal-history-undo button:has-text("Undo")').click();
  await weightCard.locator(".tw-goal-history-undo").waitFor({ state: "detached" });
  stored = (await storedTasks(page)).find((t) => t.id === "Lose weight");
  history = stored.structure.goal.progressHistory;
  assert.deepEqual(history.map((entry) => entry.id).sort(), ["r1", "r2"]);
  await screenshots(page, "goals");
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("the calendar switches modes, steps months, crowds a day and draws the now line", async () => {
  const tasks = [1, 2, 3, 4, 5].map((n) =>
    task(`Errand ${n}`, {
      startTime: `2026-02-12T0${n}:00:00`,
      scheduledStart: `2026-02-12T0${n}:00:00`,
    }),
  );
  tasks.push(
    task("Lunch today", {
      startTime: `${localDay(0)}T12:00:00`,
      endTime: `${localDay(0)}T13:00:00`,
    }),
  );
  const page = await openPage(tasks);
  await showPage(page, "calendar");
  await page.waitForSelector(".tw-calendar-cell");

  await page.fill('input[aria-label="Select date"]', "2026-01-31");
  assert.equal(await page.textContent(".tw-calendar-toolbar h2"), "January 2026");
  await page.click('[aria-label="Next period"]');
  assert.equal(await page.textContent(".tw-calendar-toolbar h2"), "February 2026");
  assert.match(
    await page.getAttribute(".tw-calendar-cell.tw-selected-date .tw-date-button", "aria-label"),
    /February 28/,
  );

  const crowded = page.locator(".tw-calendar-cell", {
    has: page.locator('.tw-date-button[aria-label*="February 12"]'),
  });
  assert.equal(await crowded.locator(".tw-calendar-task").count(), 3);
  assert.equal(await crowded.locator(".tw-day-more").textContent(), "+2");
  await crowded.locator(".tw-day-more").click();
  await page.waitForFunction(
    () => document.querySelectorAll(".tw-calendar-agenda .tw-row").length === 5,
  );
  await screenshots(page, "calendar-month");

  await page.click('.tw-calendar-nav button:has-text("Today")');
  await page.click('.tw-calendar-modes button:has-text("Week")');
  await page.waitForSelector(".tw-timegrid--week");
  const columns = page.locator(".tw-tg-column");
  assert.equal(await columns.count(), 7);
  const todayColumn = await page.evaluate(() =>
    [...document.querySelectorAll(".tw-tg-column")].findIndex((column) =>
      column.querySelector(".tw-tg-now"),
    ),
  );
  const headIndex = await page.evaluate(() =>
    [...document.querySelectorAll(".tw-tg-day-head")].findIndex((head) =>
      head.classList.contains("tw-is-today"),
    ),
  );
  assert.ok(todayColumn >= 0, "today's column has the now line");
  assert.equal(todayColumn, headIndex);
  assert.equal(await page.locator(".tw-tg-now").count(), 1);
  assert.ok((await page.locator(".tw-tg-event", { hasText: "Lunch today" }).count()) === 1);
  await screenshots(page, "calendar-week");

  await page.click('.tw-calendar-modes button:has-text("Day")');
  await page.waitForSelector(".tw-timegrid--day");
  assert.equal(await page.locator(".tw-tg-column").count(), 1);
  await page.click('.tw-calendar-modes button:has-text("Month")');
  await page.waitForSelector(".tw-calendar-cell");
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("the calendar shows lunar labels when the account asks for them", async () => {
  const page = await openPage([], {
    account: { calendarLunarDates: true },
    settings: { locale: "zh-TW" },
  });
  await showPage(page, "calendar");
  await page.fill(".tw-calendar-nav .date-field input[type=text]", "2025-10-06");
  const cell = page.locator(".tw-calendar-cell.tw-selected-date");
  assert.equal(await cell.locator(".tw-calendar-lunar-marker").textContent(), "十五");
  assert.match(await cell.locator(".tw-date-button").getAttribute("aria-label"), /八月十五/);
  assert.deepEqual(page.errors, []);
  await page.close();
});
