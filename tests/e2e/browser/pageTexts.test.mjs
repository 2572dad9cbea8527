// Every page, tab and dialog of the main window in English, Traditional and Simplified
// Chinese, in the browser preview: no visible text looks like a locale key or an internal
// identifier, a Simplified Chinese page shows no Traditional-only character and an English
// page no Chinese character outside the user's own data. Screenshots of the mood and review
// page in light and dark go to test-artifacts/browser/.
//
//   node --test tests/e2e/browser/        (after `npx vite build`)
import assert from "node:assert/strict";
import path from "node:path";
import { after, before, test } from "node:test";
import * as OpenCC from "opencc-js";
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

function localDay(offset = 0) {
  const date = new Date();
  date.setDate(date.getDate() + offset);
  const pad = (n) => String(n).padStart(2, "0");
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

const task = (id, fields) => ({
  id,
  title: id,
  note: "",
  category: "生活",
  priority: 50,
  estimatedMinutes: 30,
  taskType: "schedule",
  taskCategory: "schedule",
  isCompleted: false,
  completedDates: [],
  createdAt: `${localDay(-40)}T08:00:00.000Z`,
  ...fields,
});

// User data in ASCII only, so that any Chinese on an English page is the program's.
function workspace(locale) {
  return storedWorkspace({
    settings: { locale },
    tasks: [
      task("Quarterly report", { category: "工作", deadline: `${localDay()}T17:00:00` }),
      task("Dentist", { deadline: `${localDay(-2)}T09:00:00`, category: "健康" }),
      task("Plan trip", { deadline: `${localDay(3)}T10:00:00`, category: "" }),
      task("Old errand", {
        isCompleted: true,
        completedDates: [localDay(-1)],
        updatedAt: `${localDay(-1)}T12:00:00.000Z`,
        category: "健康",
      }),
      task("Stretch", {
        recurrenceFrequency: "daily",
        recurrenceStartDate: localDay(-10),
        startTime: `${localDay(-10)}T07:00:00`,
        completedDates: [localDay(-1), localDay(-2)],
      }),
      task("Read books", {
        structure: { goal: { target: 12, unit: "books", current: 3 } },
        taskType: "other",
      }),
    ],
    account: {
      moodEntries: [
        { id: "m1", day: localDay(-1), mood: "happy", note: "", createdAt: localDay(-1) },
      ],
      periodSettings: { gender: "female", ovulationEnabled: true },
      periodLog: {
        records: [
          { start: localDay(-30), end: localDay(-26), flow: "medium", symptoms: ["moodSwings"] },
          { start: localDay(-2), end: null, flow: "light", symptoms: ["cramps"] },
        ],
      },
    },
  });
}

// Every text a person reads: the visible text nodes and the labels, placeholders and titles
// of visible elements, each with where it was found.
function visibleTexts() {
  const shown = (element) => {
    if (!element || element.closest("option, script, style, [hidden]")) return false;
    const style = getComputedStyle(element);
    return (
      style.visibility !== "hidden" && style.display !== "none" && element.getClientRects().length
    );
  };
  const texts = [];
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const text = node.textContent.trim();
    if (text && shown(node.parentElement)) texts.push(text);
  }
  for (const element of document.querySelectorAll("[aria-label], [placeholder], [title]")) {
    if (!shown(element)) continue;
    for (const name of ["aria-label", "placeholder", "title"]) {
      const text = element.getAttribute(name)?.trim();
      if (text) texts.push(text);
    }
  }
  for (const input of document.querySelectorAll("input[type=text], input:not([type])")) {
    if (shown(input) && input.value && input.readOnly) texts.push(input.value);
  }
  return texts;
}

const toSimplified = OpenCC.Converter({ from: "tw", to: "cn" });
// Words written in camel case that are names, not identifiers.
const NAMES = new Set(["macOS", "iCalendar", "iCal", "iPhone", "iPad", "iCloud", "WeChat"]);

/** The faults of one text on a page of the locale, as readable lines. */
function faults(locale, text) {
  const found = [];
  if (/\b[a-z][A-Za-z0-9]+\.[a-z][A-Za-z0-9_]+\b/.test(text) && !/\.(app|com|org|co)\b/.test(text))
    found.push("key");
  const camel = text.match(/\b[a-z]+[A-Z][A-Za-z]*\b/g)?.filter((word) => !NAMES.has(word));
  if (camel?.length) found.push(`identifier ${camel.join(", ")}`);
  if (/\bundefined\b|\bNaN\b|\[object Object\]/.test(text)) found.push("unset value");
  if (locale === "zh-CN" && toSimplified(text) !== text) found.push("Traditional characters");
  if (locale === "en" && /\p{Script=Han}/u.test(text)) found.push("Chinese on an English page");
  return found.map((fault) => `${fault}: ${JSON.stringify(text)}`);
}

async function check(page, locale, where, problems) {
  await page.waitForTimeout(150);
  for (const text of new Set(await page.evaluate(visibleTexts))) {
    // Each fault once, where it was first seen.
    for (const fault of faults(locale, text)) if (!problems.has(fault)) problems.set(fault, where);
  }
}

// Clicks each of the page's tabs and switches in turn, checking the texts after each.
async function visitTabs(page, locale, where, selector, problems) {
  const count = await page.locator(selector).count();
  for (let i = 0; i < count; i += 1) {
    const tab = page.locator(selector).nth(i);
    if (!(await tab.isVisible()) || !(await tab.isEnabled())) continue;
    const name = (await tab.textContent()).trim();
    await tab.click();
    await check(page, locale, `${where} › ${name}`, problems);
  }
}

const TABS = ['[role="tab"]', ".tw-views button", ".tw-calendar-modes button"].join(", ");

async function openPage(page, name) {
  await page.click(`.sidebar-nav-button[data-page="${name}"]`);
  await page.waitForTimeout(300);
}

async function closeDialog(page) {
  await page.keyboard.press("Escape");
  await page.waitForTimeout(150);
  // A discard question may follow a closed editor.
  const discard = page.locator('[role="alertdialog"] button, .confirm-dialog button').first();
  if (await discard.isVisible().catch(() => false)) await page.keyboard.press("Escape");
}

async function visitEverything(locale) {
  const context = await browser.newContext({
    locale: "en-US",
    viewport: { width: 1280, height: 900 },
  });
  const { page, errors } = await seededPage(context, workspace(locale));
  await page.goto(server.url);
  await page.waitForSelector(".desktop-workspace", { timeout: 15_000 });
  const problems = new Map();
  const pages = await page.$$eval(".sidebar-nav-button", (buttons) =>
    buttons.map((button) => button.dataset.page),
  );
  assert.ok(pages.length >= 10, `pages: ${pages}`);
  for (const name of pages) {
    await openPage(page, name);
    await check(page, locale, name, problems);
    await visitTabs(page, locale, name, TABS, problems);
  }

  // Dialogs and panels that open from a page.
  await openPage(page, "today");
  await page.locator(".tw-page-actions .tw-new-task").click();
  await page.waitForTimeout(300);
  await check(page, locale, "today › task editor", problems);
  await closeDialog(page);
  await page.keyboard.press("Control+k");
  const palette = page.locator(".command-palette input");
  await palette.waitFor();
  await check(page, locale, "command palette", problems);
  await palette.press("Escape");
  await palette.waitFor({ state: "detached" });
  await page.locator(".tw-toolbar-row > button[aria-pressed]").last().click();
  await check(page, locale, "today › select tasks", problems);

  await openPage(page, "settings");
  await page.locator(".desktop-category-action").first().click();
  await check(page, locale, "settings › category editor", problems);
  await closeDialog(page);

  await openPage(page, "expenses");
  await page.locator(".expense-actions button[aria-expanded]").click();
  await check(page, locale, "expenses › recurring", problems);

  await context.close();
  assert.deepEqual(errors, []);
  return [...problems].map(([fault, where]) => `${locale} ${where}: ${fault}`);
}

for (const locale of ["en", "zh-TW", "zh-CN"]) {
  test(`every page, tab and dialog reads as ${locale} text`, { timeout: 240_000 }, async () => {
    assert.deepEqual(await visitEverything(locale), []);
  });
}

test("the mood and review page in Simplified Chinese, light and dark", async () => {
  for (const theme of ["light", "dark"]) {
    const context = await browser.newContext({
      locale: "en-US",
      viewport: { width: 1200, height: 900 },
      colorScheme: theme,
    });
    const stored = workspace("zh-CN");
    stored.settings.theme = theme;
    const { page } = await seededPage(context, stored);
    await page.goto(server.url);
    await page.waitForSelector(".desktop-workspace", { timeout: 15_000 });
    await openPage(page, "moods");
    await page.locator(".yr-review h2").waitFor();
    assert.equal(await page.locator(".yr-review h2").textContent(), "年度回顾");
    await page.evaluate(() =>
      document.querySelector(".yr-review").scrollIntoView({ block: "start" }),
    );
    const background = await page.evaluate(
      () => getComputedStyle(document.querySelector(".desktop-workspace")).backgroundColor,
    );
    const [r, g, b] = background.match(/\d+/g).map(Number);
    assert.equal(r + g + b < 3 * 128, theme === "dark", `${theme} background ${background}`);
    await page.screenshot({ path: path.join(ARTIFACTS, `page-texts-review-${theme}.png`) });
    await context.close();
  }
});
