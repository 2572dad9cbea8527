// Task sharing and the spaces in the browser preview against the local backend: Anna shares a
// task from its editor with her friend Ben; Ben accepts and completes it on the shared-tasks
// card; both use a group space and the couple space. The card and the panel are shown on a
// small test page (sharingPreview/) signed in as one user. Light and dark screenshots in
// test-artifacts/browser/.
//
//   node --test tests/e2e/browser/sharing.test.mjs
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { createInterface } from "node:readline";
import { after, before, test } from "node:test";
import { chromium } from "playwright-core";
import { build } from "vite";
import { buildInto, compileBackend } from "./cloudPreview.mjs";
import { ARTIFACTS, lightAndDarkScreenshots, ROOT } from "./preview.mjs";
import { serveFolder } from "./staticServer.mjs";

const MAIN = path.join(ROOT, "backend/build/src/main.js");
const PASSWORD = "correct horse battery";
const stamp = Date.now();
let backend;
let child;
let server;
let browser;
let dist;
let anna;
let ben;

async function startBackend() {
  compileBackend();
  child = spawn(process.execPath, [MAIN, "--json", "--exit-on-stdin-end"], {
    stdio: ["pipe", "pipe", "inherit"],
  });
  const lines = createInterface({ input: child.stdout });
  const first = await new Promise((resolve, reject) => {
    lines.once("line", resolve);
    child.once("exit", (code) => reject(new Error(`backend exited with ${code}`)));
  });
  lines.on("line", () => undefined);
  return JSON.parse(first);
}

async function rest(method, route, token, body) {
  const reply = await fetch(`${backend.url}${route}`, {
    method,
    headers: {
      apikey: backend.anonKey,
      Authorization: `Bearer ${token ?? backend.anonKey}`,
      "Content-Type": "application/json",
    },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await reply.text();
  assert.ok(reply.ok, `${method} ${route}: ${reply.status} ${text}`);
  return text ? JSON.parse(text) : null;
}

async function signUp(name) {
  const email = `${name.toLowerCase()}-${stamp}@example.com`;
  const session = await rest("POST", "/auth/v1/signup", undefined, {
    email,
    password: PASSWORD,
    data: { display_name: name },
  });
  return { email, name, id: session.user.id, token: session.access_token };
}

before(async () => {
  backend = await startBackend();
  [anna, ben] = [await signUp("Anna"), await signUp("Ben")];
  const code = `F${String(stamp).slice(-7)}`;
  await rest("POST", "/rest/v1/friend_invites", anna.token, {
    user_id: anna.id,
    invite_code: code,
    expires_at: new Date(Date.now() + 86_400_000).toISOString(),
  });
  await rest("POST", "/rest/v1/rpc/use_friend_invite", ben.token, { p_invite_code: code });

  dist = fs.mkdtempSync(path.join(os.tmpdir(), "vellacor-sharing-preview-"));
  await buildInto(dist, {
    ...process.env,
    VITE_VELLACOR_BACKEND_URL: backend.url,
    VITE_VELLACOR_BACKEND_KEY: backend.anonKey,
  });
  await build({
    configFile: false,
    root: path.join(ROOT, "tests/e2e/browser/sharingPreview"),
    base: "/sharing-preview/",
    logLevel: "error",
    build: { outDir: path.join(dist, "sharing-preview"), emptyOutDir: true },
  });
  fs.mkdirSync(ARTIFACTS, { recursive: true });
  server = await serveFolder(dist);
  browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--disable-background-networking", "--no-first-run"],
  });
});

after(async () => {
  await browser?.close();
  await server?.close();
  child?.stdin.end();
  if (dist) fs.rmSync(dist, { recursive: true, force: true });
});

async function newPage(locale = "en-US") {
  const context = await browser.newContext({ locale, viewport: { width: 1100, height: 900 } });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error));
  page.on("dialog", (dialog) => void dialog.accept());
  return { context, page, errors };
}

/** The test page signed in as `user`. */
async function openPreview(user, locale = "en") {
  const opened = await newPage(locale === "en" ? "en-US" : locale);
  const query = new URLSearchParams({
    url: backend.url,
    key: backend.anonKey,
    email: user.email,
    password: PASSWORD,
    locale,
  });
  await opened.page.goto(`${server.url}sharing-preview/index.html?${query}`);
  await opened.page.waitForSelector(".shared-tasks-card", { timeout: 20_000 });
  await opened.page.waitForSelector(".spaces-couple-panel:not([aria-busy=true])");
  return opened;
}

const row = (page, title) => page.locator(".shared-task-row", { hasText: title });

test("Anna shares a task from its editor; Ben accepts and completes it", async () => {
  const { context, page, errors } = await newPage();
  await page.goto(server.url);
  await page.waitForSelector(".desktop-workspace", { timeout: 15_000 });
  await page.click('.sidebar-nav-button[data-page="settings"]');
  const guest = page.locator(".profile-hero-card");
  await guest.locator('button:text-is("Sign in")').click();
  await guest.getByLabel("Email").fill(anna.email);
  await guest.getByLabel("Password").fill(PASSWORD);
  await guest.locator("button[type=submit]").click();
  await page.waitForSelector(".profile-player-id", { timeout: 15_000 });

  await page.click('.sidebar-nav-button[data-page="today"]');
  await page.click(".tw-new-task");
  await page.fill("textarea[name=title]", "Water the plants");
  await page.click("button[type=submit]");
  await page.waitForSelector(".tw-editor", { state: "detached" });
  // Without a date the task is listed among all tasks.
  await page.click('button:text-is("All tasks")');
  await page.click('text="Water the plants"');
  await page.waitForSelector(".tw-editor");
  await page.click('.share-task-entry button:text-is("Invite a friend")');
  const form = page.locator(".share-task-form");
  await form.waitFor();
  assert.equal(await form.getByLabel("Choose a task").inputValue(), await storedTaskId(page));
  assert.equal(await form.locator('button:text-is("Send invitation")').isDisabled(), true);
  await form.getByLabel("Choose a friend").selectOption({ label: "Ben" });
  await form.getByLabel("Type").selectOption("help");
  await lightAndDarkScreenshots(page, "share-editor", ".tw-editor");
  await form.locator('button:text-is("Send invitation")').click();
  await page.waitForSelector('.share-task-entry .cloud-feedback:text-is("Sent")');
  assert.deepEqual(errors, []);
  await context.close();

  const benSide = await openPreview(ben);
  const offered = row(benSide.page, "Water the plants");
  assert.equal(await offered.locator(".shared-status").textContent(), "Waiting for reply");
  await lightAndDarkScreenshots(benSide.page, "shared-tasks-offered", ".sharing-preview");
  await offered.locator('button:text-is("Accept")').click();
  await offered.locator('.shared-status:text-is("In progress")').waitFor();
  // A help request is completed by the friend only.
  await offered.locator('button:text-is("Mark complete")').click();
  await offered.locator('.shared-status:text-is("Completed")').waitFor();
  assert.equal(await offered.locator("button").count(), 0);
  assert.deepEqual(benSide.errors, []);
  await benSide.context.close();

  const annaSide = await openPreview(anna, "zh-TW");
  const shared = row(annaSide.page, "Water the plants");
  assert.equal(await shared.locator(".shared-status").textContent(), "已完成");
  await lightAndDarkScreenshots(annaSide.page, "shared-tasks-zh-TW", ".sharing-preview");
  await annaSide.context.close();
});

async function storedTaskId(page) {
  return page.evaluate(() => {
    const workspace = JSON.parse(localStorage.getItem("vellacor-desktop-workspace-v2"));
    return workspace.accounts[workspace.owner].tasks.find(
      (task) => task.title === "Water the plants",
    ).id;
  });
}

test("a group and the couple space, used by both", async () => {
  const annaSide = await openPreview(anna);
  const benSide = await openPreview(ben);
  const [a, b] = [annaSide.page, benSide.page];
  const panel = (page) => page.locator(".spaces-couple-panel");
  const idle = (page) => page.waitForSelector(".spaces-couple-panel:not([aria-busy=true])");

  await a.getByLabel("New group name", { exact: true }).fill("Flat 4B");
  await a.locator('button:text-is("Create")').click();
  await panel(a).locator('.cloud-feedback:text-is("Created")').waitFor();
  await a.locator('button:text-is("Invite Code")').click();
  const code = await a.locator(".space-detail-box .pill").textContent();
  await b.getByLabel("Group invite code", { exact: true }).fill(` ${code.toLowerCase()} `);
  await b.locator('button:text-is("Join")').click();
  await b.locator('.space-detail-box h3:text-is("Flat 4B (2)")').waitFor();
  await b.getByLabel("Add list item", { exact: true }).fill("Dish soap");
  await b.locator('button[aria-label="Add · Add list item"]').click();
  await idle(b);
  await b.getByLabel("New duty", { exact: true }).fill("Water the plants");
  await b.locator('button[aria-label="Add · New duty"]').click();
  await idle(b);
  await b.getByLabel("Title", { exact: true }).fill("Moving day");
  await b.getByLabel("Date", { exact: true }).fill("2027-03-01");
  await b.locator('button[aria-label="Add · Title"]').click();
  await idle(b);
  await a.locator('.spaces-tab-row button:text-is("Refresh")').click();
  await panel(a).locator('.space-detail-box :text("Dish soap")').waitFor();
  await a.locator('.expense-row:has-text("Water the plants") button:text-is("Done")').click();
  await idle(a);
  // The box follows the stored entry, so it turns once the backend answered.
  await a.getByRole("checkbox").first().click();
  await a.locator(".space-detail-box input[type=checkbox]:checked").waitFor();
  assert.equal(await panel(a).locator(".cloud-error").textContent(), "");
  assert.match(await panel(a).textContent(), /Moving day · 2027-03-01/);
  await lightAndDarkScreenshots(a, "spaces-group", ".sharing-preview");

  await a.locator('button[role=tab]:has-text("Couple Space")').click();
  await a.locator('button:text-is("Create Invite")').click();
  const pairing = await a.locator(".couple-pairing-box .pill").textContent();
  await b.locator('button[role=tab]:has-text("Couple Space")').click();
  await b.getByLabel("Partner invite code", { exact: true }).fill(pairing.toLowerCase());
  await b.locator('button:text-is("Pair")').click();
  await b.locator('.couple-active-box h3:text-is("With Anna")').waitFor();
  await a.locator('.spaces-tab-row button:text-is("Refresh")').click();
  await a.locator('.couple-active-box h3:text-is("With Ben")').waitFor();
  await a.getByLabel("Add couple item", { exact: true }).fill("Picnic by the river");
  await a.locator('button[aria-label="Add · Add couple item"]').click();
  await idle(a);
  await a.locator('button:text-is("Update Today Status")').click();
  await idle(a);
  await a.locator('button:text-is("Miss You")').click();
  await panel(a).locator('.cloud-feedback:text-is("Miss-you sent")').waitFor();
  await lightAndDarkScreenshots(a, "spaces-couple", ".sharing-preview");
  assert.deepEqual([...annaSide.errors, ...benSide.errors], []);
  await annaSide.context.close();
  await benSide.context.close();
});
