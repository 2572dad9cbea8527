// The parcels page in the browser preview, signed out: pasting a courier message adds its
// parcels as cards, a code is copied, a parcel is picked up and restored, deleted and brought
// back; the counter over 4,000 characters, a text without codes, and Choose friends asking to
// sign in. Light and dark screenshots in test-artifacts/browser/.
//
//   node --test tests/e2e/browser/        (after `npx vite build`)
import assert from "node:assert/strict";
import path from "node:path";
import { after, before, test } from "node:test";
import { ARTIFACTS, seededPage, startBrowser } from "./preview.mjs";
import { storedWorkspace } from "./storedWorkspace.mjs";

const MESSAGE = [
  "【菜鸟驿站】您的包裹已到阳光小区菜鸟驿站，请凭取件码 8-2-3021 领取",
  "【丰巢】您的快递已放入丰巢快递柜，取件码：12345678",
].join("\n");

let server;
let browser;
let preview;

before(async () => {
  preview = await startBrowser();
  ({ server, browser } = preview);
});

after(() => preview?.close());

async function openParcels(theme = "light") {
  const context = await browser.newContext({
    locale: "en-US",
    viewport: { width: 1100, height: 820 },
    colorScheme: theme,
    permissions: ["clipboard-read", "clipboard-write"],
  });
  const { page, errors } = await seededPage(context, storedWorkspace({ settings: { theme } }));
  await page.goto(server.url);
  await page.click('.sidebar-nav-button[data-page="parcels"]');
  await page.waitForSelector(".parcel-panel", { timeout: 15_000 });
  return { page, context, errors };
}

const feedback = (page) => page.textContent(".cloud-feedback[role=status]");

test("paste, copy, pick up, restore, delete and undo", async () => {
  const { page, context, errors } = await openParcels();
  assert.equal(await page.textContent(".parcel-empty"), "No parcels to pick up");

  await page.fill("#parcel-message", MESSAGE);
  await page.click('button:text-is("Recognize and add")');
  await page.waitForSelector(".parcel-grid .parcel-card");
  assert.equal(await feedback(page), "Added 2 parcels to pick up");
  assert.equal(await page.inputValue("#parcel-message"), "");
  assert.equal(await page.locator(".parcel-grid .parcel-card").count(), 2);
  assert.match(await page.textContent(".page-heading"), /2 parcels/);
  assert.equal(
    await page.textContent('.sidebar-nav-button[data-page="parcels"] .sidebar-badge'),
    "2",
  );
  const station = page.locator(".parcel-card", { hasText: "8-2-3021" });
  assert.match(await station.locator("h2").textContent(), /阳光小区菜鸟驿站/);

  // The same message again adds nothing.
  await page.fill("#parcel-message", MESSAGE);
  await page.click('button:text-is("Recognize and add")');
  await page.waitForFunction(() =>
    document.querySelector(".cloud-feedback")?.textContent?.includes("already added"),
  );
  assert.equal(await page.locator(".parcel-grid .parcel-card").count(), 2);
  await page.fill("#parcel-message", "");

  await page.click('button[aria-label="Copy pickup code: 8-2-3021"]');
  await page.waitForFunction(
    () => document.querySelector(".cloud-feedback")?.textContent === "Copied",
  );
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), "8-2-3021");
  await page.screenshot({ path: path.join(ARTIFACTS, "parcels-light.png") });

  await station.locator('button:text-is("Picked up")').click();
  await page.waitForSelector(".parcel-collected");
  assert.equal(await page.locator(".parcel-grid > .parcel-card").first().count(), 1);
  assert.match(await page.textContent(".parcel-collected summary"), /Picked up today · 1/);
  await page.click(".parcel-collected summary");
  await page.screenshot({ path: path.join(ARTIFACTS, "parcels-collected-light.png") });
  await page.click('.parcel-collected button:text-is("Restore to uncollected")');
  await page.waitForSelector(".parcel-collected", { state: "detached" });
  assert.equal(await page.locator(".parcel-grid .parcel-card").count(), 2);

  const locker = page.locator(".parcel-card", { hasText: "12345678" });
  await locker.locator(".parcel-delete").click();
  await page.waitForSelector(".parcel-undo");
  assert.match(await page.textContent(".parcel-undo"), /Deleted “Pick up parcel · 丰巢快递柜”/);
  assert.equal(await page.locator(".parcel-grid .parcel-card").count(), 1);
  await page.click('.parcel-undo button:text-is("Undo")');
  await page.waitForFunction(
    () => document.querySelectorAll(".parcel-grid .parcel-card").length === 2,
  );
  assert.equal(await page.locator(".parcel-undo").count(), 0);

  // Tasks were written as ones the model accepts: they survive a reload.
  await page.reload();
  await page.click('.sidebar-nav-button[data-page="parcels"]');
  await page.waitForSelector(".parcel-grid .parcel-card");
  assert.equal(await page.locator(".parcel-grid .parcel-card").count(), 2);
  assert.deepEqual(errors, []);
  await context.close();
});

test("the limit, a text without codes, and Choose friends signed out", async () => {
  const { page, context, errors } = await openParcels("dark");
  await page.fill("#parcel-message", "Your order has shipped and will arrive soon.");
  await page.click('button:text-is("Recognize and add")');
  await page.waitForFunction(
    () => document.querySelector(".cloud-feedback")?.textContent === "No pickup code found",
  );
  assert.equal(
    await page.inputValue("#parcel-message"),
    "Your order has shipped and will arrive soon.",
  );

  await page.fill("#parcel-message", "9".repeat(4001));
  assert.equal(await page.textContent("#parcel-input-length"), "4,001 / 4,000");
  assert.equal(await page.getAttribute("#parcel-input-length", "class"), "cloud-error");
  assert.equal(await page.isDisabled('button:text-is("Recognize and add")'), true);
  await page.screenshot({ path: path.join(ARTIFACTS, "parcels-dark.png") });

  await page.click('button:text-is("Choose friends")');
  await page.waitForSelector('.sidebar-nav-button[data-page="settings"][aria-current="page"]');
  await page.waitForSelector(".parcel-panel", { state: "detached" });
  assert.deepEqual(errors, []);
  await context.close();
});
