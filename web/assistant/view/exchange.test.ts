import { describe, expect, it } from "vitest";
import { DesktopCloudError } from "../../cloud/cloudError";
import { createTask } from "../../tasks/taskRecord";
import type { Account, AssistantPermissions } from "../../tasks/workspaceTypes";
import type { Chat, ChatMessage } from "../../tasks/chatTypes";
import {
  assistantMessage,
  checkPhoto,
  commitExchange,
  currentChatId,
  draftAfterFailure,
  draftLimit,
  userMessage,
  type SentRequest,
} from "./exchange";

const NONE: AssistantPermissions = {
  add: false,
  edit: false,
  complete: false,
  delete: false,
  confirm: true,
};

const message = (role: "user" | "assistant", content: string, id: string = crypto.randomUUID()) =>
  ({ id, role, content, createdAt: "2026-12-16T08:00:00.000Z" }) as ChatMessage;

const chat = (id: string, updatedAt: string, messages: ChatMessage[] = []): Chat => ({
  id,
  title: id,
  messages,
  updatedAt,
});

const account = (chats: Chat[], aiConsent = true): Account => ({
  tasks: [],
  deleted: {},
  chats,
  moodEntries: [],
  aiConsent,
});

const codeOf = (run: () => unknown) => {
  try {
    run();
  } catch (error) {
    return error instanceof DesktopCloudError ? error.code : String(error);
  }
  return "none";
};

const reply = (content = "Sure.") => ({
  ...message("assistant", content),
  createdAt: "2026-12-16T09:00:00.000Z",
});

describe("the current chat", () => {
  it.each([
    ["no chat at all", [], "dor-vo"],
    [
      "the one updated last",
      [
        chat("a", "2026-12-01T00:00:00Z"),
        chat("b", "2026-12-03T00:00:00Z"),
        chat("c", "2026-12-02T00:00:00Z"),
      ],
      "b",
    ],
    [
      "the first stored among equal times",
      [chat("a", "2026-12-01T00:00:00Z"), chat("b", "2026-12-01T00:00:00.000Z")],
      "a",
    ],
    ["an unreadable time loses", [chat("a", "soon"), chat("b", "2020-01-01T00:00:00Z")], "b"],
  ] as const)("%s", (_name, chats, id) => {
    expect(currentChatId(chats as readonly Chat[])).toBe(id);
  });
});

describe("what can be sent", () => {
  it("takes 12,000 characters of text, 1,000 beside a photo", () => {
    expect(draftLimit(false)).toBe(12_000);
    expect(draftLimit(true)).toBe(1_000);
  });

  it.each([
    ["a JPEG of exactly 8,388,608 bytes", 8_388_608, "image/jpeg", "", "none"],
    ["a WebP with a 1,000-character caption", 10, "image/webp", "x".repeat(1_000), "none"],
    ["one byte more", 8_388_609, "image/png", "", "invalid"],
    ["an empty file", 0, "image/png", "", "invalid"],
    ["a GIF", 10, "image/gif", "", "invalid"],
    ["a caption of 1,001 characters", 10, "image/png", "x".repeat(1_001), "invalid"],
  ])("%s", (_name, size, type, draft, expected) => {
    expect(codeOf(() => checkPhoto({ size, type }, draft))).toBe(expected);
  });
});

describe("committing an exchange", () => {
  const sent = (members: Partial<SentRequest>): SentRequest => ({
    chatId: "dor-vo",
    existed: false,
    history: [],
    text: "Plan my week",
    photo: false,
    titleText: "Plan my week",
    ...members,
  });

  it("creates the chat dor-vo in front, titled with the first 60 characters", () => {
    const text = "a".repeat(70);
    const user = userMessage(text, new Date("2026-12-16T08:59:00Z"));
    const answer = reply();
    const other = chat("older", "2026-01-01T00:00:00Z");
    const next = commitExchange(
      account([other]),
      sent({ text, titleText: text }),
      user,
      answer,
      "en",
    );
    expect(next.chats.map((entry) => entry.id)).toEqual(["dor-vo", "older"]);
    expect(next.chats[0]).toEqual({
      id: "dor-vo",
      title: "a".repeat(60),
      messages: [user, answer],
      updatedAt: answer.createdAt,
    });
  });

  it("appends to the chat it was sent to and stamps it with the reply's time", () => {
    const history = [message("user", "Hi"), message("assistant", "Hello")];
    const target = chat("b", "2026-12-03T00:00:00Z", history);
    const user = userMessage("Plan my week", new Date());
    const answer = reply();
    const next = commitExchange(
      account([chat("a", "2026-12-01T00:00:00Z"), target]),
      sent({ chatId: "b", existed: true, history }),
      user,
      answer,
      "en",
    );
    expect(next.chats[1].messages).toEqual([...history, user, answer]);
    expect(next.chats[1].updatedAt).toBe(answer.createdAt);
    expect(next.chats[0].messages).toEqual([]);
  });

  it.each([
    ["consent withdrawn while the request ran", account([], false), sent({}), "consent"],
    [
      "a message synchronised into the chat meanwhile",
      account([
        chat("b", "2026-12-03T00:00:00Z", [
          message("user", "Hi"),
          message("user", "From the phone"),
        ]),
      ]),
      sent({ chatId: "b", existed: true, history: [message("user", "Hi", "m1")] }),
      "conflict",
    ],
    ["the chat deleted meanwhile", account([]), sent({ chatId: "b", existed: true }), "conflict"],
  ])("refuses %s", (_name, stored, request, expected) => {
    expect(
      codeOf(() => commitExchange(stored, request, userMessage("x", new Date()), reply(), "en")),
    ).toBe(expected);
  });
});

describe("the assistant message", () => {
  const task = createTask({ id: "t1", title: "Gym" });

  it("appends the permission line when a staged action is not permitted, and counts what could not be staged", () => {
    const built = assistantMessage(
      {
        content: "Here is the plan.",
        actions: [
          { type: "complete", taskId: "t1" },
          { type: "add", task: 42 },
        ],
        unproposedCount: 1,
      },
      [task],
      new Date(),
      NONE,
      "en",
    );
    expect(built.content).toBe("Here is the plan.\nThis action needs permission in Settings.");
    expect(built.taskActions).toEqual([
      expect.objectContaining({
        type: "complete",
        taskId: "t1",
        title: "Gym",
        reviewStatus: "proposed",
      }),
    ]);
    expect(built.unproposedCount).toBe(2);
  });

  it("keeps a plain reply plain", () => {
    const built = assistantMessage({ content: "Hello!", actions: [] }, [], new Date(), NONE, "en");
    expect(built.content).toBe("Hello!");
    expect(built.taskActions).toEqual([]);
    expect("unproposedCount" in built || "blockedByPermission" in built).toBe(false);
  });
});

describe("the draft after a failed send", () => {
  it.each([
    ["an empty draft takes the text back", "", "Plan my week", "Plan my week"],
    [
      "a new draft keeps both, the failed text first",
      "and call mum",
      "Plan my week",
      "Plan my week\nand call mum",
    ],
    ["a photo without text leaves the draft", "typed", "", "typed"],
  ])("%s", (_name, draft, text, expected) => {
    expect(draftAfterFailure(draft, text)).toBe(expected);
  });
});
