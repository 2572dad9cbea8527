// A chat turn against the local stand-in, which forwards to a scripted provider.
import { afterAll, beforeAll, expect, it } from "vitest";
import { aiRequests } from "../requests/aiRequests";
import { completion, type ScriptedProvider } from "../../../backend/tests/scriptedProvider";
import {
  signedInClient,
  startBackendWithProvider,
  type LocalBackend,
} from "../../cloud/testing/localBackend";

let provider: ScriptedProvider;
let backend: LocalBackend;

beforeAll(async () => {
  ({ provider, backend } = await startBackendWithProvider());
}, 240_000);
afterAll(async () => {
  await backend?.stop();
  await provider?.stop();
});

it("offers the reply's two additions and its expense for review", async () => {
  const { cloud, store } = await signedInClient(backend);
  cloud.setAIConsent(true);
  store.update((workspace) => ({
    ...workspace,
    settings: {
      ...workspace.settings,
      assistantPermissions: { ...workspace.settings.assistantPermissions, add: true },
    },
  }));
  provider.queue(
    completion({
      content: "Two tasks and your lunch, ready to confirm.",
      actions: [
        { type: "add", task: { title: "Buy milk" } },
        { type: "add", task: { title: "Call the dentist", deadline: "2026-12-18" } },
      ],
      toolActions: [
        {
          type: "add_expense",
          payload: {
            amount: 120,
            currency: "TWD",
            category: "food",
            title: "Lunch",
            direction: "expense",
          },
        },
      ],
    }),
  );

  const result = await aiRequests(cloud).askAssistant(
    "buy milk, call the dentist by Friday, and lunch was 120",
    [],
    "en",
  );

  expect(result.actions.map((action) => action.type)).toEqual(["add", "add"]);
  expect(result.actions[1].task).toEqual({ title: "Call the dentist", deadline: "2026-12-18" });
  expect(result.toolActions).toEqual([
    {
      type: "add_expense",
      payload: {
        amount: 120,
        currency: "TWD",
        category: "food",
        title: "Lunch",
        direction: "expense",
      },
    },
  ]);
  expect(result.content).toBe("Two tasks and your lunch, ready to confirm.");
  const sent = provider.requests[0].body;
  expect(sent.temperature).toBe(0.75);
  expect(sent.messages.at(-1)).toMatchObject({
    role: "user",
    content: "buy milk, call the dentist by Friday, and lunch was 120",
  });
});
