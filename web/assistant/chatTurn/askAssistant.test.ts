import { beforeAll, describe, expect, it } from "vitest";
import { aiRequests } from "../requests/aiRequests";
import { on, signedInFake, type FakeCloud } from "../../cloud/testing/fakeCloud";
import { createTask } from "../../tasks/taskRecord";
import type { Task } from "../../tasks/taskTypes";
import type { AssistantPermissions } from "../../tasks/workspaceTypes";
import type { ChatMessage } from "../../tasks/chatTypes";
import { CANNED_REPLIES } from "../replies/cannedReplyTexts";
import {
  confirmBelowText,
  notUnderstoodText,
  unprocessedCountText,
} from "../replies/cannedReplies";
import { CHAT_PERSONA_PROMPT, SHORT_ANSWER_HINT } from "./chatPrompt";

// The chat turn and the AI calls are chunks fetched on first use: fetch them once up front,
// so no test's time limit pays for it.
beforeAll(async () => {
  await Promise.all([import("./askAssistant"), import("../requests/aiCalls")]);
}, 60_000);

const ALL_ALLOWED: AssistantPermissions = {
  add: true,
  edit: true,
  complete: true,
  delete: true,
  confirm: true,
};
const NOT_UNDERSTOOD = notUnderstoodText("en");
const CONFIRM_BELOW = confirmBelowText("en");
const unprocessed = (count: number) => unprocessedCountText(count, "en");

// The fake clock stands at 2026-05-04 (a Monday) 09:00 UTC, the same day in every test zone.
const task = (id: string, members: Partial<Task> = {}): Task =>
  createTask({ id, title: id, createdAt: "2026-01-01T00:00:00.000Z", ...members });
const MILK = task("milk", { title: "Buy milk" });
const MONDAY_GYM = task("gym", {
  title: "Gym",
  startTime: "2026-04-06",
  recurrenceFrequency: "weekly",
  recurringDays: [1],
} as Partial<Task>);

let serial = 0;
function message(role: ChatMessage["role"], content: string, extra: Partial<ChatMessage> = {}) {
  serial += 1;
  return {
    id: `m${serial}`,
    role,
    content,
    createdAt: new Date(Date.UTC(2026, 4, 4, 8, serial)).toISOString(),
    ...extra,
  } as ChatMessage;
}
const user = (content: string, extra?: Partial<ChatMessage>) => message("user", content, extra);
const assistant = (content: string, extra?: Partial<ChatMessage>) =>
  message("assistant", content, extra);
const reviewed = (title: string, reviewStatus: string) =>
  assistant(CONFIRM_BELOW, {
    taskActions: [{ id: "p1", type: "add", taskId: "t1", title, reviewStatus }],
  });

interface Turn {
  fake: FakeCloud;
  /** The bodies the chat relay received. */
  bodies: any[];
  ask(text: string, history?: ChatMessage[], locale?: string, evidence?: string): Promise<any>;
}

/**
 * A signed-in client with AI consent whose chat relay answers `reply` as the model's JSON;
 * `during` runs while the model works.
 */
async function turn(
  reply: unknown,
  options: {
    tasks?: Task[];
    permissions?: Partial<AssistantPermissions>;
    during?: () => void;
  } = {},
): Promise<Turn> {
  const fake = await signedInFake();
  fake.cloud.setAIConsent(true);
  fake.store.update((workspace) => ({
    ...workspace,
    accounts: {
      ...workspace.accounts,
      [workspace.owner]: { ...workspace.accounts[workspace.owner], tasks: options.tasks ?? [] },
    },
    settings: {
      ...workspace.settings,
      assistantPermissions: { ...ALL_ALLOWED, ...options.permissions },
    },
  }));
  const bodies: any[] = [];
  fake.route(
    on("POST", "/functions/v1/deepseek-proxy", (request) => {
      bodies.push(request.body);
      options.during?.();
      const content = typeof reply === "string" ? reply : JSON.stringify(reply);
      return { status: 200, body: { choices: [{ message: { content }, finish_reason: "stop" }] } };
    }),
  );
  return {
    fake,
    bodies,
    ask: (text, history = [], locale = "en", evidence) =>
      aiRequests(fake.cloud).askAssistant(text, history, locale, undefined, evidence),
  };
}

const codeOf = (promise: Promise<unknown>) =>
  promise.then(
    () => "resolved",
    (error) => error.code,
  );
const adds = (...titles: string[]) => titles.map((title) => ({ type: "add", task: { title } }));

describe("answers without the model", () => {
  it.each([
    [
      "a repeated request with an outcome",
      "add milk",
      [user("add milk"), reviewed("milk", "done")],
      "done · milk",
    ],
    [
      "a repeated request whose outcome cannot be told",
      "add milk",
      [user("add milk"), reviewed("milk", "something else")],
      NOT_UNDERSTOOD,
    ],
    [
      "a repeat of a request that left items unfinished",
      "add milk and eggs",
      [
        user("add milk and eggs"),
        assistant(`Sure.\n${CANNED_REPLIES.en[1].replace("{count}", "1")}`),
      ],
      NOT_UNDERSTOOD,
    ],
    [
      "a retry bound to nothing after unfinished items",
      "Retry",
      [
        user("add milk and eggs"),
        assistant(`Sure.\n${CANNED_REPLIES.en[1].replace("{count}", "1")}`),
      ],
      NOT_UNDERSTOOD,
    ],
  ])("%s", async (_, text, history, content) => {
    const { ask, bodies } = await turn({ content: "Added!", actions: adds("Milk") });
    expect(await ask(text, history)).toEqual({ content, actions: [] });
    expect(bodies).toEqual([]);
  });

  it.each([
    ["a blank message", "  ", "invalid"],
    ["a message of 12,001 characters", "x".repeat(12_001), "invalid"],
  ])("refuses %s", async (_, text, code) => {
    const { ask, bodies } = await turn({ content: "Hi" });
    expect(await codeOf(ask(text))).toBe(code);
    expect(bodies).toEqual([]);
  });

  it("refuses without consent", async () => {
    const { fake, ask, bodies } = await turn({ content: "Hi" });
    fake.cloud.setAIConsent(false);
    expect(await codeOf(ask("hello"))).toBe("consent");
    expect(bodies).toEqual([]);
  });
});

describe("the request", () => {
  it("sends the persona, the conversation, the context and the message with the chat options", async () => {
    const history = [user("hello"), assistant("Hi! Shall I add the gym to your week?")];
    const { ask, bodies } = await turn({ content: "Sure." }, { tasks: [MILK] });
    await ask("sure thing", history, "zh-TW");
    const [body] = bodies;
    expect(body).toMatchObject({
      temperature: 0.75,
      maxTokens: 900,
      responseFormat: "json_object",
      dorvoReply: true,
      dorvoModel: "flash",
    });
    expect(body.taskExtraction).toBeUndefined();
    expect(body.messages.map((entry: { role: string }) => entry.role)).toEqual([
      "system",
      "user",
      "assistant",
      "system",
      "user",
    ]);
    const [system, , , context, last] = body.messages;
    expect(system.content.startsWith(`${CHAT_PERSONA_PROMPT}\nSpeak naturally in zh-TW`)).toBe(
      true,
    );
    expect(system.content).toContain(JSON.stringify(ALL_ALLOWED));
    expect(context.content.split("\n")[0]).toBe(SHORT_ANSWER_HINT);
    expect(context.content).toMatch(/^Current local time: 2026-05-0[34]T\d\d:\d\d \(.+\)\.$/m);
    const tasks = JSON.parse(context.content.split("Existing tasks: ")[1]);
    expect(tasks.rows.map((row: { id: string }) => row.id)).toEqual(["milk"]);
    expect(last).toEqual({ role: "user", content: "sure thing" });
  });

  it("names the assistant Dorvo, never Plix, and never forbids its own name", () => {
    expect(CHAT_PERSONA_PROMPT).toContain("多爾沃");
    expect(CHAT_PERSONA_PROMPT).toContain('"Dorvo" in non-Chinese languages');
    expect(CHAT_PERSONA_PROMPT).not.toMatch(/Plix|never[^.]*"Dorvo"/);
  });

  it("puts photo evidence before the context and leaves out the short-answer hint", async () => {
    const history = [user("hello"), assistant("Hi!")];
    const { ask, bodies } = await turn({ content: "That is a receipt." });
    await ask("what is this", history, "en", "EVIDENCE");
    const messages = bodies[0].messages;
    expect(messages.at(-3)).toEqual({ role: "user", content: "EVIDENCE" });
    expect(messages.at(-2).content).not.toContain(SHORT_ANSWER_HINT);
    expect(messages.at(-1)).toEqual({ role: "user", content: "what is this" });
  });

  it("sends only the new request of a decline that asks for something else", async () => {
    const history = [user("gym tomorrow"), assistant("Shall I add the gym tomorrow?")];
    const { ask, bodies } = await turn({ content: "Sure." });
    await ask("no, add buy bread instead", history);
    const roles = bodies[0].messages.map((entry: { role: string }) => entry.role);
    expect(roles).toEqual(["system", "system", "user"]);
    expect(bodies[0].messages.at(-1).content).toBe("add buy bread instead");
  });

  it("cuts a history of 60,000 characters to at most 40,000, starting with the user", async () => {
    const titles = Array.from({ length: 10 }, (_, index) => `${index}`.padEnd(120, "t"));
    const history = Array.from({ length: 20 }, (_, index) =>
      index % 2 === 0
        ? user(`${index} `.padEnd(3_000, "q"))
        : assistant("a".repeat(2_000), {
            taskActions: titles.map((title, at) => ({
              id: `p${index}-${at}`,
              type: "add",
              taskId: `t${index}-${at}`,
              title,
              reviewStatus: "done",
            })),
          }),
    );
    // Two user messages in a row leave an assistant entry first after the first cut.
    history.splice(2, 0, user("one more".padEnd(2_000, "q")));
    history.pop();
    const { ask, bodies } = await turn({ content: "Sure." });
    await ask("next question", history);
    const conversation = bodies[0].messages.slice(1, -2);
    const total = conversation.reduce(
      (sum: number, entry: { content: string }) => sum + entry.content.length,
      0,
    );
    expect(total).toBeLessThanOrEqual(40_000);
    expect(total).toBeGreaterThan(20_000);
    expect(conversation[0].role).toBe("user");
  });
});

describe("what the reply may propose", () => {
  it("turns a resolved plain yes into exactly the offered addition", async () => {
    const history = [user("買牛奶"), assistant("要唔要幫你把買牛奶加入待辦？")];
    const { ask } = await turn(
      {
        content: "Done, I added it.",
        actions: [...adds("Something else"), { type: "delete", taskId: "milk" }],
      },
      { tasks: [MILK] },
    );
    expect(await ask("好", history, "zh-TW")).toEqual({
      content: confirmBelowText("zh-TW"),
      actions: [{ type: "add", task: { title: "買牛奶" } }],
    });
  });

  it.each([
    [
      "a yes to an offer of nothing",
      "yes",
      [user("hello"), assistant("Hi! How are you?")],
      NOT_UNDERSTOOD,
    ],
    ["a no", "no", [user("milk"), assistant("Shall I add milk?")], NOT_UNDERSTOOD],
    [
      "a retry with no request to replay",
      "Retry",
      [user("hello"), assistant("Hi!")],
      NOT_UNDERSTOOD,
    ],
    [
      "a yes after a reply whose changes were applied",
      "yes",
      [user("add milk"), reviewed("milk", "done")],
      "done · milk",
    ],
  ])("lets the model act on nothing after %s", async (_, text, history, content) => {
    const { ask } = await turn({ content: "Added!", actions: adds("Milk") });
    expect(await ask(text, history)).toEqual({ content, actions: [] });
  });

  it("keeps ten of twelve additions and counts the rest", async () => {
    const titles = Array.from({ length: 12 }, (_, index) => `Task ${index + 1}`);
    const { ask } = await turn({ content: "Here they are.", actions: adds(...titles) });
    const result = await ask("add these twelve");
    expect(result.actions.map((action: any) => action.task.title)).toEqual(titles.slice(0, 10));
    expect(result.unproposedCount).toBe(2);
    expect(result.content).toBe(`${CONFIRM_BELOW}\n${unprocessed(2)}`);
  });

  it.each([
    ["switched off before the turn", { delete: false }, undefined],
    ["switched off while the model works", {}, "during"],
  ])("blocks a deletion whose permission is %s", async (_, permissions, when) => {
    const turned = await turn(
      { content: "Deleting it.", actions: [{ type: "delete", taskId: "milk" }] },
      {
        tasks: [MILK],
        permissions,
        during:
          when === "during"
            ? () =>
                turned.fake.store.update((workspace) => ({
                  ...workspace,
                  settings: {
                    ...workspace.settings,
                    assistantPermissions: { ...ALL_ALLOWED, delete: false },
                  },
                }))
            : undefined,
      },
    );
    expect(await turned.ask("delete buy milk")).toEqual({
      content: unprocessed(1),
      actions: [],
      unproposedCount: 1,
      blockedByPermission: true,
    });
  });

  it.each([
    ["a deletion of a task the model was not shown", { type: "delete", taskId: "elsewhere" }],
    ["an edit of a recurring task", { type: "edit", taskId: "gym", task: { title: "Swim" } }],
    [
      "a completion of a recurring task on a day it does not occur",
      { type: "complete", taskId: "gym", occurrenceDay: "2026-05-05" },
    ],
    ["an edit that changes nothing", { type: "edit", taskId: "milk", task: { colour: "red" } }],
    ["an unknown type", { type: "archive", taskId: "milk" }],
  ])("drops and counts %s", async (_, dropped) => {
    const { ask } = await turn(
      { content: "Sure.", actions: [...adds("Bread"), dropped] },
      { tasks: [MILK, MONDAY_GYM] },
    );
    const result = await ask("do it");
    expect(result.actions).toEqual([{ type: "add", task: { title: "Bread" } }]);
    expect(result.unproposedCount).toBe(1);
    expect(result.content.split("\n").at(-1)).toBe(unprocessed(1));
  });

  it("drops changes to tasks added or archived while the model worked", async () => {
    const turned = await turn(
      {
        content: "Sure.",
        actions: [
          ...adds("Bread"),
          { type: "delete", taskId: "late" },
          { type: "delete", taskId: "milk" },
        ],
      },
      {
        tasks: [MILK],
        during: () =>
          turned.fake.store.update((workspace) => {
            const account = workspace.accounts[workspace.owner];
            const archived = { ...MILK, archivedAt: "2026-05-04T08:59:00.000Z" };
            return {
              ...workspace,
              accounts: {
                ...workspace.accounts,
                [workspace.owner]: { ...account, tasks: [archived, task("late")] },
              },
            };
          }),
      },
    );
    const result = await turned.ask("add bread and tidy up");
    expect(result.actions).toEqual(adds("Bread"));
    expect(result.unproposedCount).toBe(2);
  });

  it("offers a completion of a recurring task on the request day and edits of one-off tasks", async () => {
    const { ask } = await turn(
      {
        content: "Nice work. Want these?",
        actions: [
          { type: "complete", taskId: "gym" },
          { type: "edit", taskId: "milk", task: { title: "Buy oat milk" } },
        ],
      },
      { tasks: [MILK, MONDAY_GYM] },
    );
    expect(await ask("gym done, and make it oat milk")).toEqual({
      content: "Nice work. Want these?",
      actions: [
        { type: "complete", taskId: "gym", task: {}, occurrenceDay: "2026-05-04" },
        { type: "edit", taskId: "milk", task: { title: "Buy oat milk" } },
      ],
    });
  });

  it.each([
    ["one addition with an empty title", { content: "Sure.", actions: adds("") }],
    [
      "one completion with a malformed day",
      {
        content: "Sure.",
        actions: [{ type: "complete", taskId: "gym", occurrenceDay: "2026-5-4" }],
      },
    ],
    ["a reply without content", { content: "  ", actions: adds("Milk") }],
    ["a reply that is a list", [{ content: "Sure." }]],
  ])("fails with format on %s", async (_, reply) => {
    const { ask } = await turn(reply, { tasks: [MONDAY_GYM] });
    expect(await codeOf(ask("do it"))).toBe("format");
  });

  it("replaces a claim that something was done with nothing proposed", async () => {
    const { ask } = await turn({ content: "I've added it to your tasks.", actions: [] });
    expect(await ask("add milk")).toEqual({ content: NOT_UNDERSTOOD, actions: [] });
  });

  it("answers a bare why-question with the explanation and no proposals", async () => {
    const history = [user("plan my week"), assistant("Shall I add a gym session on Monday?")];
    const { ask } = await turn({
      content: "Because you said you wanted to move more.",
      actions: adds("Gym"),
      toolActions: [{ type: "add_memo", payload: { title: "Move more" } }],
    });
    expect(await ask("why?", history)).toEqual({
      content: "Because you said you wanted to move more.",
      actions: [],
    });
  });

  it("keeps the tool actions of both lists, at most ten", async () => {
    const memos = Array.from({ length: 10 }, (_, index) => ({
      type: "add_memo",
      payload: { title: `Memo ${index}` },
    }));
    const { ask } = await turn({
      content: "Shall I log these?",
      actions: [{ type: "add_expense", amount: 120, title: "Lunch" }, ...adds("Pay rent")],
      toolActions: [
        { type: "add_wish", payload: ["not an object"] },
        { type: "add_memoo" },
        ...memos,
      ],
    });
    const result = await ask("lunch was 120, and remind me about rent");
    expect(result.toolActions).toHaveLength(10);
    expect(result.toolActions[0]).toEqual({
      type: "add_wish",
      payload: { payload: ["not an object"] },
    });
    expect(result.toolActions.at(-1)).toEqual({ type: "add_memo", payload: { title: "Memo 8" } });
    expect(result.actions).toEqual(adds("Pay rent"));

    const { ask: askAgain } = await turn({
      content: "Log it?",
      actions: [{ type: "add_expense", amount: 120, title: "Lunch" }],
    });
    expect(await askAgain("lunch was 120")).toEqual({
      content: "Log it?",
      actions: [],
      toolActions: [{ type: "add_expense", payload: { amount: 120, title: "Lunch" } }],
    });
  });
});
