// Controls that line up and fields that read in the page's language, in the browser preview
// at 1180 × 780 with an English browser: date and time fields in the page locale's order
// and the 24-hour clock; the calendar's chips, week blocks and period legend; the goal cards'
// and the editor's controls at one size; the today column's one-line labels and times;
// one kind of box in select mode; the palette that stays put; the expenses list's days.
// Light and dark screenshots in en, zh-TW and zh-CN go to test-artifacts/browser/.
//
//   node --test tests/e2e/browser/        (after `npx vite build`)
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { lightAndDarkScreenshots, seededPage, startBrowser } from "./preview.mjs";
import { storedWorkspace } from "./storedWorkspace.mjs";

let server;
let browser;
let preview;

before(async () => {
  preview = await startBrowser();
  ({ server, browser } = preview);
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

const today = localDay();
const DAY_TASKS = [
  task("Book car service appointment", {
    startTime: `${today}T10:30:00`,
    endTime: `${today}T12:00:00`,
  }),
  task("Dinner with parents at the harbour", {
    startTime: `${today}T18:00:00`,
    endTime: `${today}T18:30:00`,
  }),
  task("Gym session", { startTime: `${today}T18:30:00`, endTime: `${today}T19:30:00` }),
  task("Water the plants", {
    startTime: `${localDay(-7)}T08:00:00`,
    recurrenceRule: {
      version: 1,
      dtstart: `${localDay(-7)}T08:00:00`,
      rules: [{ frequency: "daily", interval: 1 }],
    },
  }),
];

const PERIOD = {
  periodLog: { records: [{ start: localDay(-2), end: localDay(2) }] },
  periodSettings: {
    personalEnabled: true,
    showOnCalendar: true,
    predictionEnabled: true,
    showPredictedOnCalendar: true,
    ovulationEnabled: true,
    showOvulationOnCalendar: true,
    gender: "female",
  },
};

async function open(locale, { tasks = DAY_TASKS, account = {}, page: pageName = "today" } = {}) {
  const context = await browser.newContext({
    locale: "en-US",
    viewport: { width: 1180, height: 780 },
  });
  const { page, errors } = await seededPage(
    context,
    storedWorkspace({ tasks, account, settings: { locale } }),
  );
  await page.goto(server.url);
  await page.waitForSelector(".desktop-workspace", { timeout: 15_000 });
  await page.click(`.sidebar-nav-button[data-page="${pageName}"]`);
  return { page, context, errors };
}

const box = (locator) => locator.boundingBox();

const DATE_TEXT = {
  en: (day) => `${day.slice(5, 7)}/${day.slice(8)}/${day.slice(0, 4)}`,
  "zh-TW": (day) => day.replaceAll("-", "/"),
  "zh-CN": (day) => day.replaceAll("-", "/"),
};

const PERIOD_LABEL = { en: "Period", "zh-TW": "經期", "zh-CN": "经期" };

for (const locale of ["en", "zh-TW", "zh-CN"]) {
  test(`the editor's date and time fields in ${locale} with an English browser`, async () => {
    const { page, context, errors } = await open(locale);
    await page.locator(".tw-row-main", { hasText: "Book car service" }).click();
    await page.waitForSelector(".tw-editor input[name=start]");
    assert.equal(await page.inputValue("input[name=start]"), DATE_TEXT[locale](today));
    assert.equal(await page.inputValue("input[name=startTime]"), "10:30");
    assert.equal(await page.inputValue("input[name=endTime]"), "12:00");
    // A typed time in the 24-hour clock is kept as typed.
    await page.fill("input[name=endTime]", "1945");
    await page.locator("input[name=endTime]").blur();
    assert.equal(await page.inputValue("input[name=endTime]"), "19:45");
    // No native date or time box is left for people to read.
    const shownNative = await page.evaluate(
      () =>
        [
          ...document.querySelectorAll(
            'input[type="date"], input[type="time"], input[type^="datetime"]',
          ),
        ].filter((input) => input.getBoundingClientRect().height > 0).length,
    );
    assert.equal(shownNative, 0);
    await lightAndDarkScreenshots(page, `fields-editor-${locale}`);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test(`the calendar's chips, week blocks and period legend in ${locale}`, async () => {
    const { page, context, errors } = await open(locale, { account: PERIOD, page: "calendar" });
    await page.waitForSelector(".tw-calendar-cell");
    const chip = page.locator(".tw-calendar-task", { hasText: "Book car service" });
    const { width } = await box(chip);
    assert.ok(width >= 100, `a month chip is ${width} px wide`);
    const legend = await page.locator(".tw-period-legend li").allTextContents();
    assert.equal(legend[0], PERIOD_LABEL[locale]);
    assert.ok(legend.length >= 2, `legend ${legend}`);
    await page
      .locator(".tw-period-legend")
      .evaluate((node) => node.scrollIntoView({ block: "end" }));
    await lightAndDarkScreenshots(page, `calendar-month-${locale}`);

    await page.click(".tw-calendar-modes button:nth-child(2)");
    await page.waitForSelector(".tw-timegrid--week");
    const dinner = page.locator(".tw-tg-event", { hasText: "Dinner with parents" });
    const gym = page.locator(".tw-tg-event", { hasText: "Gym session" });
    const [first, second] = [await box(dinner), await box(gym)];
    assert.ok(
      second.y - (first.y + first.height) >= 3,
      `blocks ${JSON.stringify([first, second])}`,
    );
    // A half-hour block is one line: its title is the block's own text.
    const title = await dinner.evaluate((node) => {
      const style = getComputedStyle(node);
      const padding = parseFloat(style.paddingLeft) + parseFloat(style.paddingRight);
      return { shown: node.clientWidth - padding, children: node.children.length };
    });
    assert.equal(title.children, 0);
    assert.ok(title.shown >= 80, `a week block's title has ${title.shown} px`);
    await dinner.evaluate((node) => node.scrollIntoView({ block: "center" }));
    await lightAndDarkScreenshots(page, `calendar-week-${locale}`);
    assert.deepEqual(errors, []);
    await context.close();
  });
}

test("goal cards and the goal editor keep their controls at one size and inside the editor", async () => {
  const goal = (id, fields) =>
    task(id, {
      structure: {
        goal: { target: "Reach the target", targetValue: 70, currentValue: 75, unit: "kg" },
        ...fields,
      },
    });
  const tasks = [
    goal("Read 20 pages"),
    goal("Lose weight", {
      items: [{ id: "walk", title: "Walk", isCompleted: false, source: "input", unit: "km" }],
    }),
  ];
  const { page, context, errors } = await open("en", { tasks, page: "goals" });
  await page.waitForSelector(".tw-goal-card");
  const heights = await page
    .locator(".tw-goal-update")
    .evaluateAll((buttons) => buttons.map((button) => button.getBoundingClientRect().height));
  assert.equal(heights.length, 2);
  assert.equal(heights[0], heights[1], `Update progress buttons ${heights}`);
  await lightAndDarkScreenshots(page, "goal-cards");

  await page.locator(".tw-goal-card-main", { hasText: "Lose weight" }).click();
  const editor = page.locator(".tw-editor");
  await editor.locator(".tw-stepper").waitFor();
  const stepper = await editor
    .locator(".tw-stepper")
    .evaluate((node) =>
      [...node.children].map((child) => Math.round(child.getBoundingClientRect().height)),
    );
  assert.equal(new Set(stepper).size, 1, `stepper parts ${stepper}`);
  const remove = await box(editor.locator("button", { hasText: "Remove goal" }));
  assert.ok(remove.height <= 40, `Remove goal is ${remove.height} px high`);
  const edge = (await box(editor)).x + (await box(editor)).width;
  const overflowing = await editor.evaluate((node, edge) => {
    const fields = node.querySelectorAll(".tw-form-section input, .tw-form-section select");
    return [...fields]
      .filter((field) => field.getBoundingClientRect().right > edge)
      .map((field) => field.getAttribute("aria-label") ?? field.name);
  }, edge);
  assert.deepEqual(overflowing, []);
  await editor.locator(".tw-checklist-row").scrollIntoViewIfNeeded();
  await lightAndDarkScreenshots(page, "goal-editor");
  assert.deepEqual(errors, []);
  await context.close();
});

test("the today column keeps labels and times on one line; select mode shows one kind of box", async () => {
  const { page, context, errors } = await open("en");
  await page.waitForSelector(".tw-agenda li");
  // The lines a text takes: the distinct tops of its rendered pieces.
  const lines = await page.evaluate(() =>
    [...document.querySelectorAll(".tw-side-figures dt, .tw-agenda-time")].map((node) => {
      const range = document.createRange();
      range.selectNodeContents(node);
      return new Set([...range.getClientRects()].map((rect) => Math.round(rect.top))).size;
    }),
  );
  assert.ok(lines.length >= 6);
  assert.deepEqual([...new Set(lines)], [1]);

  await page.click('button:text-is("Select tasks")');
  const rows = await page.locator(".tw-task-page .tw-row").count();
  assert.equal(await page.locator(".tw-task-page .tw-row .tw-row-select").count(), rows);
  assert.equal(await page.locator(".tw-task-page .tw-row .tw-row-complete").count(), 0);
  await page.locator(".tw-row-select:not(:disabled)").first().check();
  await lightAndDarkScreenshots(page, "today-select");
  assert.deepEqual(errors, []);
  await context.close();
});

test("the palette stays put while its results shrink", async () => {
  const { page, context } = await open("en");
  await page.keyboard.press("Control+k");
  const palette = page.locator(".command-palette");
  await palette.waitFor();
  const before = await box(palette);
  await page.keyboard.type("zzzz-no-match");
  await page.waitForFunction(
    (height) => document.querySelector(".command-palette").getBoundingClientRect().height < height,
    before.height,
  );
  const afterTyping = await box(palette);
  assert.equal(afterTyping.y, before.y);
  await context.close();
});

test("the expenses list writes days and categories as Traditional Chinese readers do", async () => {
  const ledger = {
    entries: {
      "0b8f6c1e-2d3a-4b5c-8d9e-0f1a2b3c4d5e": {
        id: "0b8f6c1e-2d3a-4b5c-8d9e-0f1a2b3c4d5e",
        day: today,
        direction: "expense",
        amountMinor: 12000,
        currency: "TWD",
        category: "food",
        title: "午餐",
        source: "manual",
        createdAt: "2026-01-01T00:00:00.000Z",
        updatedAt: "2026-01-01T00:00:00.000Z",
      },
    },
    cleared: {},
    pending: {},
    cloud: null,
    defaultCurrency: "TWD",
  };
  const { page, context, errors } = await open("zh-TW", {
    account: { expenseLedger: ledger },
    page: "expenses",
  });
  const row = page.locator(".expense-list .expense-row").first();
  const text = await row.textContent();
  assert.match(text, /餐飲 · 午餐/);
  assert.doesNotMatch(text, /\d{4}-\d{2}-\d{2}|food/);
  assert.equal(
    await page.inputValue('.expense-entry-form input[aria-label="日期"]'),
    today.replaceAll("-", "/"),
  );
  await lightAndDarkScreenshots(page, "expenses-zh-TW");
  assert.deepEqual(errors, []);
  await context.close();
});
