// The cloud attachment space card of the account panel in the browser preview against the
// local backend: a full space opened from the card, its list of leftovers and a wish photo,
// and the clean-up of the leftovers that frees the space shown; light and dark screenshots
// in English, Traditional and Simplified Chinese in test-artifacts/browser/.
//
//   node --test tests/e2e/browser/attachmentSpace.test.mjs
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { ARTIFACTS, launchBrowser } from "./preview.mjs";
import { compileBackend, servePreviewFor, startBackend } from "./cloudPreview.mjs";
import { storedWorkspace, WORKSPACE_KEY } from "./storedWorkspace.mjs";

const SESSION_KEY = "vellacor.desktop.preview.auth.v2";
let backend;
let server;
let browser;

before(async () => {
  compileBackend();
  backend = await startBackend(["--test-hooks"]);
  server = await servePreviewFor(backend);
  fs.mkdirSync(ARTIFACTS, { recursive: true });
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.close();
  backend?.stop();
});

let accounts = 0;

/** A new account whose space holds 63 leftovers of 8 MiB (full) and one wish photo. */
async function fullAccount() {
  accounts += 1;
  const reply = await fetch(`${backend.url}/auth/v1/signup`, {
    method: "POST",
    headers: { apikey: backend.anonKey, "Content-Type": "application/json" },
    body: JSON.stringify({
      email: `space-${Date.now()}-${accounts}@example.com`,
      password: "correct horse battery",
    }),
  });
  const session = await reply.json();
  assert.equal(reply.status, 200);
  const id = session.user.id;
  const wish = await fetch(
    `${backend.url}/storage/v1/object/vellacor-attachments/${id}/wish_${crypto.randomUUID()}.jpg`,
    {
      method: "POST",
      headers: {
        apikey: backend.anonKey,
        Authorization: `Bearer ${session.access_token}`,
        "Content-Type": "image/jpeg",
      },
      body: new Uint8Array(150_000),
    },
  );
  assert.equal(wish.status, 200);
  const filled = await fetch(`${backend.url}/test/v1/fill-attachments`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ owner: id, count: 63, bytes: 8_388_608 }),
  });
  assert.equal(filled.status, 200);
  return session;
}

/** A page signed in to the account, its workspace in the locale, on the settings page. */
async function settingsPage(session, locale) {
  const context = await browser.newContext({
    locale: "en-US",
    viewport: { width: 1100, height: 1000 },
  });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error));
  page.on("dialog", (dialog) => void dialog.accept());
  const owner = `supabase:${session.user.id}`;
  const stored = storedWorkspace({ settings: { locale } });
  stored.owner = owner;
  stored.accounts[owner] = { tasks: [], deleted: {}, chats: [], moodEntries: [] };
  await page.addInitScript(
    ([workspaceKey, workspace, sessionKey, text]) => {
      if (sessionStorage.getItem("seeded")) return;
      sessionStorage.setItem("seeded", "1");
      localStorage.setItem(workspaceKey, workspace);
      sessionStorage.setItem(sessionKey, text);
    },
    [WORKSPACE_KEY, JSON.stringify(stored), SESSION_KEY, JSON.stringify(session)],
  );
  await page.goto(server.url);
  await page.waitForSelector(".desktop-workspace", { timeout: 15_000 });
  await page.click('.sidebar-nav-button[data-page="settings"]');
  const card = page.locator(".cloud-space-card");
  await card.waitFor({ timeout: 15_000 });
  return { page, card, context, errors };
}

async function shoot(page, card, name) {
  for (const theme of ["light", "dark"]) {
    await page.emulateMedia({ colorScheme: theme });
    await page.evaluate(
      (value) => document.documentElement.setAttribute("data-theme", value),
      theme,
    );
    await card.scrollIntoViewIfNeeded();
    await card.screenshot({ path: path.join(ARTIFACTS, `${name}-${theme}.png`) });
  }
  await page.emulateMedia({ colorScheme: "light" });
  await page.evaluate(() => document.documentElement.setAttribute("data-theme", "light"));
}

const TEXTS = {
  en: { manage: "Manage Cloud Backups", full: "Storage Full", usage: "504 MB / 500 MB" },
  "zh-TW": { manage: "管理雲端備份", full: "空間已滿", usage: "504 MB / 500 MB" },
  "zh-CN": { manage: "管理云端备份", full: "空间已满", usage: "504 MB / 500 MB" },
};

for (const [locale, text] of Object.entries(TEXTS)) {
  test(`a full space opened from the card (${locale})`, async () => {
    const { page, card, context, errors } = await settingsPage(await fullAccount(), locale);
    assert.equal(await card.locator(".cloud-space-list").count(), 0);
    await card.locator(`button:text-is("${text.manage}")`).click();
    await card.locator(".cloud-space-list li").first().waitFor();
    assert.equal(await card.locator(".cloud-space-list li").count(), 64);
    assert.equal(await card.locator(".cloud-space-full").textContent(), text.full);
    assert.match(await card.locator(".cloud-space-usage").textContent(), /MB \/ 500 MB$/);
    // No raw key, internal path or ISO day where people read.
    for (const line of (await card.innerText()).split("\n")) {
      assert.doesNotMatch(line, /^[a-z]+[A-Z]\w*$|\d{4}-\d{2}-\d{2}|filler_|\/.*\//, line);
    }
    await shoot(page, card, `attachment-space-full-${locale}`);
    assert.deepEqual(errors, []);
    await context.close();
  });
}

test("cleaning the leftovers frees the space the card shows", async () => {
  const { page, card, context, errors } = await settingsPage(await fullAccount(), "en");
  await card.locator('button:text-is("Manage Cloud Backups")').click();
  await card.locator('button:text-is("Clean Leftover Files")').click();
  await card
    .locator('.cloud-space-result:text-is("Removed 63 cloud backup(s), freeing 504 MB.")')
    .waitFor({ timeout: 30_000 });
  await card.locator('.cloud-space-usage:text-is("146 KB / 500 MB")').waitFor();
  assert.equal(await card.locator(".cloud-space-full").count(), 0);
  assert.equal(await card.locator(".cloud-space-list li").count(), 1);
  assert.equal(await card.locator(".cloud-space-item-title").textContent(), "Wishlist photo");
  await shoot(page, card, "attachment-space-cleaned-en");
  assert.deepEqual(errors, []);
  await context.close();
});
