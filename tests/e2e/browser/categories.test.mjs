// The category editor on the settings page in the browser preview: a subcategory is added
// and stored, and a name that is already taken (also by its shown label) is refused. Light
// and dark screenshots of the section go to test-artifacts/browser/.
//
//   node --test tests/e2e/browser/        (after `npx vite build`)
import assert from "node:assert/strict";
import path from "node:path";
import { after, before, test } from "node:test";
import { ARTIFACTS, seededPage, startContext } from "./preview.mjs";
import { storedWorkspace, WORKSPACE_KEY } from "./storedWorkspace.mjs";

const UNIQUE = "Use a unique category name and choose a main category as its parent.";

let server;
let context;
let preview;

before(async () => {
  preview = await startContext({ width: 1000, height: 800 });
  ({ server, context } = preview);
});

after(() => preview?.close());

async function openSettings() {
  const { page, errors } = await seededPage(
    context,
    storedWorkspace({ settings: { theme: "system" } }),
  );
  await page.goto(server.url);
  await page.waitForSelector(".desktop-workspace", { timeout: 15_000 });
  await page.keyboard.press("Control+8");
  await page.waitForSelector(".desktop-categories", { timeout: 15_000 });
  page.errors = errors;
  return page;
}

const SECTION = ".desktop-categories";
const rows = (page) => page.locator(`${SECTION} .desktop-category`).allTextContents();

test("the category editor adds a subcategory and refuses a name already taken", async () => {
  const page = await openSettings();
  assert.deepEqual(await rows(page), ["Life", "Health"]);

  await page.fill(`${SECTION} input`, "Gym");
  await page.selectOption(`${SECTION} select`, "健康");
  await page.click(`${SECTION} button[type=submit]`);
  await page.waitForSelector(`${SECTION} .desktop-category.is-child:has-text("Gym")`);
  assert.deepEqual(await rows(page), ["Life", "Health", "Gym"]);

  for (const taken of ["Gym", "Life", "生活"]) {
    await page.fill(`${SECTION} input`, taken);
    await page.click(`${SECTION} button[type=submit]`);
    assert.equal(await page.textContent(`${SECTION} [role=alert]`), UNIQUE);
  }
  assert.deepEqual(await rows(page), ["Life", "Health", "Gym"]);

  await page.locator(SECTION).screenshot({ path: path.join(ARTIFACTS, "categories-light.png") });
  await page.emulateMedia({ colorScheme: "dark" });
  await page.locator(SECTION).screenshot({ path: path.join(ARTIFACTS, "categories-dark.png") });
  await page.emulateMedia({ colorScheme: "light" });

  await page.waitForFunction(
    (key) => JSON.parse(localStorage.getItem(key) ?? "{}").accounts?.guest?.categoryParents?.Gym,
    WORKSPACE_KEY,
  );
  const stored = JSON.parse(await page.evaluate((key) => localStorage.getItem(key), WORKSPACE_KEY));
  assert.equal(stored.accounts.guest.categoryParents.Gym, "健康");
  assert.deepEqual(page.errors, []);
  await page.close();
});
