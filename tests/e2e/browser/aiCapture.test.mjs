// "Parse text with AI" in the new-task editor of the browser preview, against the local backend
// whose AI relay forwards to a scripted provider: signed out it asks the user to sign in;
// signed in with AI consent it proposes the two tasks of the sentence, and the one picked is
// added to the list. Light and dark screenshots of the review list in test-artifacts/browser/.
//
//   node --test tests/e2e/browser/aiCapture.test.mjs
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { chromium } from "playwright-core";
import { compileBackend, servePreviewFor, startBackend } from "./cloudPreview.mjs";
import { ARTIFACTS, ROOT } from "./preview.mjs";

const SENTENCE = "dentist friday 3pm and buy milk";

// Today's local date, so the added task shows on the Today page.
function localDay() {
  const now = new Date();
  const pad = (value) => String(value).padStart(2, "0");
  return `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
}

let provider;
let backend;
let server;
let browser;

before(async () => {
  compileBackend();
  const { startScriptedProvider } = await import(
    path.join(ROOT, "backend/build/tests/scriptedProvider.js")
  );
  provider = await startScriptedProvider();
  // The AI relay forwards to the scripted provider.
  backend = await startBackend([], {
    VELLACOR_AI_BASE_URL: provider.baseUrl,
    VELLACOR_AI_API_KEY: "sk-operator",
    VELLACOR_AI_MODEL: "test-model",
  });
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
  await provider?.stop();
});

async function openPage() {
  const context = await browser.newContext({
    locale: "en-US",
    viewport: { width: 1100, height: 900 },
  });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error));
  await page.goto(server.url);
  await page.waitForSelector(".desktop-workspace", { timeout: 15_000 });
  return { page, errors };
}

async function parseInNewTask(page) {
  await page.click('.sidebar-nav-button[data-page="today"]');
  await page.click(".tw-new-task");
  await page.fill("textarea[name=title]", SENTENCE);
  await page.click('button:has-text("Parse text with AI")');
}

test("signed out, parsing text asks the user to sign in and sends nothing", async () => {
  const { page, errors } = await openPage();
  await parseInNewTask(page);
  const alert = page.locator(".tw-capture-error");
  await alert.waitFor();
  assert.match(await alert.textContent(), /Sign in to use Dorvo, voice and photo analysis\./);
  assert.equal(provider.requests.length, 0);
  assert.deepEqual(errors, []);
});

test("signed in with consent, the sentence becomes two proposals and the picked one is added", async () => {
  const { page, errors } = await openPage();
  const stamp = Date.now();
  await page.click('.sidebar-nav-button[data-page="settings"]');
  const guest = page.locator(".profile-hero-card");
  await guest.locator('button:text-is("Create account")').click();
  await guest.getByLabel("Display name").fill("Ada Lovelace");
  await guest.getByLabel("Email").fill(`capture-${stamp}@example.com`);
  await guest.getByLabel("Password").fill("correct horse battery");
  await guest.locator("button[type=submit]").click();
  await page.waitForSelector(".profile-player-id", { timeout: 15_000 });
  await page.locator(".cloud-consent").getByRole("switch").check();

  provider.queue({
    kind: "completion",
    content: JSON.stringify({
      tasks: [
        { title: "Dentist", scheduledStart: `${localDay()}T23:30:00`, taskType: "schedule" },
        { title: "Buy milk", taskType: "reminder" },
      ],
    }),
    finishReason: "stop",
  });
  await parseInNewTask(page);
  const review = page.locator(".tw-capture-review");
  await review.waitFor({ timeout: 15_000 });
  assert.match(await review.textContent(), /Found 2 tasks/);
  const sent = provider.requests.at(-1).body.messages.at(-1);
  assert.equal(sent.content, SENTENCE);

  for (const scheme of ["light", "dark"]) {
    await page.emulateMedia({ colorScheme: scheme });
    await page
      .locator(".tw-editor")
      .screenshot({ path: path.join(ARTIFACTS, `ai-capture-review-${scheme}.png`) });
  }
  await page.emulateMedia({ colorScheme: "light" });

  await review.getByLabel("Buy milk", { exact: true }).uncheck();
  await review.locator('button:text-is("Add 1")').click();
  await review.waitFor({ state: "detached" });
  const titles = await page.locator(".tw-row-title").allTextContents();
  assert.ok(titles.includes("Dentist"), `the list shows ${JSON.stringify(titles)}`);
  assert.ok(!titles.includes("Buy milk"));
  assert.deepEqual(errors, []);
});
