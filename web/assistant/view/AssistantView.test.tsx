// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DesktopCloudError } from "../../cloud/cloudError";
import { fakeMatchMedia, render, type Rendered } from "../../shell/testing/render";
import { createWorkspaceStore, type WorkspaceStore } from "../../tasks/store/workspaceStore";
import { createWorkspace } from "../../tasks/workspace";
import type { Workspace } from "../../tasks/workspaceTypes";
import type { ChatMessage } from "../../tasks/chatTypes";
import type { ChatTurnResult } from "../chatTurn/chatTurnResult";
import type { ToolActionOutcome } from "../toolActions";
import type { StartVoiceSession } from "../voiceCapture";
import type { AssistantCloud } from "./assistantCloud";
import { AssistantView } from "./AssistantView";

let view: Rendered | undefined;

beforeEach(() => {
  vi.stubGlobal("matchMedia", fakeMatchMedia().matchMedia);
});

afterEach(async () => {
  await view?.unmount();
  view = undefined;
  vi.unstubAllGlobals();
});

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((ok, fail) => {
    resolve = ok;
    reject = fail;
  });
  return { promise, resolve, reject };
}

function consentedWorkspace(): Workspace {
  const document = createWorkspace("en");
  return {
    ...document,
    accounts: { guest: { ...document.accounts.guest, aiConsent: true } },
  };
}

function fakeCloud(signedIn = true) {
  const state = {
    user: signedIn ? { id: "me" } : null,
    ready: true,
    sync: "idle",
    lastSync: null,
    error: null,
  };
  return {
    getSnapshot: () => state,
    subscribe: () => () => {},
    askAssistant: vi.fn<AssistantCloud["askAssistant"]>(),
    readAssistantPhoto: vi.fn<AssistantCloud["readAssistantPhoto"]>(),
    extractText: vi.fn<AssistantCloud["extractText"]>(),
    extractPhoto: vi.fn<AssistantCloud["extractPhoto"]>(),
    transcribeVoice: vi.fn<AssistantCloud["transcribeVoice"]>(),
    syncAssistantV3: vi.fn(async () => {}),
  } as unknown as AssistantCloud & { [K in keyof AssistantCloud]: ReturnType<typeof vi.fn> };
}

interface Harness {
  store: WorkspaceStore;
  cloud: ReturnType<typeof fakeCloud>;
  onToolAction: ReturnType<typeof vi.fn>;
}

async function mount(
  options: {
    signedIn?: boolean;
    document?: Workspace;
    outcomes?: ToolActionOutcome[];
    startVoice?: StartVoiceSession;
  } = {},
): Promise<Harness> {
  const store = createWorkspaceStore(options.document ?? consentedWorkspace(), async () => {});
  const cloud = fakeCloud(options.signedIn ?? true);
  const outcomes = [...(options.outcomes ?? [])];
  const onToolAction = vi.fn(async () => outcomes.shift() ?? "changed");
  view = await render(
    <AssistantView
      cloud={cloud}
      store={store}
      locale="en"
      onSaveTasks={() => {}}
      onSignIn={() => {}}
      onToolAction={onToolAction}
      cloneAttachments={async (_source, target) => target}
      startVoice={options.startVoice ?? (async () => null)}
    />,
  );
  return { store, cloud, onToolAction };
}

const $ = (selector: string) => view!.container.querySelector<HTMLElement>(selector);
const draft = () => $(".cloud-compose textarea") as HTMLTextAreaElement;
const button = (name: string) =>
  [...view!.container.querySelectorAll("button")].find((element) => element.textContent === name)!;
const alertText = () => $("[role=alert]")?.textContent ?? "";
const statusText = () => $(".cloud-feedback")?.textContent ?? "";
const chats = (store: WorkspaceStore) => store.getSnapshot().data.accounts.guest.chats;

async function type(text: string) {
  await act(async () => {
    const setter = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value")!.set!;
    setter.call(draft(), text);
    draft().dispatchEvent(new Event("input", { bubbles: true }));
  });
}

async function click(element: HTMLElement) {
  await act(async () => element.click());
}

async function settle() {
  await act(async () => {
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
}

describe("sending", () => {
  it("stores the first exchange in a new chat dor-vo and shows it", async () => {
    const { store, cloud } = await mount();
    cloud.askAssistant.mockResolvedValue({ content: "Happy to help.", actions: [] });
    expect(view!.container.textContent).toContain("What would you like to do today?");
    await type("Plan my week");
    await click(button("Send"));
    await settle();
    expect(cloud.askAssistant).toHaveBeenCalledWith(
      "Plan my week",
      [],
      "en",
      expect.any(AbortSignal),
    );
    expect(chats(store)).toEqual([
      expect.objectContaining({ id: "dor-vo", title: "Plan my week" }),
    ]);
    const rows = [...view!.container.querySelectorAll(".cloud-message")].map(
      (row) => row.textContent,
    );
    expect(rows).toEqual(["Plan my week", "Happy to help."]);
    expect(draft().value).toBe("");
  });

  it("sends 12,000 characters", async () => {
    const { cloud } = await mount();
    cloud.askAssistant.mockResolvedValue({ content: "ok", actions: [] });
    await type("x".repeat(12_000));
    expect(draft().maxLength).toBe(12_000);
    await click(button("Send"));
    await settle();
    expect(cloud.askAssistant.mock.calls[0][0]).toHaveLength(12_000);
  });

  it("answers a message synchronised meanwhile with a conflict, keeping both texts in the draft", async () => {
    const { store, cloud } = await mount();
    const reply = deferred<ChatTurnResult>();
    cloud.askAssistant.mockReturnValue(reply.promise);
    await type("Plan my week");
    await click(button("Send"));
    await type("and call mum");
    const phone: ChatMessage = {
      id: "from-phone",
      role: "user",
      content: "Hi from the phone",
      createdAt: new Date().toISOString(),
    };
    await act(async () =>
      store.update((document) => ({
        ...document,
        accounts: {
          guest: {
            ...document.accounts.guest,
            chats: [{ id: "dor-vo", title: "t", messages: [phone], updatedAt: phone.createdAt }],
          },
        },
      })),
    );
    reply.resolve({ content: "ok", actions: [] });
    await settle();
    expect(alertText()).toBe("The data changed or the request already exists. Refresh and retry.");
    expect(chats(store)[0].messages).toEqual([phone]);
    expect(draft().value).toBe("Plan my week\nand call mum");
  });

  it("stops with the consent text when consent is withdrawn while the request runs", async () => {
    const { store, cloud } = await mount();
    const reply = deferred<ChatTurnResult>();
    cloud.askAssistant.mockReturnValue(reply.promise);
    await type("Plan my week");
    await click(button("Send"));
    await act(async () =>
      store.update((document) => ({
        ...document,
        accounts: { guest: { ...document.accounts.guest, aiConsent: false } },
      })),
    );
    reply.resolve({ content: "ok", actions: [] });
    await settle();
    expect(alertText()).toBe("Allow AI data processing first.");
    expect(chats(store)).toEqual([]);
  });

  it("puts the text back on Stop, stores nothing and ignores the late reply", async () => {
    const { store, cloud } = await mount();
    const reply = deferred<ChatTurnResult>();
    cloud.askAssistant.mockReturnValue(reply.promise);
    await type("Plan my week");
    await click(button("Send"));
    expect($(".cloud-typing")?.textContent).toContain("Listening…");
    await click(button("Stop"));
    expect(draft().value).toBe("Plan my week");
    reply.resolve({ content: "late", actions: [] });
    await settle();
    expect(chats(store)).toEqual([]);
    expect(alertText()).toBe("");
  });

  it("ignores a second send while a request runs", async () => {
    const { cloud } = await mount();
    cloud.askAssistant.mockReturnValue(new Promise(() => {}));
    await type("one");
    await act(async () => {
      draft().dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
    });
    await type("two");
    await act(async () => {
      draft().dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
    });
    expect(cloud.askAssistant).toHaveBeenCalledTimes(1);
  });
});

describe("photos", () => {
  const choose = async (file: File) => {
    const input = $("input[type=file]") as HTMLInputElement;
    await click(button("Analyze photo"));
    Object.defineProperty(input, "files", { value: [file], configurable: true });
    await act(async () => input.dispatchEvent(new Event("change", { bubbles: true })));
  };

  it.each([
    ["a GIF", new File(["x"], "a.gif", { type: "image/gif" })],
    ["an empty file", new File([], "a.png", { type: "image/png" })],
  ])("refuses %s with the input text", async (_name, file) => {
    await mount();
    await choose(file);
    expect(alertText()).toBe("Check the input and retry.");
    expect($(".cloud-photo-chip")).toBeNull();
  });

  it("answers a photo without caption with the reading's own reply, without a chat request", async () => {
    vi.stubGlobal(
      "URL",
      Object.assign(URL, { createObjectURL: () => "blob:preview", revokeObjectURL: () => {} }),
    );
    const { store, cloud } = await mount();
    cloud.readAssistantPhoto.mockResolvedValue({
      reply: "A receipt for lunch.",
      evidence: "receipt, 12 USD",
      needsAssistant: false,
    });
    await choose(new File(["jpeg"], "receipt.jpg", { type: "image/jpeg" }));
    expect($(".cloud-photo-chip")?.textContent).toContain("receipt.jpg");
    expect(draft().maxLength).toBe(1_000);
    await click(button("Send"));
    await settle();
    expect(cloud.askAssistant).not.toHaveBeenCalled();
    const [user, answer] = chats(store)[0].messages;
    expect(user.content).toBe("receipt, 12 USD");
    expect(chats(store)[0].title).toBe("Message image");
    expect(answer.content).toBe("A receipt for lunch.");
  });
});

describe("tool actions", () => {
  const withTools: ChatTurnResult = {
    content: "Noted.",
    actions: [],
    toolActions: [
      { type: "add_expense", payload: { title: "Lunch", amount: 12 } },
      { type: "add_memo", payload: { title: "Call back" } },
    ],
  };

  it.each<[string, ToolActionOutcome[], string]>([
    ["all changed", ["changed", "changed"], "Changes applied. You can edit or undo in Tasks."],
    ["one did nothing", ["changed", "unchanged"], ""],
    ["one failed", ["failed", "changed"], ""],
  ])("confirms in reply order; %s", async (_name, outcomes, status) => {
    const { cloud, onToolAction } = await mount({ outcomes });
    cloud.askAssistant.mockResolvedValue(withTools);
    await type("Lunch was 12 dollars");
    await click(button("Send"));
    await settle();
    expect($(".cloud-review")?.textContent).toContain("Add expense · Lunch");
    expect($(".cloud-review")?.textContent).toContain("These changes cannot be undone here.");
    await click(button("Confirm changes"));
    await settle();
    expect(onToolAction.mock.calls.map(([action]) => action.type)).toEqual([
      "add_expense",
      "add_memo",
    ]);
    expect(statusText()).toBe(status);
    expect($(".cloud-review")).toBeNull();
  });

  it("keeps the list when a later reply has none", async () => {
    const { cloud } = await mount();
    cloud.askAssistant.mockResolvedValueOnce(withTools);
    cloud.askAssistant.mockResolvedValueOnce({ content: "Anything else?", actions: [] });
    await type("Lunch");
    await click(button("Send"));
    await settle();
    await type("Thanks");
    await click(button("Send"));
    await settle();
    expect($(".cloud-review")?.textContent).toContain("Add memo · Call back");
  });
});

describe("voice", () => {
  it("ends a recording after 60 seconds and appends its transcript to the draft", async () => {
    vi.useFakeTimers();
    try {
      const cancel = vi.fn();
      const finish = vi.fn(async () => "call the plumber");
      await mount({ startVoice: async () => ({ finish, cancel }) });
      await type("Today:");
      await click(button("Voice input"));
      expect(button("Stop recording").className).toBe("cloud-recording");
      expect(draft().disabled).toBe(true);
      expect(view!.container.textContent).toContain("Listening…");
      await act(async () => {
        vi.advanceTimersByTime(60_000);
      });
      await act(async () => {
        await vi.runOnlyPendingTimersAsync();
      });
      expect(finish).toHaveBeenCalledTimes(1);
      expect(draft().value).toBe("Today:\ncall the plumber");
      expect(cancel).not.toHaveBeenCalled();
    } finally {
      vi.useRealTimers();
    }
  });
});

describe("without sign-in", () => {
  it("says how to sign in and keeps the inputs off", async () => {
    await mount({ signedIn: false });
    expect(view!.container.textContent).toContain(
      "Sign in to use Dorvo, voice and photo analysis.",
    );
    expect((button("Voice input") as HTMLButtonElement).disabled).toBe(true);
    expect((button("Send") as HTMLButtonElement).disabled).toBe(true);
  });
});

it("maps a cloud failure to its text", async () => {
  const { cloud } = await mount();
  cloud.askAssistant.mockRejectedValue(new DesktopCloudError("network"));
  await type("Plan");
  await click(button("Send"));
  await settle();
  expect(alertText()).toBe("Could not connect. Check your network and retry.");
  expect(draft().value).toBe("Plan");
});
