// The task pages in the browser preview with a seeded workspace of a few dozen tasks: the
// today page's heading, groups and side column; completing a task; the manual order; deleting
// a selection; Ctrl+N; the inspector in a wide window and the dialog in a narrow one; the
// history range; an empty search. Light and dark screenshots of the today page go to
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
  preview = await startContext({ width: 1180, height: 820 });
  ({ server, context } = preview);
});

after(() => preview?.close());

function localDay(offset = 0) {
  const date = new Date();
  date.setDate(date.getDate() + offset);
  const pad = (n) => String(n).padStart(2, "0");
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

const at = (offset, hour) => `${localDay(offset)}T${String(hour).padStart(2, "0")}:00:00`;

/** A few dozen tasks: today's, an overdue one, done ones, upcoming ones and older history. */
function seededTasks() {
  const tasks = [
    task("Call the bank", { scheduledStart: at(0, 9), startTime: at(0, 9) }),
    task("Water plants", { scheduledStart: at(0, 10), startTime: at(0, 10) }),
    task("Write report", { scheduledStart: at(0, 14), startTime: at(0, 14) }),
    task("Pay rent", { deadline: localDay(-1) }),
    task("Morning run", {
      scheduledStart: at(0, 7),
      startTime: at(0, 7),
      isCompleted: true,
      completedDates: [localDay()],
    }),
    task("Stretch", {
      startTime: `${localDay(-30)}T06:30:00`,
      recurrenceFrequency: "daily",
    }),
  ];
  for (let day = 1; day <= 12; day += 1) {
    tasks.push(task(`Upcoming ${day}`, { scheduledStart: at(day, 11), startTime: at(day, 11) }));
  }
  for (let day = 1; day <= 12; day += 1) {
    tasks.push(
      task(`Past ${day}`, {
        scheduledStart: at(-day * 5, 11),
        startTime: at(-day * 5, 11),
        isCompleted: true,
        completedDates: [localDay(-day * 5)],
      }),
    );
  }
  return tasks;
}

async function openPage({ width = 1180 } = {}) {
  const { page, errors } = await seededPage(context, storedWorkspace({ tasks: seededTasks() }));
  await page.setViewportSize({ width, height: 820 });
  await page.goto(server.url);
  await page.waitForSelector(".tw-task-page .tw-row", { timeout: 15_000 });
  page.errors = errors;
  return page;
}

async function storedAccount(page) {
  await page.waitForFunction(() => !document.querySelector('[aria-busy="true"]'));
  const text = await page.evaluate((key) => localStorage.getItem(key), WORKSPACE_KEY);
  return JSON.parse(text).accounts.guest;
}

async function saved(page) {
  await page.waitForFunction(
    (key) => localStorage.getItem(key)?.includes("todayTaskOrders") ?? false,
    WORKSPACE_KEY,
  );
}

const groupTitles = (page, group) =>
  page.locator(`.tw-group[data-group="${group}"] .tw-row-title`).allTextContents();

test("the today page shows the day, the progress, the groups and the side column", async () => {
  const page = await openPage();
  const long = await page.evaluate(() =>
    new Date().toLocaleDateString("en-US", { month: "long", day: "numeric", weekday: "long" }),
  );
  assert.equal(await page.textContent(".tw-eyebrow"), long);
  assert.equal(await page.textContent(".tw-progress"), "5 to do · 1 done");
  assert.deepEqual(await page.locator(".tw-group-heading span:first-child").allTextContents(), [
    "Overdue",
    "Today",
    "Completed",
  ]);
  assert.deepEqual(await groupTitles(page, "overdue"), ["Pay rent"]);
  assert.match(await page.textContent(".tw-side"), /Day agenda/);
  assert.equal(await page.locator(".tw-agenda li").count(), 4);
  await page.screenshot({ path: path.join(ARTIFACTS, "today-light.png") });
  await page.evaluate(() => (document.documentElement.dataset.theme = "dark"));
  await page.screenshot({ path: path.join(ARTIFACTS, "today-dark.png") });
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("completing a task moves it to the done group and survives a reload", async () => {
  const page = await openPage();
  await page.click('[aria-label="Complete: Water plants"]');
  await page.waitForFunction(() =>
    [...document.querySelectorAll('.tw-group[data-group="done"] .tw-row-title')].some(
      (element) => element.textContent === "Water plants",
    ),
  );
  await storedAccount(page);
  await page.reload();
  await page.waitForSelector(".tw-task-page .tw-row");
  assert.ok((await groupTitles(page, "done")).includes("Water plants"));
  await page.close();
});

test("a manual move survives a reload", async () => {
  const page = await openPage();
  // The open entries: the overdue one, then today's.
  const open = [...(await groupTitles(page, "overdue")), ...(await groupTitles(page, "today"))];
  await page.click('button:text-is("Reorder")');
  await page.click(`[aria-label="Move up: ${open[2]}"]`);
  await saved(page);
  await page.reload();
  await page.waitForSelector(".tw-task-page .tw-row");
  [open[1], open[2]] = [open[2], open[1]];
  assert.deepEqual(await groupTitles(page, "today"), open);
  await page.close();
});

test("two selected tasks are deleted", async () => {
  const page = await openPage();
  await page.click('button:text-is("Select tasks")');
  await page.check('[aria-label="Select tasks: Call the bank"]');
  await page.check('[aria-label="Select tasks: Write report"]');
  assert.match(await page.textContent(".tw-selection-bar"), /^2 \/ \d+/);
  await page.click('button:text-is("Delete selected")');
  await page.waitForSelector(".tw-selection-bar", { state: "detached" });
  const titles = (await storedAccount(page)).tasks.map((entry) => entry.title);
  assert.ok(!titles.includes("Call the bank") && !titles.includes("Write report"));
  assert.ok(titles.includes("Water plants"));
  await page.close();
});

test("Ctrl+N opens the new-task dialog", async () => {
  const page = await openPage();
  await page.keyboard.press("Control+n");
  await page.waitForSelector('.tw-modal-backdrop .tw-editor[aria-modal="true"]');
  assert.equal(await page.inputValue("textarea[name=title]"), "");
  await page.close();
});

test("an existing task opens in the inspector at 1180 px and in a dialog at 1000 px", async () => {
  const wide = await openPage({ width: 1180 });
  await wide.click('.tw-row-main:has-text("Call the bank")');
  await wide.waitForSelector(".tw-task-page.has-inspector aside.tw-inspector .tw-editor");
  // The list keeps its room; the side column gives way; more sections scroll the inspector only.
  const listWidth = await wide.$eval(".tw-task-main", (node) => node.getBoundingClientRect().width);
  assert.ok(listWidth >= 480, `the list is ${listWidth}px wide`);
  assert.equal(await wide.locator(".tw-side").isVisible(), false);
  const pageHeight = () => wide.$eval(".workspace-main", (node) => node.scrollHeight);
  const before = await pageHeight();
  for (const summary of await wide.locator(".tw-inspector summary").all()) await summary.click();
  assert.equal(await pageHeight(), before);
  for (const theme of ["light", "dark"]) {
    await wide.evaluate(
      (value) => document.documentElement.setAttribute("data-theme", value),
      theme,
    );
    await wide.screenshot({ path: path.join(ARTIFACTS, `inspector-1180-${theme}.png`) });
  }
  await wide.close();
  const narrow = await openPage({ width: 1000 });
  await narrow.click('.tw-row-main:has-text("Call the bank")');
  await narrow.waitForSelector('.tw-modal-backdrop .tw-editor[aria-modal="true"]');
  assert.equal(await narrow.locator(".tw-inspector").count(), 0);
  await narrow.close();
});

test("the history page filters by its date range", async () => {
  const page = await openPage();
  await page.click('.sidebar-nav-button[data-page="history"]');
  await page.waitForSelector('.tw-task-page[data-page="history"]');
  await page.click('.tw-views button:text-is("Completed")');
  await page.fill('label:has-text("From date") input', localDay(-22));
  await page.fill('label:has-text("Until date") input', localDay(-8));
  await page.waitForFunction(() => document.querySelectorAll(".tw-row").length === 3);
  assert.deepEqual((await page.locator(".tw-row-title").allTextContents()).sort(), [
    "Past 2",
    "Past 3",
    "Past 4",
  ]);
  await page.close();
});

test("a search without matches shows the empty state", async () => {
  const page = await openPage();
  await page.fill("input[type=search]", "nothing like this");
  await page.waitForSelector('.tw-empty h2:text-is("No matching tasks")');
  await page.click('.tw-empty button:text-is("Clear filters")');
  await page.waitForSelector(".tw-row");
  await page.close();
});
