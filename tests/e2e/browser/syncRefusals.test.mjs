// A task the backend refuses, in the browser preview against the local backend: the sync card
// of the settings page and the sidebar's sync card name it until a retry sends it, in English,
// Traditional and Simplified Chinese. Screenshots, light and dark, of the sync card in
// test-artifacts/browser/.
//
//   node --test tests/e2e/browser/syncRefusals.test.mjs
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
  backend = await startBackend();
  server = await servePreviewFor(backend);
  fs.mkdirSync(ARTIFACTS, { recursive: true });
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.close();
  backend?.stop();
});

async function signUp(name) {
  const reply = await fetch(`${backend.url}/auth/v1/signup`, {
    method: "POST",
    headers: { apikey: backend.anonKey, "Content-Type": "application/json" },
    body: JSON.stringify({
      email: `${name}-${Date.now()}@example.test`,
      password: "correct horse",
    }),
  });
  assert.equal(reply.status, 200);
  return reply.json();
}

async function shoot(page, name) {
  const card = page.locator(".cloud-sync-card").first();
  for (const theme of ["light", "dark"]) {
    await page.evaluate(
      (theme) => document.documentElement.setAttribute("data-theme", theme),
      theme,
    );
    await page.waitForFunction((dark) => {
      const colour = getComputedStyle(document.querySelector(".cloud-sync-card")).backgroundColor;
      const [r, g, b] = colour.match(/[\d.]+/g).map(Number);
      return 0.2126 * r + 0.7152 * g + 0.0722 * b < 128 === dark;
    }, theme === "dark");
    await card.screenshot({ path: path.join(ARTIFACTS, `${name}-${theme}.png`) });
  }
  await page.evaluate(() => document.documentElement.setAttribute("data-theme", "light"));
}

const TEXTS = {
  en: {
    refused: "Not synced yet, tried again on every sync: Renew passport",
    failed: "Sync did not finish. You can retry.",
    retry: "Retry sync",
    synced: "Connected · automatic sync on",
  },
  "zh-TW": {
    refused: "這些任務未能同步，每次同步都會再試：Renew passport",
    failed: "同步未完成，可重試",
    retry: "重試同步",
    synced: "已連接，自動同步中",
  },
  "zh-CN": {
    refused: "这些任务未能同步，每次同步都会再试：Renew passport",
    failed: "同步未完成，可重试",
    retry: "重试同步",
    synced: "已连接，自动同步中",
  },
};

for (const [locale, texts] of Object.entries(TEXTS)) {
  test(`a refused task is named with the sync status until it goes through, in ${locale}`, async () => {
    const session = await signUp(`refused-${locale.toLowerCase()}`);
    const owner = `supabase:${session.user.id}`;
    const task = {
      id: crypto.randomUUID(),
      title: "Renew passport",
      note: "",
      category: "",
      priority: 50,
      estimatedMinutes: 30,
      isCompleted: false,
      completedDates: [],
      taskType: "schedule",
      createdAt: "2030-01-01T08:00:00.000Z",
      updatedAt: "2030-01-01T08:00:00.000Z",
    };
    const stored = storedWorkspace({ tasks: [task], settings: { locale, cloudSyncEnabled: true } });
    stored.owner = owner;
    stored.accounts = { [owner]: { ...stored.accounts.guest, cloudSyncEnabled: true } };

    const context = await browser.newContext({ locale, viewport: { width: 1100, height: 900 } });
    const page = await context.newPage();
    const errors = [];
    page.on("pageerror", (error) => errors.push(error));
    // The backend refuses this one row until the route is removed.
    const refuse = (route) =>
      route.request().method() === "GET"
        ? route.continue()
        : route.fulfill({
            status: 422,
            contentType: "application/json",
            body: '{"message":"bad"}',
          });
    await page.route(`**/rest/v1/tasks?id=eq.${task.id}*`, refuse);
    await page.addInitScript(
      ([workspaceKey, workspace, sessionKey, sessionText]) => {
        if (sessionStorage.getItem("seeded")) return;
        sessionStorage.setItem("seeded", "1");
        localStorage.setItem(workspaceKey, workspace);
        sessionStorage.setItem(sessionKey, sessionText);
      },
      [WORKSPACE_KEY, JSON.stringify(stored), SESSION_KEY, JSON.stringify(session)],
    );
    await page.goto(server.url);
    await page.waitForSelector(".desktop-workspace", { timeout: 15_000 });
    const sidebar = page.locator(".sidebar-sync-card");
    // The run ends in the error, and the sidebar's card names the task.
    await page.waitForFunction(
      ([failed, refused]) =>
        document
          .querySelector(".sidebar-sync-card")
          ?.getAttribute("aria-label")
          ?.endsWith(` · ${failed} · ${refused}`),
      [texts.failed, texts.refused],
      { timeout: 30_000 },
    );
    assert.equal(await sidebar.getAttribute("title"), await sidebar.getAttribute("aria-label"));

    await page.click('.sidebar-nav-button[data-page="settings"]');
    const card = page.locator(".cloud-sync-card").first();
    await card.locator(`.cloud-error:text-is("${texts.refused}")`).waitFor();
    assert.equal((await card.locator(".cloud-sync-status").innerText()).trim(), texts.failed);
    await shoot(page, `sync-refused-${locale}`);

    // Retried, it goes through: the line goes away and the status says all is well.
    await page.unroute(`**/rest/v1/tasks?id=eq.${task.id}*`, refuse);
    await card.locator(`button:text-is("${texts.retry}")`).click();
    await card
      .locator(`.cloud-sync-status:text-is("${texts.synced}")`)
      .waitFor({ timeout: 30_000 });
    assert.equal(await card.locator(".cloud-error").count(), 0);
    assert.equal(
      await sidebar.getAttribute("aria-label"),
      `${await page.locator(".sidebar-sync-title").innerText()} · ${texts.synced}`,
    );

    assert.deepEqual(errors, []);
    await context.close();
  });
}
