// The today and settings pages in German, Japanese and Arabic in the browser preview: the
// page takes the language and its reading direction, the keyed texts (sidebar greeting and
// pages, category names) come from the language's table, which is the only table fetched
// besides the source one, and an Arabic page is laid out right to left. Light screenshots of both pages in each language go to
// test-artifacts/browser/.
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

function localDay() {
  const date = new Date();
  const pad = (n) => String(n).padStart(2, "0");
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

const task = (id, category, time) => ({
  id,
  title: id,
  note: "",
  category,
  priority: 50,
  estimatedMinutes: 30,
  taskType: "schedule",
  taskCategory: "schedule",
  isCompleted: false,
  completedDates: [],
  createdAt: "2025-01-01T08:00:00.000Z",
  deadline: `${localDay()}T${time}:00`,
});

const CASES = [
  { locale: "de", dir: "ltr", settings: "Einstellungen", work: "Arbeit", health: "Gesundheit" },
  { locale: "ja", dir: "ltr", settings: "設定", work: "仕事", health: "健康" },
  { locale: "ar", dir: "rtl", settings: "الإعدادات", work: "العمل", health: "الصحة" },
];

for (const { locale, dir, settings, work, health } of CASES) {
  test(`the today and settings pages read in ${locale}`, async () => {
    const context = await browser.newContext({
      locale: "en-US",
      viewport: { width: 1100, height: 760 },
      colorScheme: "light",
    });
    // Locale tables are chunks named after their code: only this one and the source load.
    const tableChunk = /\/assets\/([a-z]{2}(?:-[A-Z]{2})?)-[\w-]{8}\.js$/;
    const tablesFetched = new Set();
    context.on("request", (request) => {
      const code = tableChunk.exec(new URL(request.url()).pathname)?.[1];
      if (code) tablesFetched.add(code);
    });
    const { page, errors } = await seededPage(
      context,
      storedWorkspace({
        settings: { locale },
        tasks: [task("Quarterly report", "工作", "17:00"), task("Dentist", "健康", "09:00")],
      }),
    );
    await page.goto(server.url);
    await page.waitForSelector(".desktop-workspace", { timeout: 15_000 });

    const root = await page.evaluate(() => ({
      lang: document.documentElement.lang,
      dir: document.documentElement.dir,
    }));
    assert.deepEqual(root, { lang: locale, dir });
    assert.deepEqual([...tablesFetched].sort(), [locale, "zh-TW"].sort());

    const settingsButton = page.locator('.sidebar-nav-button[data-page="settings"]');
    assert.equal((await settingsButton.innerText()).trim(), settings);
    const main = await page.locator(".workspace-main").innerText();
    assert.ok(main.includes(work) && main.includes(health), `${locale} category names`);
    assert.doesNotMatch(main, /\b[a-z]+[A-Z]?[a-z]*\.[a-z][A-Za-z]+\b/, "no raw key");

    // Right to left, the sidebar stands at the right of the page content.
    const sidebar = await page.locator(".workspace-sidebar").boundingBox();
    const content = await page.locator(".workspace-main").boundingBox();
    assert.equal(sidebar.x > content.x, dir === "rtl", "sidebar side");
    await page.screenshot({ path: path.join(ARTIFACTS, `locale-${locale}-today-light.png`) });

    await settingsButton.click();
    await page.waitForSelector(".workspace-settings", { timeout: 15_000 });
    const heading = await page.locator(".workspace-settings h1").first().innerText();
    assert.equal(heading.trim(), settings);
    await page.screenshot({ path: path.join(ARTIFACTS, `locale-${locale}-settings-light.png`) });

    assert.deepEqual(errors, []);
    await context.close();
  });
}
