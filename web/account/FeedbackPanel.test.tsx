// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeAll, describe, expect, it } from "vitest";
import { on, settle, signedInFake, USER_ID, type FakeCloud } from "../cloud/testing/fakeCloud";
import { loadLocale } from "../shell/localisation";
import { render, type Rendered } from "../shell/testing/render";
import { FeedbackPanel } from "./FeedbackPanel";

let view: Rendered | undefined;
beforeAll(() => Promise.all(["en", "zh-TW", "zh-CN"].map(loadLocale)));
afterEach(async () => {
  await view?.unmount();
  view = undefined;
});

const WALL = "/rest/v1/rpc/list_question_wall";
const REPORTS = `/rest/v1/bug_reports?select=*&reporter_id=eq.${USER_ID}&order=created_at.desc&limit=50`;

const wallRow = {
  id: "q1",
  title: "Sync stops",
  description: "It stops after a while",
  category: "data",
  reply: "Fixed in 1.1.0",
  replied_at: "2026-05-01T08:00:00Z",
  replied_version: "1.1.0",
  created_at: "2026-04-30T08:00:00Z",
  mine: true,
  reply_seen_at: null,
};
const report = { id: "r1", category: "crash", description: "It closes", status: "open" };

async function show(locale: string, wall: () => { status: number; body?: unknown }) {
  const fake = await signedInFake();
  fake.route(on("POST", WALL, wall));
  fake.route(on("GET", REPORTS, () => ({ status: 200, body: [report] })));
  view = await render(
    <FeedbackPanel cloud={fake.cloud} locale={locale} userId={USER_ID} version="1.1.0" />,
  );
  // Enough turns for a panel that reloads after every render to show it.
  for (let turn = 0; turn < 5; turn += 1) await act(settle);
  return fake;
}

const wallLoads = (fake: FakeCloud) =>
  fake.sent.filter((request) => new URL(request.url).pathname === WALL).length;
const texts = (selector: string) =>
  [...view!.container.querySelectorAll(selector)].map((node) => node.textContent);

describe("FeedbackPanel", { timeout: 20_000 }, () => {
  it.each([
    ["zh-TW", ["資料 / 同步", "1.1.0"], "未讀", ["閃退 / 異常", "待處理"]],
    ["zh-CN", ["数据 / 同步", "1.1.0"], "未读", ["闪退 / 异常", "待处理"]],
    ["en", ["Data / Sync", "1.1.0"], "unread", ["Crash / Bug", "Open"]],
  ])("in %s loads once and labels the cards", async (locale, wallPills, unread, reportPills) => {
    const fake = await show(locale, () => ({ status: 200, body: [wallRow] }));
    expect(wallLoads(fake)).toBe(1);
    expect(view!.container.querySelector(".feedback-panel")?.getAttribute("aria-busy")).toBe(
      "false",
    );
    expect(texts(".question-wall-card .pill")).toEqual(wallPills);
    expect(view!.container.querySelector(".unread-dot")?.getAttribute("aria-label")).toBe(unread);

    const reportTab = view!.container.querySelectorAll<HTMLButtonElement>("[role=tab]")[1];
    await act(async () => reportTab.click());
    expect(texts(".report-card .pill")).toEqual(reportPills);
  });

  it.each([
    ["zh-TW", "服務暫時無法完成，請稍後重試。"],
    ["zh-CN", "服务暂时无法完成，请稍后重试。"],
    ["en", "The service could not complete this request. Please retry later."],
  ])("in %s says a failed load in a sentence", async (locale, sentence) => {
    await show(locale, () => ({ status: 503, body: {} }));
    expect(view!.container.querySelector(".cloud-error")?.textContent).toBe(sentence);
  });
});
