// The feedback panel of the settings page in the browser preview against the local backend, in
// Traditional and Simplified Chinese: the question wall with a public answered question and the
// user's own answered report (unread until marked seen), a new report sent from the form, a
// follow-up in its thread, and a follow-up the backend refuses, said in a sentence. The wall is
// loaded once, and again after the report is sent. Screenshots, light and dark, of the wall and
// of the reports in test-artifacts/browser/.
//
//   node --test tests/e2e/browser/feedback.test.mjs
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

async function api(method, apiPath, { token, body } = {}) {
  const reply = await fetch(`${backend.url}${apiPath}`, {
    method,
    headers: {
      apikey: backend.anonKey,
      Authorization: `Bearer ${token ?? backend.anonKey}`,
      "Content-Type": "application/json",
      Prefer: "return=representation",
    },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await reply.text();
  assert.ok(reply.ok, `${method} ${apiPath} answered ${reply.status}: ${text}`);
  return text ? JSON.parse(text) : null;
}

const stamp = Date.now();
let accounts = 0;

async function account() {
  accounts += 1;
  return api("POST", "/auth/v1/signup", {
    body: { email: `feedback-${stamp}-${accounts}@example.test`, password: "correct horse" },
  });
}

// A report of the session's user; with `reply`, answered by the maker in version 1.1.0.
async function report(session, fields, reply) {
  const id = crypto.randomUUID();
  await api("POST", "/rest/v1/bug_reports", {
    token: session.access_token,
    body: { id, reporter_id: session.user.id, app_version: "1.1.0", ...fields },
  });
  if (reply)
    await api("POST", "/test/v1/reply", { body: { reportId: id, version: "1.1.0", ...reply } });
}

before(async () => {
  compileBackend();
  backend = await startBackend(["--test-hooks"]);
  server = await servePreviewFor(backend);
  fs.mkdirSync(ARTIFACTS, { recursive: true });
  browser = await launchBrowser();
  // Someone else's question, answered on the public wall.
  await report(
    await account(),
    { category: "feature", title: "匯出日曆", description: "希望可以把任務匯出成日曆。" },
    { reply: "已加入 1.1.0，在任務頁的匯出選單。", wallPublic: true },
  );
});

after(async () => {
  await browser?.close();
  await server?.close();
  backend?.stop();
});

async function shoot(page, name) {
  const section = page.locator('[data-section="feedback"]');
  for (const theme of ["light", "dark"]) {
    await page.evaluate(
      (theme) => document.documentElement.setAttribute("data-theme", theme),
      theme,
    );
    await page.waitForFunction((dark) => {
      const colour = getComputedStyle(
        document.querySelector('[data-section="feedback"]'),
      ).backgroundColor;
      const [r, g, b] = colour.match(/[\d.]+/g).map(Number);
      return 0.2126 * r + 0.7152 * g + 0.0722 * b < 128 === dark;
    }, theme === "dark");
    await section.screenshot({ path: path.join(ARTIFACTS, `${name}-${theme}.png`) });
  }
  await page.evaluate(() => document.documentElement.setAttribute("data-theme", "light"));
}

// No value of the backend's (category, state, error code), id or ISO day where people read.
async function assertReadable(page) {
  const shown = await page.locator(".feedback-panel").innerText();
  assert.doesNotMatch(shown, /\b(crash|feature|data|other|open|replied|server|network|invalid)\b/);
  assert.doesNotMatch(shown, /[0-9a-f]{8}-[0-9a-f]{4}-/);
  assert.doesNotMatch(shown, /\d{4}-\d{2}-\d{2}/);
}

const TEXTS = {
  "zh-TW": {
    markSeen: "標記已讀",
    wallPills: ["資料 / 同步", "1.1.0", "閃退 / 異常", "功能建議", "1.1.0"],
    reportPills: ["其他", "待處理", "資料 / 同步", "已回覆", "閃退 / 異常", "待處理"],
    sent: "已送出回報",
    me: "我：",
    refused: "請檢查輸入格式後重試。",
  },
  "zh-CN": {
    markSeen: "标记已读",
    wallPills: ["数据 / 同步", "1.1.0", "闪退 / 异常", "功能建议", "1.1.0"],
    reportPills: ["其他", "待处理", "数据 / 同步", "已回复", "闪退 / 异常", "待处理"],
    sent: "已送出回报",
    me: "我：",
    refused: "请检查输入格式后重试。",
  },
};

for (const [locale, texts] of Object.entries(TEXTS)) {
  test(`the question wall and problem reports in ${locale}`, async () => {
    const me = await account();
    await report(me, { category: "crash", title: "閃退", description: "打開設定就關閉了。" });
    await report(
      me,
      {
        category: "data",
        title: "同步後資料不見",
        description: "手機上新增的任務\n在電腦上看不到。",
      },
      { reply: "已在 1.1.0 修正，請更新後再同步一次。" },
    );

    const context = await browser.newContext({ locale, viewport: { width: 1100, height: 1400 } });
    const page = await context.newPage();
    const errors = [];
    page.on("pageerror", (error) => errors.push(error));
    let wallLoads = 0;
    page.on("request", (request) => {
      if (request.url().includes("/rest/v1/rpc/list_question_wall")) wallLoads += 1;
    });
    await page.addInitScript(
      ([workspaceKey, workspace, sessionKey, sessionText]) => {
        if (sessionStorage.getItem("seeded")) return;
        sessionStorage.setItem("seeded", "1");
        localStorage.setItem(workspaceKey, workspace);
        sessionStorage.setItem(sessionKey, sessionText);
      },
      [
        WORKSPACE_KEY,
        JSON.stringify(storedWorkspace({ settings: { locale, cloudSyncEnabled: false } })),
        SESSION_KEY,
        JSON.stringify(me),
      ],
    );
    await page.goto(server.url);
    await page.waitForSelector(".desktop-workspace", { timeout: 15_000 });
    await page.click('.sidebar-nav-button[data-page="settings"]');
    await page.waitForSelector(".profile-player-id", { timeout: 15_000 });
    await page.click('[data-section="feedback"] > button');
    const panel = page.locator(".feedback-panel");
    await panel.locator(".question-wall-card").nth(2).waitFor();
    await page.waitForSelector('.feedback-panel[aria-busy="false"]');

    // Own reports first, the answered one unread with its dot; the other user's public answer last.
    const cards = panel.locator(".question-wall-card");
    assert.deepEqual(await cards.locator(".pill").allTextContents(), texts.wallPills);
    assert.match(await cards.first().locator(".qw-question").textContent(), /手機上新增的任務/);
    assert.match(await cards.first().locator(".qw-reply").textContent(), /已在 1\.1\.0 修正/);
    const dot = await panel.locator(".unread-dot").boundingBox();
    assert.ok(dot && dot.width >= 6 && dot.height >= 6, `unread dot ${JSON.stringify(dot)}`);
    await assertReadable(page);
    await panel.locator(".question-wall-card").first().scrollIntoViewIfNeeded();
    await shoot(page, `feedback-wall-${locale}`);

    await cards.first().locator(`button:has-text("${texts.markSeen}")`).click();
    await panel.locator(".unread-dot").waitFor({ state: "detached" });

    // A new report from the form; the lists load again once.
    await panel.locator("[role=tab]").nth(1).click();
    await panel.locator("textarea").fill("設定頁的開關\n按了沒有反應。");
    await panel.locator("select").selectOption("other");
    await panel.locator("button[type=submit]").click();
    await panel.locator(`.cloud-feedback:text-is("${texts.sent}")`).waitFor();
    const reports = panel.locator(".report-card");
    await reports.nth(2).waitFor();
    await page.waitForSelector('.feedback-panel[aria-busy="false"]');
    assert.deepEqual(await reports.locator(".pill").allTextContents(), texts.reportPills);
    assert.equal(wallLoads, 2);

    // A follow-up in the answered report's thread, then one the backend refuses.
    const answered = reports.filter({ hasText: "手機上新增的任務" });
    await answered.locator("button").click();
    const followup = answered.locator(".report-followups input");
    await followup.fill("更新後已經好了，謝謝！");
    await answered.locator(".report-followups button").click();
    await answered.locator(`.report-followups p:has-text("${texts.me}更新後已經好了")`).waitFor();
    await followup.fill("很長的補充".repeat(401));
    await answered.locator(".report-followups button").click();
    await panel.locator(`.cloud-error:text-is("${texts.refused}")`).waitFor();
    await assertReadable(page);
    await answered.scrollIntoViewIfNeeded();
    await shoot(page, `feedback-reports-${locale}`);

    assert.deepEqual(errors, []);
    await context.close();
  });
}
