// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fakeMatchMedia, render, type Rendered } from "../../shell/testing/render";
import { createWorkspaceStore, type WorkspaceStore } from "../../tasks/store/workspaceStore";
import { createAccount, createWorkspace } from "../../tasks/workspace";
import type { Account } from "../../tasks/workspaceTypes";
import { MemorySection } from "./MemorySection";
import { PersonaTab, type PersonaTabCloud } from "./PersonaTab";

const ME = "supabase:11111111-2222-4333-8444-555555555555";
const OTHER = "supabase:99999999-2222-4333-8444-555555555555";

const SIGNED_IN = { user: { id: "u1" } };

let view: Rendered;
let store: WorkspaceStore;
let writes: number;

beforeEach(() => {
  vi.stubGlobal("matchMedia", fakeMatchMedia().matchMedia);
});

afterEach(async () => {
  await view?.unmount();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

function makeStore(account: Partial<Account> = {}) {
  const workspace = createWorkspace("en");
  writes = 0;
  store = createWorkspaceStore(
    {
      ...workspace,
      owner: ME,
      accounts: { [ME]: { ...createAccount(), ...account }, [OTHER]: createAccount() },
    },
    async () => {
      writes += 1;
    },
  );
}

function fakeCloud(keyring: string | null = null) {
  const vault = {
    key: keyring,
    read: vi.fn(async () => vault.key),
    write: vi.fn(async (key: string | null) => {
      vault.key = key;
    }),
  };
  const cloud = {
    subscribe: () => () => {},
    getSnapshot: () => SIGNED_IN,
    syncAssistantV3: vi.fn(() => {
      throw new Error("signed out");
    }),
    probeDeepSeekBalance: vi.fn(),
    ownKeyVault: vault,
  };
  return { cloud, vault, tab: cloud as unknown as PersonaTabCloud };
}

const preferences = (owner = ME) =>
  store.getSnapshot().data.accounts[owner].cloudPreferences as Record<string, unknown>;
const settle = () => act(async () => {});
const select = (label: string, value: string) =>
  act(async () => {
    const menu = view.container.querySelector<HTMLSelectElement>(`select[aria-label="${label}"]`)!;
    menu.value = value;
    menu.dispatchEvent(new Event("change", { bubbles: true }));
  });
const click = (name: string) =>
  act(async () => {
    [...view.container.querySelectorAll("button")]
      .find((item) => item.textContent === name || item.getAttribute("aria-label") === name)!
      .dispatchEvent(new MouseEvent("click", { bubbles: true }));
  });

describe("PersonaTab", () => {
  it("stores a persona change, writes the workspace and synchronises at once", async () => {
    makeStore();
    const { cloud, tab } = fakeCloud();
    view = await render(<PersonaTab cloud={tab} store={store} owner={ME} locale="en" />);
    await settle();
    await select("Autonomy", "hands_off");
    await settle();
    expect(preferences()["assistant:v3:persona_and_memory"]).toMatchObject({
      version: 3,
      persona: { autonomyMode: "hands_off" },
    });
    expect(cloud.syncAssistantV3).toHaveBeenCalledTimes(1);
    expect(writes).toBeGreaterThan(0);
  });

  it("stores the outfit without a synchronisation and the thread with one", async () => {
    makeStore({
      cloudPreferences: {
        "assistant:v3:thread_recent": {
          version: 3,
          messages: [{ id: "m", role: "user", content: "hi", createdAt: "2026-12-01T00:00:00Z" }],
          updatedAt: "2026-12-01T00:00:00Z",
        },
      },
    });
    const { cloud, tab } = fakeCloud();
    view = await render(<PersonaTab cloud={tab} store={store} owner={ME} locale="en" />);
    await settle();
    await select("Skin", "maple");
    expect(preferences().dorvoOutfit).toEqual({ skin: "maple", accessory: null });
    expect(cloud.syncAssistantV3).not.toHaveBeenCalled();
    await click("Clear synced thread (1)");
    expect(preferences()["assistant:v3:thread_recent"]).toMatchObject({ messages: [] });
    expect(cloud.syncAssistantV3).toHaveBeenCalledTimes(1);
  });

  it("moves a key kept by an earlier version into the keyring and shows it", async () => {
    makeStore({ ownDeepSeekKey: "sk-legacy" });
    const { vault, tab } = fakeCloud();
    view = await render(<PersonaTab cloud={tab} store={store} owner={ME} locale="en" />);
    await settle();
    expect(vault.key).toBe("sk-legacy");
    expect(Object.hasOwn(store.getSnapshot().data.accounts[ME], "ownDeepSeekKey")).toBe(false);
    const field = view.container.querySelector<HTMLInputElement>("input[type=password]")!;
    expect(field.value).toBe("sk-legacy");
  });

  it("deletes the keyring's key when the field is cleared", async () => {
    makeStore();
    const { vault, tab } = fakeCloud("sk-old");
    view = await render(<PersonaTab cloud={tab} store={store} owner={ME} locale="en" />);
    await settle();
    await click("Clear");
    await settle();
    expect(vault.write).toHaveBeenCalledWith(null);
    expect(vault.key).toBeNull();
  });

  it("writes the keyring one change at a time, so the last key stays", async () => {
    vi.useFakeTimers();
    makeStore();
    const { vault, tab } = fakeCloud();
    let finishFirst = () => {};
    const order: string[] = [];
    vault.write.mockImplementationOnce(async (key) => {
      order.push(`start ${key}`);
      await new Promise<void>((resolve) => (finishFirst = resolve));
      order.push(`end ${key}`);
      vault.key = key;
    });
    vault.write.mockImplementationOnce(async (key) => {
      order.push(`start ${key}`);
      vault.key = key;
    });
    view = await render(<PersonaTab cloud={tab} store={store} owner={ME} locale="en" />);
    await settle();
    for (const key of ["sk-a", "sk-ab"]) {
      await act(async () => {
        const input = view.container.querySelector<HTMLInputElement>("input[type=password]")!;
        Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(input, key);
        input.dispatchEvent(new Event("input", { bubbles: true }));
      });
      await act(async () => void vi.advanceTimersByTime(500));
    }
    expect(order).toEqual(["start sk-a"]);
    await act(async () => finishFirst());
    expect(order).toEqual(["start sk-a", "end sk-a", "start sk-ab"]);
    expect(vault.key).toBe("sk-ab");
  });

  it("drops an edit that waits while the workspace changes owner", async () => {
    vi.useFakeTimers();
    makeStore();
    const { tab } = fakeCloud();
    view = await render(<PersonaTab cloud={tab} store={store} owner={ME} locale="en" />);
    await settle();
    await act(async () => {
      const input = view.container.querySelector<HTMLInputElement>("input")!;
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(input, "Mo");
      input.dispatchEvent(new Event("input", { bubbles: true }));
    });
    await act(async () => {
      store.update((workspace) => ({ ...workspace, owner: OTHER }));
    });
    await view.rerender(<PersonaTab cloud={tab} store={store} owner={OTHER} locale="en" />);
    expect(preferences(ME)).toBeUndefined();
    expect(preferences(OTHER)).toBeUndefined();
  });
});

describe("MemorySection", () => {
  const item = (id: string, text: string) => ({ id, text, updatedAt: "2026-12-01T00:00:00Z" });
  const memory = (items: unknown[], enabled = true) => ({
    version: 1,
    enabled,
    items,
    updatedAt: "2026-12-01T00:00:00Z",
  });

  async function openMemory(stored: unknown) {
    makeStore({ cloudPreferences: { dorvoLongTermMemory: stored } });
    view = await render(<MemorySection store={store} owner={ME} locale="en" />);
  }
  const stored = () => preferences().dorvoLongTermMemory as ReturnType<typeof memory>;
  const toggle = () => view.container.querySelector<HTMLInputElement>("input[role=switch]")!;

  it.each([
    ["21 items", memory(Array.from({ length: 21 }, (_, index) => item(`i${index}`, "x")))],
    ["an item of 161 characters", memory([item("i", "x".repeat(161))])],
    [
      "a document of 8,192 bytes",
      memory(
        [item("i", "x".repeat(160))].concat(
          Array.from({ length: 19 }, (_, index) =>
            item(`${index}`.padEnd(128, "n"), "字".repeat(160)),
          ),
        ),
      ),
    ],
  ])("reads %s as the empty default", async (_, value) => {
    await openMemory(value);
    expect(view.container.querySelector("summary")!.textContent).toBe("Long-term memory (0)");
    expect(view.container.textContent).toContain("No long-term memories saved yet.");
    expect(toggle().checked).toBe(true);
  });

  it("switches the memory off and keeps its items", async () => {
    await openMemory(memory([item("a", "Likes tea")]));
    await act(async () => toggle().click());
    expect(stored()).toMatchObject({ enabled: false, items: [item("a", "Likes tea")] });
    expect(stored().updatedAt).not.toBe("2026-12-01T00:00:00Z");
  });

  it("deletes one item", async () => {
    await openMemory(memory([item("a", "Likes tea"), item("b", "Walks at six")]));
    await click("Delete Likes tea");
    expect(stored().items).toEqual([item("b", "Walks at six")]);
  });

  it.each([
    [false, 2],
    [true, 0],
  ])("clears all items only after the confirm panel (consent %s)", async (consent, left) => {
    const confirm = vi.fn(() => consent);
    vi.stubGlobal("confirm", confirm);
    await openMemory(memory([item("a", "Likes tea"), item("b", "Walks at six")]));
    await click("Clear all memories");
    expect(confirm).toHaveBeenCalledWith("Clear all long-term memories?");
    expect(stored().items).toHaveLength(left);
  });
});
