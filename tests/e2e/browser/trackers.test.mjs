// The daily trackers in the browser preview: the period card on the settings page, moods,
// the diary with a photo kept on this computer, and the yearly review's heat map; light and
// dark screenshots in test-artifacts/browser/.
//
//   node --test tests/e2e/browser/        (after `npx vite build`)
import assert from "node:assert/strict";
import path from "node:path";
import { after, before, test } from "node:test";
import { ARTIFACTS, seededPage, startBrowser } from "./preview.mjs";
import { storedWorkspace, WORKSPACE_KEY } from "./storedWorkspace.mjs";

// A 1 × 1 PNG.
const PNG = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==",
  "base64",
);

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

async function openPage(
  pageName,
  { account = {}, tasks = [], theme = "light", locale = "en" } = {},
) {
  const context = await browser.newContext({
    locale: "en-US",
    viewport: { width: 1200, height: 860 },
    colorScheme: theme,
  });
  const { page, errors } = await seededPage(
    context,
    storedWorkspace({ tasks, account, settings: { theme, locale } }),
  );
  await page.goto(server.url);
  await showPage(page, pageName);
  return { page, context, errors };
}

async function showPage(page, pageName) {
  await page.click(`.sidebar-nav-button[data-page="${pageName}"]`);
  await page.waitForSelector(pageName === "moods" ? ".workspace-mood" : ".period-panel", {
    timeout: 15_000,
  });
}

// The guest account as stored, once every change is written.
async function storedAccount(page) {
  await page.waitForFunction(() => !document.querySelector('[aria-busy="true"]'));
  const text = await page.evaluate((key) => localStorage.getItem(key), WORKSPACE_KEY);
  return JSON.parse(text).accounts.guest;
}

async function waitForStored(page, check) {
  for (let attempt = 0; attempt < 50; attempt += 1) {
    const account = await storedAccount(page);
    if (check(account)) return account;
    await page.waitForTimeout(100);
  }
  throw new Error("the change was not stored");
}

const female = { periodSettings: { gender: "female" } };

// The rounded sizes and places of every element the selector matches.
function boxes(page, selector) {
  return page.$$eval(selector, (nodes) =>
    nodes.map((node) => {
      const box = node.getBoundingClientRect();
      const round = Math.round;
      return {
        x: round(box.x),
        y: round(box.y),
        width: round(box.width),
        height: round(box.height),
      };
    }),
  );
}

const distinct = (values) => [...new Set(values)];

test("the period card starts a period and refuses an end 15 days after the start", async () => {
  const { page, context, errors } = await openPage("settings", { account: female });
  await page.click('.period-panel button:text-is("My period started")');
  assert.equal(await page.textContent(".period-status-headline"), "Period day 1");
  // The chosen gender and a chosen chip look chosen; the card sits in the settings column.
  const background = (selector) =>
    page.$eval(selector, (node) => getComputedStyle(node).backgroundColor);
  assert.notEqual(
    await background(".period-segmented-btn[aria-checked=true]"),
    await background(".period-segmented-btn[aria-checked=false]"),
  );
  await page.click(".period-chip-group:nth-of-type(2) .period-chip >> nth=0");
  await page.waitForSelector(".period-chip.is-selected");
  assert.notEqual(
    await background(".period-chip.is-selected"),
    await background(".period-chip:not(.is-selected)"),
  );
  // Inside the settings column, centred in it (it may sit in the account panel's own card).
  const [panel] = await boxes(page, ".period-panel");
  const [section] = await boxes(page, ".settings-section");
  const left = panel.x - section.x;
  const right = section.x + section.width - (panel.x + panel.width);
  assert.ok(left >= 0 && right >= 0, `the card leaves the column: ${left}, ${right}`);
  assert.ok(Math.abs(left - right) <= 1, `the card is not centred: ${left}, ${right}`);
  await page.screenshot({ path: path.join(ARTIFACTS, "period-card-light.png") });
  assert.deepEqual(errors, []);
  await context.close();

  const start = localDay(-20);
  const dark = await openPage("settings", {
    theme: "dark",
    account: { ...female, periodLog: { records: [{ start, end: null }] } },
  });
  await dark.page.click('button:text-is("Log another date")');
  await dark.page.fill(".period-custom-date .date-field input[type=text]", localDay(-5));
  await dark.page.click('button:text-is("Log end")');
  await dark.page.waitForSelector(
    '.period-custom-date [role=alert]:text-is("End date must be within 15 days of the latest period start")',
  );
  await dark.page.fill(".period-custom-date .date-field input[type=text]", localDay(-6));
  await dark.page.click('button:text-is("Log end")');
  await dark.page.waitForSelector('.period-history-row .pill:text-is("15 days")');
  const stored = await waitForStored(dark.page, (account) => account.periodLog?.records[0]?.end);
  assert.equal(stored.periodLog.records[0].end, localDay(-6));
  await dark.page.screenshot({ path: path.join(ARTIFACTS, "period-card-dark.png") });
  await dark.context.close();
});

test("a mood shows its face in the grid, a second choice keeps one entry, an empty month reads —", async () => {
  for (const theme of ["light", "dark"]) {
    const { page, context, errors } = await openPage("moods", { theme });
    const todayCell = ".workspace-mood-grid button.is-today";
    await page.click('.workspace-mood-options button[data-mood="happy"]');
    await page.waitForSelector(`${todayCell}.has-mood[data-mood="happy"] svg.mascot`);
    await page.click('.workspace-mood-options button[data-mood="sad"]');
    await page.waitForSelector(`${todayCell}[data-mood="sad"]`);
    const stored = await waitForStored(page, (account) => account.moodEntries[0]?.mood === "sad");
    assert.equal(stored.moodEntries.filter((entry) => entry.day === localDay()).length, 1);
    // Seven weekday columns over a seven-column grid, nine faces of one size.
    const weekdays = await boxes(page, ".workspace-mood-weekdays span");
    assert.equal(distinct(weekdays.map((box) => box.x)).length, 7);
    assert.equal(
      distinct((await boxes(page, ".workspace-mood-grid button")).map((b) => b.width)).length,
      1,
    );
    const faces = await boxes(page, ".workspace-mood-options .mascot");
    assert.equal(faces.length, 9);
    assert.deepEqual(distinct(faces.map((box) => `${box.width}x${box.height}`)), ["44x44"]);
    const [history] = await boxes(page, ".workspace-mood-history button");
    assert.ok(history.height <= 48, `recent mood ${history.height}px tall`);
    await page.screenshot({ path: path.join(ARTIFACTS, `moods-${theme}.png`) });
    await page.click('button:text-is("Previous month")');
    assert.match(await page.textContent(".workspace-review-top"), /^—/);
    assert.deepEqual(errors, []);
    await context.close();
  }
});

test("the mood tab in Chinese", async () => {
  for (const theme of ["light", "dark"]) {
    const { page, context, errors } = await openPage("moods", { theme, locale: "zh-TW" });
    await page.click('.workspace-mood-options button[data-mood="happy"]');
    await page.waitForSelector('.workspace-mood-history button:has-text("開心")');
    assert.doesNotMatch(await page.textContent(".workspace-mood-history"), /\d{4}-\d{2}-\d{2}/);
    await page.screenshot({ path: path.join(ARTIFACTS, `moods-zh-TW-${theme}.png`) });
    assert.deepEqual(errors, []);
    await context.close();
  }
});

test("the diary saves an entry, an empty save removes the day, a photo stays after a reload", async () => {
  const { page, context, errors } = await openPage("moods");
  await page.click('[role=tab]:text-is("Diary")');
  await page.fill(".diary-panel textarea", "A walk by the river");
  await page.click('.diary-panel button:text-is("Save")');
  await page.waitForSelector('.diary-history-row:has-text("A walk by the river")');
  await page.fill(".diary-panel textarea", "");
  await page.click('.diary-panel button:text-is("Save")');
  await page.waitForSelector(".diary-history-row", { state: "detached" });
  const cleared = await waitForStored(page, (account) => account.diaryJournal);
  assert.ok(cleared.diaryJournal.entries[localDay()].deletedAt);

  await page.fill(".diary-panel textarea", "Photo day");
  await page
    .locator(".diary-panel input[type=file]")
    .setInputFiles({ name: "river.png", mimeType: "image/png", buffer: PNG });
  await page.waitForSelector('.cloud-feedback:text-is("Photo added")');
  await page.waitForSelector('.diary-photo-card img[src^="blob:"]');
  const stored = await waitForStored(
    page,
    (account) => account.diaryJournal?.entries[localDay()]?.photos?.length === 1,
  );
  const [photo] = stored.diaryJournal.entries[localDay()].photos;
  assert.equal(photo.localUri, `desktop/guest/diary-photos/${photo.id}`);
  // The day above a text box that spans the card.
  const [date] = await boxes(page, ".diary-panel .date-field");
  const [box] = await boxes(page, ".diary-panel textarea");
  const [card] = await boxes(page, ".diary-panel");
  assert.ok(date.y + date.height <= box.y, "the date sits above the text");
  assert.ok(box.width >= card.width - 60, `text box ${box.width} of ${card.width}`);
  await page.screenshot({ path: path.join(ARTIFACTS, "diary-light.png") });

  await page.reload();
  await showPage(page, "moods");
  await page.click('[role=tab]:text-is("Diary")');
  await page.waitForSelector('.diary-photo-card img[src^="blob:"]');
  assert.equal(await page.inputValue(".diary-panel textarea"), "Photo day");
  assert.deepEqual(errors, []);
  await context.close();
});

test("the yearly review shows the heat map and moves with the arrow keys", async () => {
  const day = localDay();
  const done = {
    id: "done-1",
    title: "Morning run",
    note: "",
    category: "",
    priority: 50,
    estimatedMinutes: 30,
    taskType: "schedule",
    taskCategory: "schedule",
    isCompleted: true,
    completedDates: [day],
    createdAt: "2026-01-01T00:00:00.000Z",
  };
  for (const theme of ["light", "dark"]) {
    const { page, context, errors } = await openPage("moods", { tasks: [done], theme });
    const selected = '.yr-calendar button[aria-pressed="true"]';
    await page.waitForSelector(`${selected}[data-day="${day}"].yr-heat-level-4`);
    await page.focus(selected);
    await page.keyboard.press("ArrowRight");
    const next = await page.getAttribute(selected, "data-day");
    assert.ok(next > day || next === day.slice(0, 4) + "-12-31", next);
    await page.keyboard.press("Home");
    assert.equal(await page.getAttribute(selected, "data-day"), `${day.slice(0, 4)}-01-01`);
    assert.equal(
      await page.evaluate(() => document.activeElement?.getAttribute("data-day")),
      `${day.slice(0, 4)}-01-01`,
    );
    await page.locator(".yr-review").scrollIntoViewIfNeeded();
    // The heat levels differ in colour; the month chart draws a bar for the busy month only.
    const heat = (level) =>
      page.$eval(
        `.yr-days button.yr-heat-level-${level}`,
        (node) => getComputedStyle(node).backgroundColor,
      );
    assert.notEqual(await heat(0), await heat(4));
    const bars = await boxes(page, ".yr-bar-track > span");
    assert.equal(bars.length, 12);
    assert.equal(bars.filter((bar) => bar.width > 0).length, 1);
    await page.screenshot({ path: path.join(ARTIFACTS, `yearly-review-${theme}.png`) });
    assert.deepEqual(errors, []);
    await context.close();
  }
});
