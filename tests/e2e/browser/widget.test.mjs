// The desktop widget's page (widget.html) in the browser preview, with a stand-in for the
// shell's command channel that answers the stored summary, delivers summary events and
// records every command. The widget is never shown on this platform, so this is where its
// page is seen: light and dark, English, Traditional and Simplified Chinese, in
// test-artifacts/browser/widget-*.png.
//
//   node --test tests/e2e/browser/        (after `npx vite build`)
import assert from "node:assert/strict";
import path from "node:path";
import { after, before, test } from "node:test";
import { ARTIFACTS, startBrowser } from "./preview.mjs";

const LABELS = {
  en: {
    open: "Open Vellacor",
    add: "New task",
    hide: "Hide widget",
    complete: "Complete",
    empty: "Nothing planned",
    allDone: "All done today",
    overdue: "Overdue",
    focus: "Focus timer",
  },
  "zh-TW": {
    open: "打開 Vellacor",
    add: "新增任務",
    hide: "隱藏小組件",
    complete: "完成",
    empty: "今天沒有安排",
    allDone: "今天都完成了",
    overdue: "逾期",
    focus: "專注倒數",
  },
  "zh-CN": {
    open: "打开 Vellacor",
    add: "新增任务",
    hide: "隐藏小组件",
    complete: "完成",
    empty: "今天没有安排",
    allDone: "今天都完成了",
    overdue: "逾期",
    focus: "专注倒数",
  },
};

const TITLES = {
  en: ["Submit the expense report", "Stretch", "Call the dentist", "Water the plants"],
  "zh-TW": ["提交報銷單", "伸展運動", "打電話給牙醫", "幫植物澆水"],
  "zh-CN": ["提交报销单", "伸展运动", "打电话给牙医", "给植物浇水"],
};

const DATES = { en: "Tuesday, March 10", "zh-TW": "3月10日 週二", "zh-CN": "3月10日 周二" };

function summary(locale = "en", members = {}) {
  const [late, series, ...rest] = TITLES[locale];
  return {
    locale,
    dir: "ltr",
    theme: "light",
    date: DATES[locale],
    items: [
      { key: "late:", taskId: "late", title: late, time: "", overdue: true, canToggle: true },
      {
        key: "series::2026-03-10:2026-03-10",
        taskId: "series",
        date: "2026-03-10",
        title: series,
        time: "9:30",
        overdue: false,
        canToggle: true,
      },
      ...rest.map((title, index) => ({
        key: `t${index}:`,
        taskId: `t${index}`,
        title,
        time: index === 0 ? "14:00" : "",
        overdue: false,
        canToggle: index !== 1,
      })),
    ],
    more: 3,
    done: 2,
    focus: { title: series, endsAt: null, remainingMs: 1_499_000 },
    labels: LABELS[locale],
    ...members,
  };
}

const START = new Date(2026, 2, 10, 9, 0, 0);
const PAUSED = new Date(2026, 2, 10, 9, 1, 0);

let preview;

before(async () => {
  preview = await startBrowser();
});

after(() => preview?.close());

// A page of the widget whose shell answers `stored` to read_desktop_widget.
// With `clock`, the page's timers move only when the test moves them.
async function openWidget(stored, { clock = false } = {}) {
  const context = await preview.browser.newContext({ viewport: { width: 340, height: 480 } });
  const page = await context.newPage();
  if (clock) await page.clock.install({ time: START });
  const errors = [];
  page.on("pageerror", (error) => errors.push(error));
  await page.addInitScript((stored) => {
    const listeners = new Map();
    window.widgetCalls = [];
    window.emitWidgetEvent = (event, payload) => {
      for (const handler of listeners.get(event) ?? []) handler({ event, payload });
    };
    window.__VELLACOR__ = {
      async invoke(command, args = {}) {
        window.widgetCalls.push({ command, args });
        return command === "read_desktop_widget" ? stored : null;
      },
      async listen(event, handler) {
        if (!listeners.has(event)) listeners.set(event, new Set());
        listeners.get(event).add(handler);
        return () => listeners.get(event).delete(handler);
      },
    };
  }, stored);
  await page.goto(`${preview.server.url}widget.html`);
  await page.waitForSelector("main.desktop-widget");
  if (clock) await page.clock.pauseAt(PAUSED);
  page.errors = errors;
  page.done = () => context.close();
  return page;
}

const calls = (page, command) =>
  page.evaluate(
    (command) => window.widgetCalls.filter((call) => call.command === command),
    command,
  );
const emitSummary = (page, next) =>
  page.evaluate((next) => window.emitWidgetEvent("desktop-widget-state", next), next);

test("shows the summary and keeps light and dark screenshots in three languages", async () => {
  for (const locale of ["en", "zh-TW", "zh-CN"]) {
    const page = await openWidget(summary(locale));
    const card = page.locator("main.desktop-widget");
    await page.waitForSelector(".desktop-widget li");
    const { complete, overdue, focus, open } = LABELS[locale];
    const texts = await card.evaluate((element) => ({
      heading: element.querySelector("h1").textContent,
      checks: [...element.querySelectorAll(".desktop-widget-check")].map((check) =>
        check.getAttribute("aria-label"),
      ),
      times: [...element.querySelectorAll(".desktop-widget-time")].map((time) => time.textContent),
      focus: element.querySelector(".desktop-widget-focus").textContent,
      more: element.querySelector(".desktop-widget-more button").getAttribute("aria-label"),
    }));
    assert.equal(texts.heading, DATES[locale]);
    assert.equal(texts.checks[0], `${complete}: ${TITLES[locale][0]}`);
    assert.deepEqual(texts.times, [overdue, "9:30", "14:00"]);
    assert.equal(texts.focus, `${TITLES[locale][1]}24:59`);
    assert.equal(texts.more, `${open} (+3)`);
    assert.equal(
      await page.getAttribute(".desktop-widget-focus", "aria-label"),
      `${focus}: ${TITLES[locale][1]}`,
    );
    assert.equal(await page.evaluate(() => document.documentElement.lang), locale);

    const surfaces = {};
    for (const theme of ["light", "dark"]) {
      await emitSummary(page, summary(locale, { theme }));
      await page.waitForFunction(
        (theme) => document.documentElement.dataset.theme === theme,
        theme,
      );
      surfaces[theme] = await card.evaluate((element) => getComputedStyle(element).backgroundColor);
      await card.screenshot({ path: path.join(ARTIFACTS, `widget-${locale}-${theme}.png`) });
    }
    assert.notEqual(surfaces.light, surfaces.dark);
    assert.deepEqual(page.errors, []);
    await page.done();
  }
});

test("shows only its header before a summary and the empty and all-done lines after", async () => {
  const page = await openWidget(null);
  assert.equal(await page.textContent("h1"), "Vellacor");
  assert.deepEqual(
    await page.$$eval("button", (buttons) =>
      buttons.map((button) => button.getAttribute("aria-label")),
    ),
    ["Vellacor"],
  );
  await emitSummary(page, summary("en", { items: [], more: 0, done: 0, focus: null }));
  assert.equal(await page.textContent(".desktop-widget-empty"), "Nothing planned");
  await emitSummary(
    page,
    summary("en", { items: [], more: 0, done: 4, focus: null, theme: "dark" }),
  );
  assert.equal(await page.textContent(".desktop-widget-empty"), "All done today");
  await page
    .locator("main.desktop-widget")
    .screenshot({ path: path.join(ARTIFACTS, "widget-all-done-dark.png") });
  await page.done();
});

test("sizes its window to the card, 300 pixels wide, and grows with an entry", async () => {
  const page = await openWidget(summary("en"));
  const lastSize = async () => (await calls(page, "window_set_size")).at(-1)?.args;
  await page.waitForFunction(() =>
    window.widgetCalls.some((call) => call.command === "window_set_size" && call.args.height > 200),
  );
  const before = await lastSize();
  const height = await page.$eval("main", (main) => Math.ceil(main.getBoundingClientRect().height));
  assert.deepEqual(before, { width: 300, height });

  const longer = summary("en");
  longer.items.push({
    key: "x:",
    taskId: "x",
    title: "One more",
    time: "",
    overdue: false,
    canToggle: true,
  });
  await emitSummary(page, longer);
  await page.waitForFunction(
    (height) =>
      window.widgetCalls.filter((call) => call.command === "window_set_size").at(-1).args.height >
      height,
    before.height,
  );
  const grown = await lastSize();
  assert.equal(grown.width, 300);
  assert.ok(grown.height - before.height >= 38, `grew by ${grown.height - before.height}`);
  await page.done();
});

test("sends one toggle 450 ms after a click, and nothing for a click taken back", async () => {
  const page = await openWidget(summary("en"), { clock: true });
  const actions = async () => (await calls(page, "desktop_widget_action")).map((call) => call.args);
  const stretch = 'button[aria-label="Complete: Stretch"]';
  await page.waitForSelector(stretch);
  await page.click(stretch);
  assert.equal(await page.getAttribute(stretch, "aria-checked"), "true");
  await page.clock.runFor(449);
  assert.deepEqual(await actions(), []);
  await page.clock.runFor(1);
  assert.deepEqual(await actions(), [
    { action: { kind: "toggle", taskId: "series", date: "2026-03-10" } },
  ]);

  const dentist = 'button[aria-label="Complete: Call the dentist"]';
  await page.click(dentist);
  await page.clock.runFor(300);
  await page.click(dentist);
  await page.clock.runFor(1000);
  assert.equal(await page.getAttribute(dentist, "aria-checked"), "false");
  assert.equal((await actions()).length, 1);
  assert.equal(await page.isDisabled('button[aria-label="Complete: Water the plants"]'), true);
  await page.done();
});

test("turns its direction for a right-to-left language", async () => {
  const page = await openWidget(summary("en", { locale: "he", dir: "rtl", theme: "dark" }));
  await page.waitForFunction(() => document.documentElement.dir === "rtl");
  const [checkLeft, titleLeft] = await page.$eval(".desktop-widget li", (row) =>
    [".desktop-widget-check", ".desktop-widget-title"].map(
      (selector) => row.querySelector(selector).getBoundingClientRect().left,
    ),
  );
  assert.ok(checkLeft > titleLeft, "the check stands at the right");
  await page.done();
});
