// The task editor in the browser preview: a new task with times, a custom monthly rule, a
// checklist and a photo survives a reload field by field; the discard question; a save the
// store refuses; an edit of one occurrence of a weekly series. Light and dark screenshots of
// the editor go to test-artifacts/browser/.
//
//   node --test tests/e2e/browser/        (after `npx vite build`)
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { lightAndDarkScreenshots, seededPage, startContext } from "./preview.mjs";
import { storedWorkspace, WORKSPACE_KEY } from "./storedWorkspace.mjs";

// A 1×1 PNG.
const PNG = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==",
  "base64",
);

let server;
let context;
let preview;

before(async () => {
  preview = await startContext({ width: 1000, height: 800 });
  ({ server, context } = preview);
});

after(() => preview?.close());

function localDay(date = new Date()) {
  const pad = (n) => String(n).padStart(2, "0");
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

async function openPage(stored) {
  const { page, errors } = await seededPage(context, stored);
  await page.goto(server.url);
  await page.waitForSelector(".desktop-workspace", { timeout: 15_000 });
  page.errors = errors;
  return page;
}

async function storedTasks(page) {
  await page.waitForFunction(() => !document.querySelector('[aria-busy="true"]'));
  const text = await page.evaluate((key) => localStorage.getItem(key), WORKSPACE_KEY);
  return JSON.parse(text).accounts.guest.tasks;
}

const field = (page, label) =>
  page
    .locator(".tw-editor label.tw-field", { has: page.locator(`span:text-is("${label}")`) })
    .locator("input, select, textarea")
    .first();

test("a new task with times, a last-Monday rule, a checklist and a photo survives a reload", async () => {
  const page = await openPage(storedWorkspace());
  const day = localDay();
  await page.click(".tw-new-task");
  await page.fill("textarea[name=title]", "Book club");
  await page.click("[data-chip=time]");
  await page.fill("input[name=start]", day);
  await page.fill("input[name=startTime]", "10:00");
  await page.fill("input[name=end]", day);
  await page.fill("input[name=endTime]", "11:30");
  await page.click("[data-chip=repeat]");
  await page.selectOption("select[name=frequency]", "custom");
  await field(page, "Unit").selectOption("monthly");
  await page.click('.tw-choice label:has-text("Weekday pattern") input');
  await field(page, "Which one").selectOption("-1");
  await field(page, "Day of the week").selectOption("1");
  assert.match(
    await page.textContent(".tw-custom-summary"),
    /Every 1 months · Weekday pattern: Last Monday/,
  );
  await page.click("[data-chip=checklist]");
  await page.fill('input[aria-label="Step 1"]', "Read chapter 3");
  await page.click('button:text-is("Add item")');
  await page.fill('input[aria-label="Step 2"]', "Bring snacks");
  await page.click("[data-chip=attachments]");
  await page.setInputFiles('[data-section=attachments] input[type=file][accept^="image"]', {
    name: "cover.png",
    mimeType: "image/png",
    buffer: PNG,
  });
  await page.waitForSelector(
    '[data-section=attachments] :text("cover.png"), [data-section=attachments] img',
  );
  await lightAndDarkScreenshots(page, "editor", ".tw-editor");
  await page.evaluate(() => document.documentElement.setAttribute("data-theme", "light"));
  await page.click("button[type=submit]");
  await page.waitForSelector(".tw-editor", { state: "detached" });

  const [task] = await storedTasks(page);
  assert.equal(task.title, "Book club");
  assert.equal(task.scheduledStart, `${day}T10:00:00`);
  assert.equal(task.scheduledEnd, `${day}T11:30:00`);
  assert.deepEqual(task.recurrenceRule.rules, [
    { frequency: "monthly", interval: 1, byWeekday: [{ day: 1, ordinal: -1 }] },
  ]);
  assert.equal(task.recurrenceRule.dtstart, `${day}T10:00:00`);
  assert.equal(task.recurrenceRule.allDay, undefined);
  assert.deepEqual(
    task.structure.items.map((item) => item.title),
    ["Read chapter 3", "Bring snacks"],
  );
  assert.equal(task.attachments.length, 1);
  assert.equal(task.attachments[0].kind, "photo");

  await page.reload();
  // The task list, a chunk of its own, listens for open requests once it shows.
  await page.waitForSelector(".tw-new-task");
  // Opened from the stored id, the series shows its next occurrence: the next last Monday of
  // a month from today on.
  await page.evaluate(
    (id) => window.dispatchEvent(new CustomEvent("vellacor:open-task", { detail: { id } })),
    task.id,
  );
  await page.waitForSelector(".tw-editor");
  const next = new Date();
  const isLastMonday = (date) =>
    date.getDay() === 1 &&
    new Date(date.getFullYear(), date.getMonth(), date.getDate() + 7).getMonth() !==
      date.getMonth();
  while (!isLastMonday(next)) next.setDate(next.getDate() + 1);
  const occurrence = localDay(next);
  assert.equal(await page.inputValue("textarea[name=title]"), "Book club");
  // The day as an English page writes it, the time in the app's 24-hour clock.
  const [year, month, date] = occurrence.split("-");
  assert.equal(await page.inputValue("input[name=start]"), `${month}/${date}/${year}`);
  assert.equal(await page.inputValue("input[name=startTime]"), "10:00");
  assert.equal(await page.inputValue("input[name=end]"), `${month}/${date}/${year}`);
  assert.equal(await page.inputValue("input[name=endTime]"), "11:30");
  assert.match(
    await page.textContent(".tw-custom-summary"),
    /Every 1 months · Weekday pattern: Last Monday/,
  );
  assert.equal(await page.inputValue('input[aria-label="Step 1"]'), "Read chapter 3");
  assert.equal(await page.inputValue('input[aria-label="Step 2"]'), "Bring snacks");
  assert.equal(
    (await page
      .locator("[data-section=attachments] li, [data-section=attachments] .attachment-item")
      .count()) > 0,
    true,
  );
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("an unsaved new task survives a reload as the draft, and saving it clears the draft", async () => {
  const page = await openPage(storedWorkspace());
  await page.click(".tw-new-task");
  await page.fill("textarea[name=title]", "Call the plumber");
  await page.click("[data-chip=checklist]");
  await page.fill('input[aria-label="Step 1"]', "Find the invoice");
  await page.waitForFunction(
    (key) => JSON.parse(localStorage.getItem(key) ?? "{}").accounts?.guest?.taskDrafts?.add,
    WORKSPACE_KEY,
  );
  await page.reload();
  await page.waitForSelector(".desktop-workspace");
  await page.click(".tw-new-task");
  assert.equal(await page.inputValue("textarea[name=title]"), "Call the plumber");
  assert.equal(await page.inputValue('input[aria-label="Step 1"]'), "Find the invoice");
  await page.click("button[type=submit]");
  await page.waitForSelector(".tw-editor", { state: "detached" });
  const [task] = await storedTasks(page);
  assert.equal(task.title, "Call the plumber");
  const stored = JSON.parse(await page.evaluate((key) => localStorage.getItem(key), WORKSPACE_KEY));
  assert.equal(stored.accounts.guest.taskDrafts?.add, undefined);
  await page.click(".tw-new-task");
  assert.equal(await page.inputValue("textarea[name=title]"), "");
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("Escape on a changed form asks first, and Escape again closes only the question", async () => {
  const page = await openPage(storedWorkspace());
  await page.click(".tw-new-task");
  await page.fill("textarea[name=title]", "Something");
  await page.keyboard.press("Escape");
  await page.waitForSelector(':text("Discard changes?")');
  await page.keyboard.press("Escape");
  await page.waitForSelector(':text("Discard changes?")', { state: "detached" });
  assert.equal(await page.inputValue("textarea[name=title]"), "Something");
  await page.close();
});

test("a save the store refuses keeps the form and says so", async () => {
  const page = await openPage(storedWorkspace());
  await page.click(".tw-new-task");
  await page.fill("textarea[name=title]", "Rent");
  await page.click("[data-chip=repeat]");
  await page.selectOption("select[name=frequency]", "monthly");
  await field(page, "Day of month").fill("");
  await page.click("button[type=submit]");
  await page.waitForSelector(':text("The task could not be saved. Your changes are still here.")');
  assert.equal(await page.inputValue("textarea[name=title]"), "Rent");
  assert.deepEqual(await storedTasks(page), []);
  await page.close();
});

test("editing one occurrence of a weekly series leaves the others as they were", async () => {
  const day = localDay();
  const weekday = new Date().getDay();
  const series = {
    id: "weekly-1",
    title: "Team sync",
    note: "",
    category: "",
    priority: 50,
    estimatedMinutes: 25,
    taskType: "schedule",
    taskCategory: "schedule",
    isCompleted: false,
    completedDates: [],
    createdAt: "2026-01-01T00:00:00.000Z",
    scheduledStart: `${day}T09:00:00`,
    startTime: `${day}T09:00:00`,
    recurrenceFrequency: "weekly",
    recurringDays: [weekday],
    recurrenceStartDate: day,
  };
  const page = await openPage(storedWorkspace({ tasks: [series] }));
  await page.click('.tw-row-main:has-text("Team sync")');
  await page.waitForSelector(".tw-editor");
  assert.equal(await page.inputValue("select[name=editScope]"), "single");
  await page.fill("textarea[name=title]", "Team sync (moved)");
  await page.click("button[type=submit]");
  await page.waitForSelector(".tw-editor", { state: "detached" });
  await page.reload();
  await page.waitForSelector('.tw-row-main:has-text("Team sync (moved)")');
  const [stored] = await storedTasks(page);
  assert.equal(stored.title, "Team sync");
  assert.deepEqual(Object.keys(stored.recurrenceState.exceptions), [day]);
  assert.equal(stored.recurrenceState.exceptions[day].task.title, "Team sync (moved)");
  assert.deepEqual(stored.recurrenceState.revisions ?? [], []);
  await page.close();
});

test("an existing task's title reads in whole words under its eyebrow, actions below it", async () => {
  const task = {
    id: "call-1",
    title: "Call the dentist about the crown",
    note: "",
    category: "",
    priority: 50,
    estimatedMinutes: 15,
    taskType: "schedule",
    taskCategory: "schedule",
    isCompleted: false,
    completedDates: [],
    createdAt: "2026-01-01T00:00:00.000Z",
    scheduledStart: `${localDay()}T16:00:00`,
    startTime: `${localDay()}T16:00:00`,
  };
  const page = await openPage(storedWorkspace({ tasks: [task] }));
  await page.click('.tw-row-main:has-text("Call the dentist")');
  const heading = page.locator(".tw-editor-header h2");
  await heading.waitFor();
  const box = await heading.boundingBox();
  const lineHeight = await heading.evaluate((node) =>
    parseFloat(getComputedStyle(node).lineHeight),
  );
  // Whole words over the header's width, not one letter per line.
  assert.ok(
    box.width >= 250 && box.height < lineHeight * 2.5,
    `heading ${box.width}×${box.height}`,
  );
  const eyebrow = await page.locator(".tw-editor-header .tw-eyebrow").boundingBox();
  assert.ok(eyebrow.width >= 60, `eyebrow ${eyebrow.width}`);
  // The slider and the checkboxes take the theme's accent, not the browser's blue.
  const accents = await page.$$eval(
    ".tw-editor :is(input[type=range], input[type=checkbox])",
    (nodes) => nodes.map((node) => getComputedStyle(node).accentColor),
  );
  assert.ok(accents.length >= 2);
  assert.deepEqual([...new Set(accents)], ["rgb(13, 148, 136)"]);
  await lightAndDarkScreenshots(page, "editor-existing", ".tw-editor");
  assert.deepEqual(page.errors, []);
  await page.close();
});
