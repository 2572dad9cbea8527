// The command palette in the browser preview: Ctrl+K opens "Quick commands", a task found
// by its title opens in the editor with Enter, Escape closes it, and the sidebar button
// opens it too. Light and dark screenshots of the palette go to test-artifacts/browser/.
//
//   node --test tests/e2e/browser/        (after `npx vite build`)
import assert from "node:assert/strict";
import path from "node:path";
import { after, before, test } from "node:test";
import { ARTIFACTS, seededPage, startContext } from "./preview.mjs";
import { storedWorkspace } from "./storedWorkspace.mjs";

let server;
let context;
let preview;

before(async () => {
  preview = await startContext({ width: 1000, height: 700 });
  ({ server, context } = preview);
});

after(() => preview?.close());

const TASKS = [
  ["t1", "Water the plants", "生活"],
  ["t2", "Renew passport", "工作"],
  ["t3", "Call the dentist", "健康"],
].map(([id, title, category]) => ({
  id,
  title,
  note: "",
  category,
  priority: 2,
  estimatedMinutes: 30,
  taskType: "todo",
  taskCategory: "",
  isCompleted: id === "t2",
  completedDates: [],
  createdAt: "2026-01-01T09:00:00.000Z",
}));

async function openPage() {
  const { page, errors } = await seededPage(
    context,
    storedWorkspace({ tasks: TASKS, settings: { theme: "system" } }),
  );
  await page.goto(server.url);
  await page.waitForSelector(".desktop-workspace", { timeout: 15_000 });
  page.errors = errors;
  return page;
}

const PALETTE = "dialog.desktop-command-dialog";

test("Ctrl+K opens Quick commands, and a task found by its title opens with Enter", async () => {
  const page = await openPage();
  await page.keyboard.press("Control+k");
  await page.waitForSelector(PALETTE);
  assert.equal(await page.textContent(`${PALETTE} h2`), "Quick commands");
  assert.equal(
    await page.evaluate(() => document.activeElement?.getAttribute("aria-label")),
    "Search commands or tasks",
  );
  assert.equal(await page.textContent('[role="option"][aria-selected="true"] strong'), "New task");

  await page.keyboard.type("renew");
  assert.equal(await page.locator('[role="option"]').count(), 1);
  assert.equal(
    await page.textContent('[role="option"] .desktop-command-detail'),
    "Work · Completed",
  );
  await page.keyboard.press("Control+a");
  await page.keyboard.press("Backspace");
  await page.screenshot({ path: path.join(ARTIFACTS, "palette-light.png") });
  await page.emulateMedia({ colorScheme: "dark" });
  await page.screenshot({ path: path.join(ARTIFACTS, "palette-dark.png") });
  await page.emulateMedia({ colorScheme: "light" });

  await page.keyboard.type("  WATER   plants ");
  await page.keyboard.press("Enter");
  await page.waitForSelector(PALETTE, { state: "detached" });
  await page.waitForSelector(".tw-editor");
  assert.equal(await page.inputValue("textarea[name=title]"), "Water the plants");
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("Escape closes the palette; the sidebar button opens it and Enter shows a page", async () => {
  const page = await openPage();
  await page.keyboard.press("Control+k");
  await page.waitForSelector(PALETTE);
  await page.keyboard.type("nothing like this");
  assert.equal(await page.textContent(".desktop-command-empty"), "No matching results");
  await page.keyboard.press("Enter");
  assert.equal(await page.locator(PALETTE).count(), 1, "Enter without results keeps it open");
  await page.keyboard.press("Escape");
  await page.waitForSelector(PALETTE, { state: "detached" });

  await page.click('[aria-label="Search and commands"]');
  await page.waitForSelector(PALETTE);
  await page.keyboard.type("settings");
  await page.keyboard.press("Enter");
  await page.waitForSelector(PALETTE, { state: "detached" });
  assert.equal(
    await page.getAttribute('.sidebar-nav-button[aria-current="page"]', "data-page"),
    "settings",
  );
  assert.deepEqual(page.errors, []);
  await page.close();
});
