// The account panel in the browser preview against the local backend: sign-up confirmed by
// the mailed code, sign-in, the display name, copying the player id, an e-mail change
// confirmed by its mailed link and noticed on window focus, the sync switch, a problem report
// with a follow-up, and account deletion; light and dark screenshots of the panel signed out
// and signed in in test-artifacts/browser/.
//
//   node --test tests/e2e/browser/account.test.mjs
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { chromium } from "playwright-core";
import { compileBackend, servePreviewFor, startBackend } from "./cloudPreview.mjs";
import { ARTIFACTS } from "./preview.mjs";

let backend;
let server;
let browser;

async function outbox(email) {
  const reply = await fetch(`${backend.url}/dev/v1/outbox?email=${encodeURIComponent(email)}`);
  assert.ok(reply.ok, `outbox answered ${reply.status}`);
  return reply.json();
}

before(async () => {
  compileBackend();
  backend = await startBackend(["--confirm-signups"]);
  fs.mkdirSync(ARTIFACTS, { recursive: true });
  server = await servePreviewFor(backend);
  browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--disable-background-networking", "--no-first-run"],
  });
});

after(async () => {
  await browser?.close();
  await server?.close();
  backend?.stop();
});

async function shoot(page, name) {
  // The page scrolls inside the frame, so the whole panel needs a tall window.
  await page.setViewportSize({ width: 1100, height: 1700 });
  for (const scheme of ["light", "dark"]) {
    await page.emulateMedia({ colorScheme: scheme });
    await page
      .locator(".cloud-panel")
      .screenshot({ path: path.join(ARTIFACTS, `${name}-${scheme}.png`) });
  }
  await page.emulateMedia({ colorScheme: "light" });
  await page.setViewportSize({ width: 1100, height: 900 });
}

const stamp = Date.now();
const email = `panel-${stamp}@example.com`;
const moved = `panel-moved-${stamp}@example.com`;
const password = "correct horse battery";

test("an account from sign-up to deletion in the settings panel", async () => {
  const context = await browser.newContext({
    locale: "en-US",
    viewport: { width: 1100, height: 900 },
  });
  await context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: server.url });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error));
  page.on("dialog", (dialog) => void dialog.accept());
  await page.goto(server.url);
  await page.waitForSelector(".desktop-workspace", { timeout: 15_000 });
  await page.click('.sidebar-nav-button[data-page="settings"]');
  await page.waitForSelector(".profile-guest-header");
  await shoot(page, "account-guest");

  // Sign-up sends a code; once confirmed, the password signs in.
  const guest = page.locator(".profile-hero-card");
  await guest.locator('button:text-is("Create account")').click();
  await guest.getByLabel("Display name").fill("Ada Lovelace");
  await guest.getByLabel("Email").fill(email);
  await guest.getByLabel("Password").fill(password);
  await guest.locator("button[type=submit]").click();
  await page.waitForSelector('text="Confirm your email, then return to sign in."');
  const [signupMail] = await outbox(email);
  const verified = await fetch(`${backend.url}/auth/v1/verify`, {
    method: "POST",
    headers: { "content-type": "application/json", apikey: backend.anonKey },
    body: JSON.stringify({ email, token: signupMail.code, type: "signup" }),
  });
  assert.equal(verified.status, 200);
  await guest.locator('button:text-is("Sign in")').click();
  await guest.getByLabel("Email").fill(email);
  await guest.getByLabel("Password").fill(password);
  await guest.locator("button[type=submit]").click();
  await page.waitForSelector(".profile-player-id", { timeout: 15_000 });

  const card = page.locator(".profile-hero-card");
  assert.equal(await page.locator(".profile-guest-header").count(), 0);
  assert.match(await card.locator(".profile-player-id").textContent(), /^#VL-[0-9A-F]{8}$/);
  assert.equal(await card.locator(".profile-hero-avatar").textContent(), "AL");

  // The display name.
  const nameForm = card.locator("form.cloud-inline-form", { hasText: "Update name" });
  await nameForm.getByLabel("Display name").fill("Grace Hopper");
  await nameForm.locator("button[type=submit]").click();
  await page.waitForSelector('text="Display name updated ✓"');
  assert.equal(await card.locator(".profile-hero-avatar").textContent(), "GH");

  // The player id goes to the clipboard.
  await card.locator(".profile-copy-btn").click();
  await page.waitForSelector('.profile-copy-btn:has-text("Copied ✓")');
  const copied = await page.evaluate(() => navigator.clipboard.readText());
  assert.equal(copied, await card.locator(".profile-player-id").textContent());

  // The e-mail change, confirmed by the mailed link and noticed when the window gains focus.
  await card.locator('button:text-is("Change email")').click();
  await card.getByLabel("New email").fill(moved);
  await card.locator('button:text-is("Send verification emails")').click();
  await page.waitForSelector(`.cloud-email-pending:has-text("${moved}")`);
  const [changeMail] = await outbox(moved);
  const opened = await fetch(changeMail.link, { redirect: "manual" });
  assert.ok(opened.status < 400, `the link answered ${opened.status}`);
  await page.evaluate(() => window.dispatchEvent(new Event("focus")));
  await page.waitForSelector(`text="Email updated to ${moved}"`);
  assert.equal(await card.locator(".profile-hero-meta strong").textContent(), moved);

  // Sync off and on again.
  const sync = page.locator(".cloud-sync-card");
  await sync.getByRole("switch").click();
  await sync.locator('.cloud-sync-status:has-text("Sync is off")').waitFor();
  assert.equal(await sync.locator('button:text-is("Sync now")').isDisabled(), true);
  await sync.getByRole("switch").click();
  // Switched on, it waits for its first run or has finished one already.
  await sync
    .locator(".cloud-sync-status")
    .filter({ hasText: /Enabled · waiting for first sync|Connected · automatic sync on/ })
    .waitFor();

  await shoot(page, "account-signed-in");

  // A problem report and its follow-up.
  await page.click('[data-section="feedback"] > button');
  const feedback = page.locator(".feedback-panel");
  await feedback.locator('[role=tab]:has-text("Bug Report")').click();
  await feedback
    .getByLabel("Describe the issue and steps")
    .fill("The list jumps\nwhen I scroll fast");
  await feedback.locator('button:has-text("Submit")').click();
  await page.waitForSelector('text="Report submitted"');
  const report = feedback.locator(".report-card").first();
  await report.waitFor();
  assert.match(await report.textContent(), /The list jumps/);
  await report.locator('button:text-is("Thread")').click();
  await report.getByLabel("Add follow-up").fill("It happens on every page");
  await report.locator('button:text-is("Send")').click();
  await report.locator('.report-followups:has-text("It happens on every page")').waitFor();

  // Deletion after typing DELETE ends signed out.
  const removal = page.locator(".cloud-delete");
  await removal.locator("summary").click();
  const button = removal.locator('button:text-is("Delete account")');
  await removal.getByLabel("Type DELETE").fill("delete");
  assert.equal(await button.isDisabled(), true);
  await removal.getByLabel("Type DELETE").fill("DELETE");
  await button.click();
  await page.waitForSelector(".profile-guest-header", { timeout: 20_000 });
  assert.deepEqual(errors, []);
  await context.close();
});
