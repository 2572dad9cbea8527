// The friends page in the browser preview with two signed-in pages against the local backend:
// Anna (English) finds Ben (Traditional Chinese) by name and asks; Ben accepts; they exchange a
// text and a picture; Ben reports and blocks Anna, whose next message the backend refuses; Ben
// finds her under the blocked users and unblocks her. Screenshots, light and dark, of both
// sides, the blocked list, the signed-out page and the page in Simplified Chinese, in
// test-artifacts/browser/.
//
//   node --test tests/e2e/browser/friends.test.mjs
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { ARTIFACTS, launchBrowser, lightAndDarkScreenshots } from "./preview.mjs";
import { compileBackend, servePreviewFor, startBackend } from "./cloudPreview.mjs";
import { storedWorkspace, WORKSPACE_KEY } from "./storedWorkspace.mjs";

const SESSION_KEY = "vellacor.desktop.preview.auth.v2";
let backend;
let server;
let browser;

async function api(method, apiPath, { token, body } = {}) {
  const reply = await fetch(`${backend.url}${apiPath}`, {
    method,
    headers: {
      apikey: backend.anonKey,
      Authorization: `Bearer ${token ?? backend.anonKey}`,
      "Content-Type": "application/json",
    },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await reply.text();
  assert.ok(reply.ok, `${method} ${apiPath} answered ${reply.status}: ${text}`);
  return text ? JSON.parse(text) : null;
}

const stamp = Date.now();

// A fresh account with a display name; answers its session.
async function account(name) {
  const session = await api("POST", "/auth/v1/signup", {
    body: { email: `${name.toLowerCase()}-${stamp}@example.test`, password: "correct horse" },
  });
  await api("PATCH", `/rest/v1/profiles?id=eq.${session.user.id}`, {
    token: session.access_token,
    body: { display_name: `${name} ${stamp}` },
  });
  return session;
}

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

// A page of its own browser context on the friends page, signed in with `session` (or not).
async function friendsPage(session, locale) {
  const context = await browser.newContext({
    locale: locale === "en" ? "en-US" : locale,
    viewport: { width: 1180, height: 900 },
  });
  await context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: server.url });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error));
  page.on("dialog", (dialog) => void dialog.accept());
  await page.addInitScript(
    ([workspaceKey, workspace, sessionKey, sessionText]) => {
      if (sessionStorage.getItem("seeded")) return;
      sessionStorage.setItem("seeded", "1");
      localStorage.setItem(workspaceKey, workspace);
      if (sessionText) sessionStorage.setItem(sessionKey, sessionText);
    },
    [
      WORKSPACE_KEY,
      JSON.stringify(storedWorkspace({ settings: { locale, cloudSyncEnabled: false } })),
      SESSION_KEY,
      session ? JSON.stringify(session) : null,
    ],
  );
  await page.goto(server.url);
  await page.waitForSelector(".desktop-workspace", { timeout: 15_000 });
  await page.click('.sidebar-nav-button[data-page="friends"]');
  await page.waitForSelector(".workspace-friends", { timeout: 15_000 });
  if (session) await page.waitForSelector(".workspace-friends .friends-split-grid");
  return { page, context, errors };
}

// No dotted key, id or ISO day where people read.
async function assertReadable(page) {
  const shown = await page.locator(".workspace-friends").innerText();
  assert.doesNotMatch(shown, /\b[a-z]+\.[a-z][A-Za-z]+\b/);
  assert.doesNotMatch(shown, /[0-9a-f]{8}-[0-9a-f]{4}-/);
  assert.doesNotMatch(shown, /\d{4}-\d{2}-\d{2}/);
}

const waitForNotice = (page, text) =>
  page.locator(`.workspace-friends .cloud-feedback[role=status]:text-is("${text}")`).waitFor();

async function pictureFile(page) {
  const base64 = await page.evaluate(() => {
    const canvas = document.createElement("canvas");
    canvas.width = 240;
    canvas.height = 160;
    const draw = canvas.getContext("2d");
    draw.fillStyle = "#e8794a";
    draw.fillRect(0, 0, 240, 160);
    draw.fillStyle = "#ffe38a";
    draw.beginPath();
    draw.arc(120, 80, 50, 0, Math.PI * 2);
    draw.fill();
    return canvas.toDataURL("image/png").split(",")[1];
  });
  return { name: "cake.png", mimeType: "image/png", buffer: Buffer.from(base64, "base64") };
}

test("two signed-in pages: request, chat with a picture, report, block and unblock", async () => {
  const [anna, ben] = await Promise.all([account("Anna"), account("Ben")]);
  const a = await friendsPage(anna, "en");
  const b = await friendsPage(ben, "zh-TW");

  // Anna finds Ben by name and asks; her request waits under "Sent requests".
  assert.equal(await a.page.textContent(".workspace-friends .cloud-empty p"), "No friends yet");
  await a.page.fill("#friends-search", `Ben ${stamp}`);
  await a.page.click('.workspace-friends-tool button[type=submit][aria-label="Search names"]');
  const result = a.page.locator(".workspace-friends-tool .cloud-friend-row");
  assert.equal(await result.locator(".workspace-friend-name").textContent(), `Ben ${stamp}`);
  await result.locator('button:text-is("Add friend")').click();
  await waitForNotice(a.page, "Sent");
  await a.page.locator('.workspace-friends-card:has-text("Sent requests")').waitFor();

  // Ben accepts from his incoming requests.
  await b.page.click('.page-heading button:text-is("重新整理")');
  const incoming = b.page.locator('.workspace-friends-card:has-text("待回覆")');
  await incoming.locator(`.workspace-friend-name:text-is("Anna ${stamp}")`).waitFor();
  await incoming.locator('button:text-is("接受")').click();
  await b.page.locator(".workspace-friend-avatar:text-is('A')").waitFor();

  // Anna sees Ben among her friends and sends him a text and a picture.
  await a.page.click('.page-heading button:text-is("Refresh")');
  await a.page.locator(".workspace-friend-avatar:text-is('B')").waitFor();
  assert.equal(await a.page.textContent(".workspace-friends-card .pill"), "1");
  await a.page.click('.cloud-friend-row button:text-is("Chat")');
  await a.page.locator(".friends-split-grid.has-inspector").waitFor();
  await a.page.getByLabel("Message", { exact: true }).fill("Cake at four?");
  await a.page.click('.cloud-compose button:text-is("Send")');
  await a.page.locator('.cloud-bubble.is-user:text-is("Cake at four?")').waitFor();
  assert.equal(await a.page.inputValue("#friends-message"), "");
  await a.page.locator(".cloud-compose input[type=file]").setInputFiles(await pictureFile(a.page));
  await a.page.waitForFunction(() => {
    const image = document.querySelector(".cloud-bubble.is-user img.cloud-chat-image");
    return image?.complete && image.naturalWidth === 240;
  });
  assert.equal(await a.page.locator(".cloud-compose button:has-text('Send picture')").count(), 1);
  await assertReadable(a.page);
  await lightAndDarkScreenshots(a.page, "friends-chat-en", ".workspace-friends .cloud-review");
  await a.page.emulateMedia({ colorScheme: "light" });
  await a.page.evaluate(() => document.documentElement.setAttribute("data-theme", "light"));
  await a.page.screenshot({ path: path.join(ARTIFACTS, "friends-page-en-light.png") });

  // Ben sees both, the picture from a freshly signed link.
  await b.page.click('.cloud-friend-row button:text-is("聊天")');
  await b.page.locator('.cloud-bubble.is-assistant:text-is("Cake at four?")').waitFor();
  await b.page.waitForFunction(() => {
    const image = document.querySelector(".cloud-bubble.is-assistant img.cloud-chat-image");
    return image?.complete && image.naturalWidth === 240;
  });
  assert.equal(await b.page.locator(".cloud-compose button:has-text('傳送圖片')").count(), 1);
  await assertReadable(b.page);
  await lightAndDarkScreenshots(b.page, "friends-page-zh-TW", ".desktop-workspace");

  // Ben reports Anna with a reason, then blocks her.
  await b.page.click('button:text-is("檢舉使用者")');
  await b.page.getByLabel("發生了什麼事？").selectOption("spam");
  await b.page.locator("#friends-report-note").fill("  keeps sending links  ");
  await b.page.click(".cloud-form button[type=submit]");
  await waitForNotice(b.page, "已送出");
  await b.page.click('button:text-is("封鎖使用者")');
  await b.page.locator(".friends-split-grid:not(.has-inspector)").waitFor();
  await b.page.locator('.workspace-friends .cloud-empty:has-text("目前還沒有好友")').waitFor();

  // The backend refuses Anna's next message; her text stays in the box.
  await a.page.getByLabel("Message", { exact: true }).fill("Are you there?");
  await a.page.click('.cloud-compose button:text-is("Send")');
  await a.page.locator(".workspace-friends .cloud-error[role=alert]").waitFor();
  assert.equal(await a.page.inputValue("#friends-message"), "Are you there?");
  assert.equal(await a.page.locator('.cloud-bubble:text-is("Are you there?")').count(), 0);

  // Ben finds her under the blocked users and unblocks her; they are not friends again.
  await b.page.click('.page-heading button:has-text("已封鎖名單")');
  const blocked = b.page.locator(".workspace-blocked");
  await blocked.locator(`.workspace-friend-name:text-is("Anna ${stamp}")`).waitFor();
  assert.equal(await b.page.locator('.page-heading button:text-is("重新整理")').count(), 0);
  await assertReadable(b.page);
  await lightAndDarkScreenshots(b.page, "friends-blocked-zh-TW", ".workspace-blocked");
  await blocked.locator('.cloud-friend-row button:text-is("解除封鎖")').click();
  const confirm = blocked.locator(".cloud-review");
  assert.match(await confirm.textContent(), /對方不會自動恢復為好友/);
  assert.equal(
    await b.page.evaluate(() => document.activeElement?.classList.contains("cloud-primary")),
    true,
  );
  await confirm.locator('button.cloud-primary:text-is("解除封鎖")').click();
  await blocked.locator('.cloud-empty[role=status]:text-is("沒有已封鎖的使用者")').waitFor();
  await b.page.click('.page-heading button:has-text("已封鎖名單")');
  await b.page.locator('.workspace-friends .cloud-empty:has-text("目前還沒有好友")').waitFor();

  const reports = await api("GET", "/rest/v1/user_reports?select=reported_user_id,reason,details", {
    token: ben.access_token,
  });
  assert.deepEqual(reports, [
    { reported_user_id: anna.user.id, reason: "spam", details: "keeps sending links" },
  ]);
  assert.deepEqual(a.errors, []);
  assert.deepEqual(b.errors, []);
  await a.context.close();
  await b.context.close();
});

test("signed out the page asks to sign in; in Simplified Chinese it reads as the tables say", async () => {
  const guest = await friendsPage(null, "en");
  const card = guest.page.locator(".cloud-signin-empty");
  assert.equal(await card.locator("p").textContent(), "Sign in for Friends");
  assert.equal(await guest.page.locator(".page-heading [role=tablist]").count(), 0);
  await lightAndDarkScreenshots(guest.page, "friends-signed-out-en", ".desktop-workspace");
  await card.locator('button:text-is("Go to sign in")').click();
  await guest.page.waitForSelector(
    '.sidebar-nav-button[data-page="settings"][aria-current="page"]',
  );
  await guest.context.close();

  const carol = await account("Carol");
  const zhCN = await friendsPage(carol, "zh-CN");
  const heading = zhCN.page.locator(".workspace-friends .page-heading");
  assert.match(await heading.textContent(), /已屏蔽名单/);
  assert.match(await heading.textContent(), /刷新/);
  await zhCN.page.getByRole("tab", { name: "空间与情侣" }).waitFor();
  await assertReadable(zhCN.page);
  await lightAndDarkScreenshots(zhCN.page, "friends-page-zh-CN", ".desktop-workspace");
  assert.deepEqual(guest.errors, []);
  assert.deepEqual(zhCN.errors, []);
  await zhCN.context.close();
});
