// Task actions and the settings page in the browser preview: the overlap question on save,
// delete and undo, importing a calendar, language and theme, the JSON export, clearing local
// data and the about section; light and dark screenshots of every settings section in
// test-artifacts/browser/.
//
//   node --test tests/e2e/browser/        (after `npx vite build`)
import assert from "node:assert/strict";
import fs from "node:fs";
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

function localDay(date = new Date()) {
  const pad = (n) => String(n).padStart(2, "0");
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

function task(id, title, members = {}) {
  const stamp = "2025-01-01T00:00:00.000Z";
  return {
    id,
    title,
    note: "",
    category: "",
    priority: 50,
    estimatedMinutes: 30,
    taskType: "schedule",
    taskCategory: "",
    isCompleted: false,
    completedDates: [],
    createdAt: stamp,
    updatedAt: stamp,
    ...members,
  };
}

async function open(stored, { colorScheme = "light" } = {}) {
  const context = await browser.newContext({
    locale: "en-US",
    viewport: { width: 1100, height: 800 },
    colorScheme,
    acceptDownloads: true,
  });
  const { page, errors } = await seededPage(context, stored);
  await page.goto(server.url);
  await page.waitForSelector(".desktop-workspace", { timeout: 15_000 });
  return { page, context, errors };
}

async function openSettings(page) {
  await page.click('.sidebar-nav-button[data-page="settings"]');
  await page.waitForSelector(".workspace-settings", { timeout: 15_000 });
}

async function stored(page) {
  await page.waitForFunction(() => !document.querySelector('[aria-busy="true"]'));
  return JSON.parse(await page.evaluate((key) => localStorage.getItem(key), WORKSPACE_KEY));
}

test("a clashing save asks first with the titles", async () => {
  const day = localDay();
  const { page, context, errors } = await open(
    storedWorkspace({
      tasks: [
        task("meeting", "Team meeting", {
          startTime: `${day}T10:00:00`,
          endTime: `${day}T11:00:00`,
        }),
      ],
    }),
  );
  await page.click(".tw-new-task");
  await page.fill("textarea[name=title]", "Dentist");
  await page.click("[data-chip=time]");
  await page.fill("input[name=start]", day);
  await page.fill("input[name=startTime]", "10:30");
  await page.fill("input[name=end]", day);
  await page.fill("input[name=endTime]", "11:30");
  const questions = [];
  page.once("dialog", (dialog) => {
    questions.push(dialog.message());
    void dialog.dismiss();
  });
  await page.click("button[type=submit]");
  await page.waitForFunction(() => document.querySelector(".tw-editor"));
  assert.deepEqual(questions, ["This time overlaps another task. Save anyway?\n\n• Team meeting"]);
  assert.equal((await stored(page)).accounts.guest.tasks.length, 1);
  page.once("dialog", (dialog) => void dialog.accept());
  await page.click("button[type=submit]");
  await page.waitForSelector(".tw-editor", { state: "detached" });
  const titles = (await stored(page)).accounts.guest.tasks.map((entry) => entry.title);
  assert.deepEqual(titles, ["Team meeting", "Dentist"]);
  assert.deepEqual(errors, []);
  await context.close();
});

test("deleting a task offers an undo that brings it back", async () => {
  const day = localDay();
  const { page, context } = await open(
    storedWorkspace({
      tasks: [task("plants", "Water plants", { scheduledStart: `${day}T09:00:00` })],
    }),
  );
  await page.click(".tw-row-main");
  await page.click('.tw-editor button[aria-label="Delete task"]');
  await page.waitForSelector('.workspace-status-text:text-is("Deleted. You can undo.")');
  assert.equal((await stored(page)).accounts.guest.tasks.length, 0);
  await page.click('.workspace-status button:text-is("Undo")');
  await page.waitForSelector(".workspace-status", { state: "detached" });
  const [back] = (await stored(page)).accounts.guest.tasks;
  assert.equal(back.title, "Water plants");
  assert.notEqual(back.id, "plants");
  await page.waitForSelector('.tw-row-main:has-text("Water plants")');
  await context.close();
});

test("importing a calendar shows the preview with Cancel focused, then adds the tasks", async () => {
  const { page, context } = await open(storedWorkspace());
  await openSettings(page);
  const events = Array.from({ length: 32 }, (_, index) => [
    "BEGIN:VEVENT",
    `UID:event-${index}@test`,
    "DTSTAMP:20250301T000000Z",
    `DTSTART:202503${String((index % 28) + 1).padStart(2, "0")}T100000Z`,
    `DTEND:202503${String((index % 28) + 1).padStart(2, "0")}T110000Z`,
    `SUMMARY:Event ${index + 1}`,
    "END:VEVENT",
  ]).flat();
  const ics = [
    "BEGIN:VCALENDAR",
    "VERSION:2.0",
    "PRODID:-//test//EN",
    ...events,
    "END:VCALENDAR",
    "",
  ];
  await page.setInputFiles(".workspace-settings input[type=file]", {
    name: "meetings.ics",
    mimeType: "text/calendar",
    buffer: Buffer.from(ics.join("\r\n")),
  });
  const dialog = page.locator(".workspace-import-dialog");
  await dialog.waitFor();
  assert.equal(await dialog.locator("h2").textContent(), "Import 32 tasks?");
  assert.equal(await dialog.locator("li").count(), 30);
  assert.equal(await page.evaluate(() => document.activeElement?.textContent), "Cancel");
  await page.screenshot({ path: path.join(ARTIFACTS, "import-dialog-light.png") });
  await dialog.locator('button:text-is("Import tasks")').click();
  await dialog.waitFor({ state: "detached" });
  assert.equal((await stored(page)).accounts.guest.tasks.length, 32);
  await context.close();
});

test("language and theme switch at once and stay after a reload", async () => {
  const { page, context } = await open(storedWorkspace({ settings: { locale: "zh-TW" } }));
  await openSettings(page);
  await page.selectOption('.workspace-settings [data-section="appearance"] select', "en");
  await page.waitForFunction(() => document.documentElement.lang === "en");
  await page.click('[data-section="appearance"] button:text-is("Dark")');
  await page.waitForFunction(() => document.documentElement.dataset.theme === "dark");
  await page.reload();
  await page.waitForSelector(".desktop-workspace");
  assert.equal(await page.evaluate(() => document.documentElement.lang), "en");
  assert.equal(await page.evaluate(() => document.documentElement.dataset.theme), "dark");
  await context.close();
});

test("JSON export, clearing local data and the about section", async () => {
  const { page, context, errors } = await open(
    storedWorkspace({ tasks: [task("plants", "Water plants")] }),
  );
  await openSettings(page);
  const [download] = await Promise.all([
    page.waitForEvent("download"),
    page.click('[data-section="data"] button:text-is("JSON")'),
  ]);
  assert.equal(download.suggestedFilename(), `Vellacor-${localDay()}.json`);
  const exported = JSON.parse(fs.readFileSync(await download.path(), "utf8"));
  assert.match(JSON.stringify(exported), /Water plants/);
  assert.equal(await page.textContent('[data-section="about"] h2'), "Vellacor 1.1.0");
  page.once("dialog", (dialog) => void dialog.accept());
  await page.click('button:text-is("Clear local data")');
  await page.waitForSelector('.workspace-status-text:text-is("Local data cleared.")');
  assert.deepEqual((await stored(page)).accounts.guest.tasks, []);
  assert.deepEqual(errors, []);
  await context.close();
});

test("screenshots of every settings section, light and dark", async () => {
  for (const colorScheme of ["light", "dark"]) {
    const { page, context } = await open(
      storedWorkspace({ settings: { theme: colorScheme, notifications: true } }),
      { colorScheme },
    );
    await openSettings(page);
    await page.click('button:text-is("Feedback & Roadmap")');
    for (const section of await page.locator(".workspace-settings > section").all()) {
      const name = await section.getAttribute("data-section");
      await section.screenshot({
        path: path.join(ARTIFACTS, `settings-${name}-${colorScheme}.png`),
      });
    }
    await context.close();
  }
});
