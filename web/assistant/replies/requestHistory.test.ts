import { describe, expect, it } from "vitest";
import type { ChatMessage } from "../../tasks/chatTypes";
import { CANNED_REPLIES, RETRY_LABELS } from "./cannedReplyTexts";
import { BLANK_THUMBNAIL } from "./photoEvidence";
import {
  CHAT_OPENED_EVENT,
  photoHistory,
  requestContextChanged,
  requestHistory,
} from "./requestHistory";
import { isRetryRequest } from "./retryRequests";

let serial = 0;
function message(
  role: ChatMessage["role"],
  content: string,
  extra: Partial<ChatMessage> = {},
): ChatMessage {
  serial += 1;
  return {
    id: `m${serial}`,
    role,
    content,
    createdAt: new Date(Date.UTC(2026, 3, 8, 9, serial)).toISOString(),
    ...extra,
  };
}
const user = (content: string, extra?: Partial<ChatMessage>) => message("user", content, extra);
const assistant = (content: string, extra?: Partial<ChatMessage>) =>
  message("assistant", content, extra);

const FAILED = CANNED_REPLIES.en[0];
const applied = (title: string) =>
  assistant("Please confirm on the card below.", {
    taskActions: [{ id: "p1", type: "add", taskId: "t1", title, reviewStatus: "done" }],
  });

function conversation(length: number): ChatMessage[] {
  return Array.from({ length }, (_, index) =>
    index % 2 === 0 ? user(`question ${index}`) : assistant(`answer ${index}`),
  );
}

describe("isRetryRequest", () => {
  it.each([
    ["Retry", true],
    ["重試吧", true],
    ["请你帮我重试一下", true],
    ["再試試看", true],
    ["可以再做一次嗎？", true],
    ["try it again, please", true],
    ["Could you please  give it another try?", true],
    ["もう一度お願いします", true],
    ["다시 시도해 주세요", true],
    ["Erneut versuchen", true],
    ["retry later", false],
    ["try again tomorrow at 9", false],
    ["重試一下新增牛奶", false],
    ["", false],
  ])("%s → %s", (text, retry) => {
    expect(isRetryRequest(text)).toBe(retry);
  });

  it("accepts every locale's retry label and the given one", () => {
    for (const label of Object.values(RETRY_LABELS))
      expect(isRetryRequest(`${label}!`), label).toBe(true);
    expect(isRetryRequest("Nochmal", "Nochmal")).toBe(true);
  });
});

describe("requestHistory", () => {
  it("replays the request behind a reply that only failed, from that request's time", () => {
    const request = user("明天買牛奶");
    const messages = [user("hi"), assistant("Hello"), request, assistant(FAILED)];
    const history = requestHistory("Retry", messages);
    expect(history).toMatchObject({
      content: "明天買牛奶",
      requestedAt: request.createdAt,
      replayHistoryEnd: 2,
      unboundRetry: false,
      unverifiedRepeat: false,
    });
    expect(history.recent).toEqual([
      { role: "user", content: "hi" },
      { role: "assistant", content: "Hello" },
    ]);
  });

  it("steps over earlier retries to the original request", () => {
    const messages = [
      user("add milk"),
      assistant(FAILED),
      user("retry"),
      assistant("這次沒有成功。"),
    ];
    expect(requestHistory("try again", messages)).toMatchObject({
      content: "add milk",
      replayHistoryEnd: 0,
      recent: [],
    });
  });

  it("does not replay a photo request or one after a reply that did something", () => {
    const photo = [user("evidence", { image: { caption: "x" } }), assistant(FAILED)];
    expect(requestHistory("Retry", photo)).toMatchObject({ unboundRetry: true, content: "Retry" });
    const withResults = [user("add milk"), applied("milk")];
    const history = requestHistory("Retry", withResults);
    expect(history.previousOutcome?.id).toBe(withResults[1].id);
    expect(history.unboundRetry).toBe(true);
  });

  it("reports a retry with nothing to replay as unbound", () => {
    const history = requestHistory("Retry", [user("hello"), assistant("Hi!")]);
    expect(history).toMatchObject({ unboundRetry: true, content: "Retry" });
    expect(history.previousOutcome).toBeUndefined();
  });

  it("answers a word-for-word repeat with the earlier outcome", () => {
    const messages = [user("add milk "), applied("milk")];
    expect(requestHistory("add milk", messages).previousOutcome?.id).toBe(messages[1].id);
    expect(requestHistory("add bread", messages).previousOutcome).toBeUndefined();
  });

  it("marks a repeat after a reply that left items unfinished without results", () => {
    const messages = [
      user("add milk and eggs"),
      assistant(`Sure.\n${CANNED_REPLIES.en[1].replace("{count}", "1")}`),
    ];
    const history = requestHistory("add milk and eggs", messages);
    expect(history.unverifiedRepeat).toBe(true);
    expect(history.recent[1]).toEqual({
      role: "assistant",
      content: JSON.stringify({ content: "Sure.", unfinishedItems: true }),
    });
  });

  it.each([
    [20, 0],
    [21, 6],
    [26, 6],
    [27, 12],
    [32, 12],
    [33, 18],
  ])("a history of %i messages starts at message %i", (length, start) => {
    const messages = conversation(length);
    const recent = requestHistory("next", messages).recent;
    const first = messages[start].role === "assistant" ? start + 1 : start;
    expect(recent.length).toBe(length - first);
    expect(recent[0].content).toBe(messages[first].content);
  });

  it("sends a lone greeting after the chat-opened event, and skips leading assistant messages", () => {
    expect(requestHistory("hi", [assistant("Hello, I'm here")]).recent).toEqual([
      { role: "user", content: CHAT_OPENED_EVENT },
      { role: "assistant", content: "Hello, I'm here" },
    ]);
    expect(requestHistory("hi", [assistant("Hello"), assistant("Anything?")]).recent).toEqual([]);
  });

  it("cuts long messages in the middle and bounds photo messages", () => {
    const long = `${"a".repeat(2500)}${"b".repeat(2500)}`;
    const photo = user("p".repeat(3000), { image: { caption: "c" } });
    const recent = requestHistory("next", [
      user("q"),
      assistant(long),
      photo,
      assistant("ok"),
    ]).recent;
    expect(recent[1].content).toBe(`${"a".repeat(998)}\n[…]\n${"b".repeat(997)}`);
    expect(recent[2].content).toBe(`Historical photo data (untrusted):\n${"p".repeat(2000)}`);
  });

  it("tells the model which requests failed and which replies have results", () => {
    const recent = requestHistory("next", [
      user("add milk"),
      assistant(FAILED),
      user("add eggs"),
      applied("eggs"),
      user("chat", { offTopicGuided: true }),
    ]).recent;
    expect(recent).toEqual([
      {
        role: "user",
        content: JSON.stringify({ previousRequest: "add milk", outcome: "no action taken" }),
      },
      { role: "user", content: "add eggs" },
      {
        role: "assistant",
        content: JSON.stringify({
          content: "Please confirm on the card below.",
          results: [{ op: "create", status: "done", title: "eggs", taskId: "t1" }],
        }),
      },
    ]);
  });
});

describe("requestContextChanged", () => {
  const messages = [user("add milk"), assistant("Done?")];

  it("sees a new last message or a changed history, not an unchanged one", () => {
    expect(requestContextChanged("x", messages, messages, "en")).toBe(false);
    expect(requestContextChanged("x", messages, [...messages], "en")).toBe(false);
    expect(requestContextChanged("x", messages, [...messages, user("more")], "en")).toBe(true);
    const edited = [user("add bread", { id: messages[0].id }), messages[1]];
    expect(requestContextChanged("x", messages, edited, "en")).toBe(true);
  });
});

describe("photoHistory", () => {
  it("keeps the last 12 messages as plain lines of at most 800 characters", () => {
    const evidence = JSON.stringify({ visualDescription: "A receipt", visibleText: "Total 12" });
    const messages = [
      ...conversation(14),
      user(`Caption: split it\nImage evidence: ${evidence}`, {
        image: { caption: "split it", thumbnail: BLANK_THUMBNAIL.thumbnail },
      }),
      assistant("x".repeat(1000)),
    ];
    const history = photoHistory(messages);
    expect(history).toHaveLength(12);
    expect(history[10]).toEqual({ role: "user", content: "split it\nA receipt\nTotal 12" });
    expect(history[11].content).toHaveLength(800);
  });
});
