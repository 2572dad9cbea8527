import { describe, expect, it } from "vitest";
import {
  actionResultLines,
  actionResults,
  assistantDisplayText,
  isFailureOnlyReply,
  normalizeAssistantReply,
} from "./actionResults";
import type { TextLookup } from "./cannedReplies";
import { CANNED_REPLIES } from "./cannedReplyTexts";
import type { ChatMessage } from "../../tasks/chatTypes";

const tables = import.meta.glob<Record<string, unknown>>("../../../locales/*.json", {
  eager: true,
  import: "default",
});
// The locale store's lookup over the real tables: the locale, then zh-TW, then the fallback.
const translate: TextLookup = (locale, key, fallback) => {
  const find = (code: string) =>
    key
      .split(".")
      .reduce<unknown>(
        (value, part) => (value as Record<string, unknown>)?.[part],
        tables[`../../../locales/${code}.json`],
      );
  const text = [find(locale), find("zh-TW")].find((value) => typeof value === "string");
  return (text as string | undefined) ?? fallback;
};

const reply = (content: string, extra: Partial<ChatMessage> = {}): ChatMessage => ({
  id: "a1",
  role: "assistant",
  content,
  createdAt: "2026-04-08T09:00:00.000Z",
  ...extra,
});
const card = (...items: Record<string, unknown>[]) => ({ kind: "taskActions", items });

describe("actionResults", () => {
  it("reads card items, then proposals, normalised and at most ten", () => {
    const message = reply("", {
      cards: [
        "junk",
        card({
          op: "add",
          status: "done",
          title: `  ${"t".repeat(130)} `,
          taskId: "x".repeat(129),
        }),
        card({ op: "rename", status: "weird" }),
      ],
      taskActions: [
        {
          type: "edit",
          reviewStatus: "proposed",
          taskId: "t2",
          title: "Old",
          task: { title: "New" },
        },
        ...Array.from({ length: 10 }, () => ({ type: "delete", reviewStatus: "done", title: "x" })),
      ],
    });
    const results = actionResults(message);
    expect(results).toHaveLength(10);
    expect(results[0]).toEqual({ op: "create", status: "done", title: "t".repeat(120) });
    expect(results[1]).toEqual({ op: "operation", status: "unverified" });
    expect(results[2]).toEqual({ op: "update", status: "proposed", title: "New", taskId: "t2" });
  });
});

describe("actionResultLines", () => {
  it("tells each result in the locale, with the unprocessed count and the phone note", () => {
    const message = reply("", {
      cards: [
        card({ op: "create", status: "done", title: "Milk" }, { op: "create", status: "proposed" }),
      ],
      unproposedCount: 2,
    });
    expect(actionResultLines(message, "en", translate)).toBe(
      "Added · Milk\nWaiting for you\nNeeds attention · 2\nOpen this conversation on your phone to continue.",
    );
    expect(actionResultLines(message, "zh-TW", translate)).toBe(
      "已新增 · Milk\n等你確認\n尚未處理 · 2\n請在手機上開啟這段對話，繼續處理。",
    );
  });

  it("falls back to the status word without a lookup", () => {
    const message = reply("", {
      taskActions: [{ type: "delete", reviewStatus: "done", title: "Gym" }],
    });
    expect(actionResultLines(message, "en")).toBe("done · Gym");
    expect(actionResultLines(message, "de", translate)).toBe("Gelöscht · Gym");
    expect(actionResultLines(message, "en-GB", translate)).toBe("Deleted · Gym");
  });

  it("is silent when an outcome is unknown or there are no results", () => {
    const unknown = reply("", {
      cards: [card({ op: "create", status: "done" }, { op: "create", status: "sent" })],
    });
    expect(actionResultLines(unknown, "en", translate)).toBe("");
    expect(actionResultLines(reply("hello"), "en", translate)).toBe("");
  });

  it("shows the question of a clarification instead of the results", () => {
    const message = reply("Which list?", {
      cards: [card({ op: "create", status: "clarification" })],
    });
    expect(actionResultLines(message, "en")).toBe(
      "Which list?\nOpen this conversation on your phone to continue.",
    );
  });

  it("sends failed creations with a request to the phone, but not expenses", () => {
    const failed = (extra: Record<string, unknown>) =>
      actionResultLines(
        reply("", { cards: [card({ op: "create", status: "failed", ...extra })] }),
        "en",
      );
    expect(failed({ request: "milk" })).toContain("phone");
    expect(failed({ draft: {} })).toContain("phone");
    expect(failed({ draft: {}, memo: true })).not.toContain("phone");
    expect(failed({ request: "milk", expense: true })).not.toContain("phone");
  });
});

describe("isFailureOnlyReply", () => {
  it.each([
    ["a canned failure", reply(CANNED_REPLIES.ja[0]), true],
    ["any other reply", reply("Sure"), false],
    ["a user message", { ...reply(CANNED_REPLIES.en[0]), role: "user" as const }, false],
    ["only not-found cards", reply("Hmm", { cards: [card({ status: "notFound" })] }), true],
    ["a failed card", reply(CANNED_REPLIES.en[0], { cards: [card({ status: "failed" })] }), true],
    [
      "an empty extraction to retry",
      reply(CANNED_REPLIES.en[0], {
        cards: [card({ op: "create", status: "empty", retryEmptyExtraction: true })],
      }),
      true,
    ],
    ["a card without items", reply(CANNED_REPLIES.en[0], { cards: [card()] }), false],
    [
      "a failed draft",
      reply(CANNED_REPLIES.en[0], { cards: [card({ status: "failed", draft: {} })] }),
      false,
    ],
    ["an unknown card", reply(CANNED_REPLIES.en[0], { cards: [{ kind: "poll" }] }), false],
    ["cards that are no list", reply(CANNED_REPLIES.en[0], { cards: {} }), false],
    ["proposals", reply(CANNED_REPLIES.en[0], { taskActions: [{}] }), false],
    ["an off-topic reply", reply(CANNED_REPLIES.en[0], { offTopicGuided: true }), false],
  ])("%s", (_name, message, failureOnly) => {
    expect(isFailureOnlyReply(message as ChatMessage)).toBe(failureOnly);
  });
});

describe("normalizeAssistantReply", () => {
  it("keeps ordinary replies", () => {
    expect(normalizeAssistantReply("See you tomorrow!", "en")).toBe("See you tomorrow!");
    expect(normalizeAssistantReply("已經幫你加到明天", "zh-TW")).toBe("已經幫你加到明天");
  });

  it("replaces a claim made beside proposals by the confirm-below text", () => {
    expect(normalizeAssistantReply("已經幫你加到明天", "zh-TW", true)).toBe("請在下方卡片確認。");
    expect(normalizeAssistantReply("Done — I've added it", "fr-CA", true, translate)).toBe(
      "Veuillez confirmer sur la carte ci-dessous.",
    );
  });

  it("replaces failure sentences by the current not-done text", () => {
    expect(normalizeAssistantReply("這次沒有成功。", "zh-CN")).toBe(CANNED_REPLIES["zh-CN"][0]);
    expect(normalizeAssistantReply("That didn't go through.", "ko", false, translate)).toBe(
      CANNED_REPLIES.ko[0],
    );
    const oldTables: TextLookup = (_locale, key, fallback) =>
      key === "trialFeedback.dorvoNotDone" ? "stale" : key.endsWith("Unprocessed") ? "" : fallback;
    expect(normalizeAssistantReply("It didn't work", "en", false, oldTables)).toBe(
      CANNED_REPLIES.en[0],
    );
  });
});

describe("assistantDisplayText", () => {
  it("shows the results instead of a claim", () => {
    const message = reply("I've added it!", {
      taskActions: [{ type: "add", reviewStatus: "done", title: "Milk" }],
    });
    expect(assistantDisplayText(message, "en", translate)).toBe("Added · Milk");
  });

  it("keeps the reply's own lines above the results when a failure line is dropped", () => {
    const message = reply(`Here is what happened.\n${CANNED_REPLIES.en[0]}`, {
      cards: [card({ op: "delete", status: "notFound", title: "Gym" })],
    });
    expect(assistantDisplayText(message, "en", translate)).toBe(
      "Here is what happened.\nCouldn’t find this task · Gym",
    );
  });

  it("asks to confirm below while proposals wait", () => {
    const message = reply("I've added the dentist.", {
      taskActions: [{ type: "add", reviewStatus: "proposed", title: "Dentist" }],
    });
    expect(assistantDisplayText(message, "en")).toBe("Please confirm on the card below.");
  });

  it("replaces a stored failure text when there are no results", () => {
    expect(
      assistantDisplayText(reply("這次沒有做到，請換個說法再說一次。"), "zh-TW", translate),
    ).toBe(CANNED_REPLIES["zh-TW"][0]);
  });
});
