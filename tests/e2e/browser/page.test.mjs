// Loads the built main page in headless Chromium (Debian's chromium package), the browser
// preview that keeps the workspace in local storage: start-up, saving, the boot error
// screen, the page shortcuts, the root attributes that carry language, direction, theme
// and platform, and the theme switching; keeps light and dark screenshots of the frame in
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
  preview = await startContext({ width: 1000, height: 700 });
  ({ server, context } = preview);
});

after(() => preview?.close());

// Opens the page with the given stored text under the workspace key (or none) and waits
// for the frame or the boot error screen.
async function openPage(stored, { expect = ".desktop-workspace" } = {}) {
  const { page, errors } = await seededPage(context, stored);
  await page.goto(server.url);
  await page.waitForSelector(expect, { timeout: 15_000 });
  assert.deepEqual(errors, []);
  return page;
}

const storedText = (page) => page.evaluate((key) => localStorage.getItem(key), WORKSPACE_KEY);

const rootAttributes = (page) =>
  page.evaluate(() => {
    const root = document.documentElement;
    return {
      lang: root.lang,
      dir: root.dir,
      theme: root.dataset.theme,
      platform: root.dataset.platform,
    };
  });

const backgroundOf = (page) =>
  page.evaluate(() => getComputedStyle(document.documentElement).backgroundColor);
const mascotOf = (page) => page.getAttribute("svg.mascot image", "href");
const shownPage = (page) =>
  page.getAttribute('.sidebar-nav-button[aria-current="page"]', "data-page");

const LIGHT_BG = "rgb(245, 244, 240)";
const DARK_BG = "rgb(0, 0, 0)";

test("an empty storage starts the frame and stores the workspace with the first change", async () => {
  const page = await openPage(null);
  assert.deepEqual(await rootAttributes(page), {
    lang: "en-US",
    dir: "ltr",
    theme: "system",
    platform: "windows",
  });
  assert.equal(await page.title(), "Vellacor · Today");
  assert.equal(await storedText(page), null, "start-up writes nothing");

  await page.click('[aria-label="Keep on top"]');
  await page.waitForFunction((key) => localStorage.getItem(key) !== null, WORKSPACE_KEY);
  const stored = JSON.parse(await storedText(page));
  assert.equal(stored.version, 2);
  assert.equal(stored.settings.locale, "en-US");
  assert.equal(stored.settings.alwaysOnTop, true);

  await page.reload();
  await page.waitForSelector('[aria-label="Keep on top"][aria-pressed="true"]');
  await page.close();
});

test("a stored repeating task is counted today from the first view", async () => {
  const daily = {
    id: "walk",
    title: "Walk",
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
    startTime: "2025-01-01T09:00:00",
    recurrenceRule: {
      version: 1,
      dtstart: "2025-01-01T09:00:00",
      rules: [{ frequency: "daily", interval: 1 }],
    },
  };
  const stored = storedWorkspace({ settings: { theme: "system" } });
  stored.accounts.guest.tasks = [daily];
  const page = await openPage(stored);
  assert.equal(await page.textContent(".sidebar-badge"), "1");
  await page.close();
});

test("the title strip of a Linux browser names no platform and keeps no gap", async () => {
  const page = await openPage(storedWorkspace({ settings: { theme: "system" } }));
  assert.equal(await page.textContent(".workspace-brand"), "Vellacor");
  const padding = await page.evaluate(
    () => getComputedStyle(document.querySelector(".workspace-titlebar")).paddingLeft,
  );
  assert.equal(padding, "12px");
  await page.close();
});

test("a damaged stored workspace shows the boot error screen and stays as it was", async () => {
  const damaged = '{"version":2,"owner":';
  const page = await openPage(damaged, { expect: "main.boot-error" });
  assert.equal(await page.textContent("main.boot-error h1"), "Couldn’t read your saved data.");
  assert.equal(await page.textContent("main.boot-error button.primary"), "Reopen");
  await page.screenshot({ path: path.join(ARTIFACTS, "boot-error.png") });
  await page.click("main.boot-error button.primary");
  await page.waitForSelector("main.boot-error");
  assert.equal(await storedText(page), damaged);
  await page.close();
});

test("Ctrl+1 to Ctrl+9 switch pages, and do nothing while a modal is open", async () => {
  const page = await openPage(storedWorkspace({ settings: { theme: "system" } }));
  const order = [
    "today",
    "calendar",
    "goals",
    "assistant",
    "friends",
    "history",
    "moods",
    "settings",
    "parcels",
  ];
  for (const [index, name] of order.entries()) {
    await page.keyboard.press(`Control+${index + 1}`);
    assert.equal(await shownPage(page), name);
  }
  assert.equal(await page.title(), "Vellacor · Parcels to pick up");
  await page.keyboard.press("Control+Shift+2");
  assert.equal(await shownPage(page), "parcels");

  await page.evaluate(() =>
    document.body.insertAdjacentHTML(
      "beforeend",
      '<div id="modal" role="dialog" aria-modal="true"></div>',
    ),
  );
  await page.keyboard.press("Control+2");
  assert.equal(await shownPage(page), "parcels");
  await page.evaluate(() => document.getElementById("modal").remove());
  await page.keyboard.press("Control+2");
  assert.equal(await shownPage(page), "calendar");
  await page.close();
});

test("Hebrew is written right to left, in the dark theme", async () => {
  const page = await openPage(storedWorkspace({ settings: { locale: "he", theme: "dark" } }));
  assert.deepEqual(await rootAttributes(page), {
    lang: "he",
    dir: "rtl",
    theme: "dark",
    platform: "windows",
  });
  assert.equal(await backgroundOf(page), DARK_BG);
  assert.match(await mascotOf(page), /idle-dark/);
  await page.close();
});

test("the light and dark frame", async () => {
  const page = await openPage(storedWorkspace({ settings: { theme: "light" } }));
  await page.emulateMedia({ colorScheme: "dark" });
  assert.equal(await backgroundOf(page), LIGHT_BG);
  assert.match(await mascotOf(page), /idle-light/);
  await page.screenshot({ path: path.join(ARTIFACTS, "frame-light.png") });
  await page.close();

  const dark = await openPage(storedWorkspace({ settings: { theme: "dark" } }));
  assert.match(await mascotOf(dark), /idle-dark/);
  await dark.screenshot({ path: path.join(ARTIFACTS, "frame-dark.png") });
  await dark.close();
});

test("Simplified Chinese gets its fonts and the converted inline texts", async () => {
  const page = await openPage(storedWorkspace({ settings: { locale: "zh-CN", theme: "light" } }));
  assert.equal((await rootAttributes(page)).lang, "zh-CN");
  const fonts = await page.evaluate(() => getComputedStyle(document.documentElement).fontFamily);
  assert.match(fonts, /Microsoft YaHei UI.*Noto Sans CJK SC/);
  assert.doesNotMatch(fonts, /JhengHei/);
  // The Linux shell's stack keeps the language's Noto face first and only faces Linux has:
  // Debian's Noto faces (those of other scripts after it) and the generic families.
  const linuxFonts = await page.evaluate(() => {
    document.documentElement.dataset.shell = "linux";
    return getComputedStyle(document.documentElement).fontFamily;
  });
  const linuxStack = linuxFonts.replaceAll('"', "").split(", ");
  assert.equal(linuxStack[0], "Noto Sans CJK SC");
  assert.deepEqual(linuxStack.slice(-2), ["system-ui", "sans-serif"]);
  assert.deepEqual(
    linuxStack.filter((face) => !face.startsWith("Noto Sans ")),
    ["system-ui", "sans-serif"],
  );
  assert.equal(
    await page.textContent('.sidebar-nav-button[data-page="history"] .sidebar-nav-label'),
    "任务记录",
  );
  assert.equal(
    await page.textContent('.sidebar-nav-button[data-page="moods"] .sidebar-nav-label'),
    "心情与回顾",
  );
  await page.close();
});

test("the system theme follows the system's appearance without a reload", async () => {
  const page = await openPage(storedWorkspace({ settings: { locale: "hi", theme: "system" } }));
  assert.equal((await rootAttributes(page)).dir, "ltr");
  await page.emulateMedia({ colorScheme: "light" });
  assert.equal(await backgroundOf(page), LIGHT_BG);
  await page.emulateMedia({ colorScheme: "dark" });
  assert.equal(await backgroundOf(page), DARK_BG);
  await page.waitForFunction(() =>
    document.querySelector("svg.mascot image")?.getAttribute("href")?.includes("idle-dark"),
  );
  await page.close();
});

test("the sidebar turns into a column of icons at 919 px and starts at the right in Hebrew", async () => {
  const page = await openPage(storedWorkspace({ settings: { locale: "he", theme: "light" } }));
  const layout = () =>
    page.evaluate(() => {
      const box = (selector) => document.querySelector(selector).getBoundingClientRect();
      return { sidebar: box(".workspace-sidebar"), main: box(".workspace-main") };
    });
  await page.setViewportSize({ width: 920, height: 700 });
  assert.equal((await layout()).sidebar.width, 216);
  await page.setViewportSize({ width: 919, height: 700 });
  const narrow = await layout();
  assert.equal(narrow.sidebar.width, 64);
  assert.ok(narrow.sidebar.x > narrow.main.x, "the sidebar comes first from the right");
  assert.equal(await page.isVisible(".sidebar-nav-label"), false);
  await page.close();
});
