// The assistant page in the browser preview against the local backend, whose AI relay
// forwards to a scripted provider: a new chat, a reply with two proposed tasks of which one is
// added, a completion that is applied and undone, a photo answered by its reading, and an
// expense added by a tool action that shows on the expenses page. The conversation is there
// after a reload and on two more signed-in pages of the same account (Traditional and
// Simplified Chinese) after their sync. Light and dark screenshots in test-artifacts/browser/.
//
//   node --test tests/e2e/browser/assistant.test.mjs
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { compileBackend, servePreviewFor, startBackend } from "./cloudPreview.mjs";
import { ARTIFACTS, launchBrowser, lightAndDarkScreenshots, ROOT } from "./preview.mjs";
import { storedWorkspace, WORKSPACE_KEY } from "./storedWorkspace.mjs";

const SESSION_KEY = "vellacor.desktop.preview.auth.v2";
const stamp = Date.now();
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
  backend = await startBackend([], {
    VELLACOR_AI_BASE_URL: provider.baseUrl,
    VELLACOR_AI_API_KEY: "sk-operator",
    VELLACOR_AI_MODEL: "test-model",
  });
  server = await servePreviewFor(backend);
  fs.mkdirSync(ARTIFACTS, { recursive: true });
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.close();
  backend?.stop();
  await provider?.stop();
});

const completion = (body) => ({
  kind: "completion",
  content: JSON.stringify(body),
  finishReason: "stop",
});

async function signUp() {
  const reply = await fetch(`${backend.url}/auth/v1/signup`, {
    method: "POST",
    headers: {
      apikey: backend.anonKey,
      Authorization: `Bearer ${backend.anonKey}`,
      "Content-Type": "application/json",
    },
    body: JSON.stringify({ email: `dorvo-${stamp}@example.test`, password: "correct horse" }),
  });
  assert.ok(reply.ok, `sign-up answered ${reply.status}`);
  return reply.json();
}

// A page of its own browser context, signed in with the session, on the assistant page.
async function assistantPage(session, locale) {
  const context = await browser.newContext({
    locale: locale === "en" ? "en-US" : locale,
    viewport: { width: 1180, height: 960 },
  });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error));
  page.on("dialog", (dialog) => void dialog.accept());
  await page.addInitScript(
    ([workspaceKey, workspace, sessionKey, sessionText]) => {
      if (sessionStorage.getItem("seeded")) return;
      sessionStorage.setItem("seeded", "1");
      localStorage.setItem(workspaceKey, workspace);
      sessionStorage.setItem(sessionKey, sessionText);
    },
    [
      WORKSPACE_KEY,
      // The system theme, so the screenshots' colour scheme holds while a sync re-renders.
      JSON.stringify(storedWorkspace({ settings: { locale, theme: "system" } })),
      SESSION_KEY,
      JSON.stringify(session),
    ],
  );
  await page.goto(server.url);
  await page.waitForSelector(".desktop-workspace", { timeout: 15_000 });
  return { page, context, errors };
}

async function openAssistant(page) {
  await page.click('.sidebar-nav-button[data-page="assistant"]');
  await page.waitForSelector(".workspace-assistant .cloud-chat-layout", { timeout: 15_000 });
}

// The signed-in account's record as the page stored it.
async function storedAccount(page) {
  return page.evaluate((key) => {
    const document = JSON.parse(localStorage.getItem(key));
    return document.accounts[document.owner];
  }, WORKSPACE_KEY);
}

// No dotted key, id or ISO day where people read.
async function assertReadable(page) {
  const shown = await page.locator(".workspace-assistant").innerText();
  assert.doesNotMatch(shown, /\b[a-z]+\.[a-z][A-Za-z]+\b/);
  assert.doesNotMatch(shown, /[0-9a-f]{8}-[0-9a-f]{4}-/);
  assert.doesNotMatch(shown, /\d{4}-\d{2}-\d{2}/);
  assert.doesNotMatch(shown, /add_expense|dor-vo/);
}

async function send(page, text) {
  await page.fill(".cloud-compose textarea", text);
  await page.click(".cloud-compose button[type=submit]");
}

const assistantRows = (page) => page.locator(".cloud-message.is-assistant");

async function pictureFile(page) {
  const base64 = await page.evaluate(() => {
    const canvas = document.createElement("canvas");
    canvas.width = 240;
    canvas.height = 160;
    const draw = canvas.getContext("2d");
    draw.fillStyle = "#f4efe2";
    draw.fillRect(0, 0, 240, 160);
    draw.fillStyle = "#262626";
    draw.fillRect(30, 40, 180, 12);
    draw.fillRect(30, 70, 120, 12);
    return canvas.toDataURL("image/jpeg", 0.9).split(",")[1];
  });
  return { name: "receipt.jpg", mimeType: "image/jpeg", buffer: Buffer.from(base64, "base64") };
}

test("a conversation with proposals, undo, a photo and a tool action, seen on three pages", async () => {
  const session = await signUp();
  const { page, errors } = await assistantPage(session, "en");

  // Consent and the two permissions the proposals need, on the settings page.
  await page.click('.sidebar-nav-button[data-page="settings"]');
  await page.locator(".cloud-consent").getByRole("switch").check();
  await page.getByRole("switch", { name: "Allow adding tasks" }).check();
  await page.getByRole("switch", { name: "Allow completing tasks" }).check();

  await openAssistant(page);
  const conversation = page.locator(".cloud-conversation");
  assert.match(await conversation.textContent(), /What would you like to do today\?/);
  await lightAndDarkScreenshots(page, "assistant-empty-en");

  // A reply with two proposed tasks and an expense.
  provider.queue(
    completion({
      content: "Two tasks and your lunch, ready to confirm.",
      actions: [
        { type: "add", task: { title: "Buy milk" } },
        { type: "add", task: { title: "Call the dentist", taskType: "todo" } },
      ],
      toolActions: [
        {
          type: "add_expense",
          payload: {
            amount: 12,
            currency: "USD",
            category: "food",
            title: "Lunch",
            direction: "expense",
          },
        },
      ],
    }),
  );
  await send(page, "buy milk, call the dentist, and lunch was 12 dollars");
  const card = page.locator(".cloud-task-review");
  await card.waitFor({ timeout: 15_000 });
  assert.match(await assistantRows(page).last().textContent(), /ready to confirm/);
  const stored = await storedAccount(page);
  assert.equal(stored.chats[0].id, "dor-vo");
  await assertReadable(page);
  await lightAndDarkScreenshots(page, "assistant-review-en");

  // Only the first task is added; the second is recorded as dismissed.
  await card.getByLabel("2. Call the dentist").uncheck();
  await card.locator('button:has-text("Add selected tasks (1)")').click();
  await card.waitFor({ state: "detached" });
  const applied = page.locator(
    '.workspace-assistant [role=status]:text-is("Changes applied. You can edit or undo in Tasks.")',
  );
  await applied.waitFor();
  let account = await storedAccount(page);
  const milk = account.tasks.find((task) => task.title === "Buy milk");
  assert.ok(milk, "the picked task is added");
  assert.ok(!account.tasks.some((task) => task.title === "Call the dentist"));

  // The expense, confirmed from the tool-action review.
  const tools = page.locator(".cloud-review", { hasText: "Add expense · Lunch" });
  assert.match(await tools.textContent(), /These changes cannot be undone here\./);
  await tools.locator('button:text-is("Confirm changes")').click();
  await tools.waitFor({ state: "detached" });
  await applied.waitFor();

  // A completion, applied and undone.
  provider.queue(
    completion({ content: "Marked as bought.", actions: [{ type: "complete", taskId: milk.id }] }),
  );
  await send(page, "I bought the milk");
  const section = page.locator(".cloud-review", { hasText: "Mark done: Buy milk" });
  await section.waitFor({ timeout: 15_000 });
  await section.locator('button:text-is("Confirm changes")').click();
  await section.waitFor({ state: "detached" });
  account = await storedAccount(page);
  assert.equal(account.tasks.find((task) => task.id === milk.id).isCompleted, true);
  await page.click('.workspace-assistant button:text-is("Undo")');
  await page.locator('.workspace-assistant button:text-is("Undo")').waitFor({ state: "detached" });
  account = await storedAccount(page);
  assert.equal(account.tasks.find((task) => task.id === milk.id).isCompleted, false);

  // A photo without caption, answered by its reading.
  provider.queue(
    completion({
      photoChat: {
        reply: "A lunch receipt for 12 dollars.",
        evidence: "Receipt, total 12.00",
        needsAssistant: false,
      },
      fullText: "TOTAL 12.00",
      layout: "",
    }),
  );
  const [chooser] = await Promise.all([
    page.waitForEvent("filechooser"),
    page.click('.cloud-compose button:text-is("Analyze photo")'),
  ]);
  await chooser.setFiles(await pictureFile(page));
  await page.locator(".cloud-photo-chip").waitFor();
  await page.click(".cloud-compose button[type=submit]");
  await assistantRows(page)
    .filter({ hasText: "A lunch receipt for 12 dollars." })
    .waitFor({ timeout: 15_000 });
  assert.equal(await page.locator(".cloud-message.is-user img").count(), 1);
  await assertReadable(page);
  await lightAndDarkScreenshots(page, "assistant-conversation-en");

  // The expense shows on the expenses page.
  await page.click('.sidebar-nav-button[data-page="expenses"]');
  await page.waitForSelector(".expenses-panel", { timeout: 15_000 });
  assert.match(await page.textContent(".expense-list"), /Lunch/);

  // After a reload the conversation is still there.
  await page.reload();
  await page.waitForSelector(".desktop-workspace", { timeout: 15_000 });
  await openAssistant(page);
  await assistantRows(page).filter({ hasText: "A lunch receipt for 12 dollars." }).waitFor();
  assert.equal(await assistantRows(page).count(), 3);
  assert.deepEqual(errors, []);

  // Two more pages of the same account see it after their sync.
  for (const locale of ["zh-TW", "zh-CN"]) {
    const other = await assistantPage(session, locale);
    await openAssistant(other.page);
    await assistantRows(other.page)
      .filter({ hasText: "A lunch receipt for 12 dollars." })
      .waitFor({ timeout: 30_000 });
    await assertReadable(other.page);
    await lightAndDarkScreenshots(other.page, `assistant-conversation-${locale}`);
    assert.deepEqual(other.errors, []);
    await other.context.close();
  }
});
