// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fakeMatchMedia, render, type Rendered } from "../../shell/testing/render";
import type { AssistantProfile, AssistantThread } from "../../cloud/documents/assistantDocuments";
import type { BalanceProbe } from "../requests/aiCalls";
import type { Outfit } from "./outfit";
import { PersonaSettings, type PersonaSettingsProps } from "./PersonaSettings";

let view: Rendered;

beforeEach(() => {
  vi.stubGlobal("matchMedia", fakeMatchMedia().matchMedia);
});

afterEach(async () => {
  await view?.unmount();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

const TWENTY = Array.from({ length: 20 }, (_, index) => `rule ${index + 1}`);

type Stored = Partial<
  Pick<PersonaSettingsProps, "locale" | "profile" | "thread" | "outfit" | "ownKey">
>;

async function open(stored: Stored = {}, probe?: unknown, keyringFails = false) {
  const props = {
    cloud: { probeDeepSeekBalance: vi.fn(async (_key: string) => probe as BalanceProbe) },
    locale: "en",
    profile: undefined,
    thread: undefined,
    outfit: undefined,
    ownKey: "",
    onProfileChange: vi.fn<(profile: AssistantProfile) => void>(),
    onThreadChange: vi.fn<(thread: AssistantThread) => void>(),
    onOutfitChange: vi.fn<(outfit: Outfit) => void>(),
    onKeyChange: vi.fn(async (_key: string) => {
      if (keyringFails) throw new Error("keyring");
    }),
    ...stored,
  };
  view = await render(<PersonaSettings {...props} />);
  return props;
}

const field = (label: string) =>
  view.container.querySelector<HTMLInputElement>(`input[aria-label="${label}"]`)!;
const menu = (label: string) =>
  view.container.querySelector<HTMLSelectElement>(`select[aria-label="${label}"]`)!;
const button = (name: string) =>
  [...view.container.querySelectorAll("button")].find(
    (item) => item.textContent === name || item.getAttribute("aria-label") === name,
  );
const text = () => view.container.textContent ?? "";

const type = (label: string, value: string) =>
  act(async () => {
    const input = field(label);
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(input, value);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
const choose = (label: string, value: string) =>
  act(async () => {
    const select = menu(label);
    select.value = value;
    select.dispatchEvent(new Event("change", { bubbles: true }));
  });
const click = (name: string) =>
  act(async () => {
    button(name)!.dispatchEvent(new MouseEvent("click", { bubbles: true }));
  });
const submit = (selector: string) =>
  act(async () => {
    view.container
      .querySelector(selector)!
      .dispatchEvent(new Event("submit", { bubbles: true, cancelable: true }));
  });
const pause = (ms: number) => act(async () => void vi.advanceTimersByTime(ms));

describe("typing", () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });

  it("stores the persona once typing pauses, with the text as typed", async () => {
    const props = await open();
    for (const value of ["D", "Do", "Dor", " Dorvo "]) {
      await type("Assistant name", value);
      await pause(200);
    }
    expect(props.onProfileChange).not.toHaveBeenCalled();
    await pause(300);
    expect(props.onProfileChange).toHaveBeenCalledTimes(1);
    expect(props.onProfileChange.mock.calls[0][0].persona.callName).toBe(" Dorvo ");
  });

  it("writes a waiting edit when the tab closes", async () => {
    const props = await open();
    await type("Call you", "Captain");
    await view.unmount();
    expect(props.onProfileChange).toHaveBeenCalledTimes(1);
    expect(props.onProfileChange.mock.calls[0][0].persona.userTitle).toBe("Captain");
  });

  it("writes a menu choice at once, together with the text typed before it", async () => {
    const props = await open();
    await type("Assistant name", "Mo");
    await choose("Autonomy", "hands_off");
    expect(props.onProfileChange).toHaveBeenCalledTimes(1);
    expect(props.onProfileChange.mock.calls[0][0].persona).toMatchObject({
      callName: "Mo",
      autonomyMode: "hands_off",
    });
    await pause(1000);
    expect(props.onProfileChange).toHaveBeenCalledTimes(1);
  });

  it("hands the key to the keyring once typing pauses, never a part of it", async () => {
    const props = await open();
    for (const value of ["s", "sk", "sk-", "sk-abc"]) {
      await type("Own DeepSeek API Key", value);
      await pause(100);
    }
    await pause(500);
    expect(props.onKeyChange.mock.calls).toEqual([["sk-abc"]]);
  });
});

describe("the persona", () => {
  it("stamps every change with its time and shows the stored traits", async () => {
    const props = await open({
      profile: { persona: { styleTraits: { humor: 12.6 }, updatedAt: "2020-01-01T00:00:00Z" } },
    });
    const humor = [...view.container.querySelectorAll(".trait-row")][3];
    expect(humor.textContent).toBe("Humor13");
    await choose("Autonomy", "auto_safe");
    const stored = props.onProfileChange.mock.calls[0][0];
    expect(stored.persona.updatedAt).toBe(stored.updatedAt);
    expect(Date.parse(stored.updatedAt)).toBeGreaterThan(Date.parse("2026-01-01"));
  });

  it.each([
    ["a blank rule does nothing", [], "   ", 0, []],
    ["a rule is trimmed and the field cleared", ["a"], "  b ", 1, ["a", "b"]],
    ["a twenty-first rule is not kept", TWENTY, "extra", 0, TWENTY],
  ])("%s", async (_, rules, typed, writes, shown) => {
    const props = await open({ profile: { persona: { pinnedRules: rules } } });
    await type("Add standing rule", typed);
    await submit(".persona-rule-form");
    expect(props.onProfileChange).toHaveBeenCalledTimes(writes);
    const listed = [...view.container.querySelectorAll(".persona-rule")].map(
      (row) => row.textContent,
    );
    expect(listed).toEqual(shown);
    if (writes) expect(field("Add standing rule").value).toBe("");
  });

  it("removes the rule whose button was pressed", async () => {
    const props = await open({ profile: { persona: { pinnedRules: ["a", "b", "c"] } } });
    await click("Remove b");
    expect(props.onProfileChange.mock.calls[0][0].persona.pinnedRules).toEqual(["a", "c"]);
  });
});

describe("the synced thread", () => {
  it("clears the messages of every device up to now", async () => {
    const messages = ["1", "2"].map((id) => ({
      id,
      role: "user",
      content: id,
      createdAt: "2026-12-01T00:00:00Z",
    }));
    const props = await open({ thread: { messages, updatedAt: "2026-12-01T00:00:00Z" } });
    await click("Clear synced thread (2)");
    const cleared = props.onThreadChange.mock.calls[0][0];
    expect(cleared).toEqual({
      version: 3,
      messages: [],
      clearedAt: cleared.updatedAt,
      updatedAt: cleared.updatedAt,
    });
    expect(text()).toContain("Cleared thread");
    expect(button("Clear synced thread (2)")).toBeUndefined();
  });

  it("offers no clearing for an empty thread", async () => {
    await open({ thread: { messages: [] } });
    expect(text()).not.toContain("Clear synced thread");
  });
});

describe("outfits", () => {
  const nine = { skin: "soda", accessory: "redScarf", accessories: Array(9).fill("santaHat") };

  it("stores only the skin and no accessory when the stored outfit is not valid", async () => {
    const props = await open({ outfit: nine });
    expect(menu("Skin").value).toBe("soda");
    await choose("Skin", "gold");
    expect(props.onOutfitChange).toHaveBeenCalledWith({ skin: "gold", accessory: null });
    expect(view.container.querySelector("img")!.getAttribute("alt")).toBe("Dorvo");
  });

  it("drops the accessory list when an accessory is chosen, and stores null for none", async () => {
    const props = await open({
      outfit: { skin: "sakura", accessory: null, accessories: ["bunnyEars"] },
    });
    await choose("Accessory", "chefHat");
    await choose("Accessory", "");
    expect(props.onOutfitChange.mock.calls).toEqual([
      [{ skin: "sakura", accessory: "chefHat" }],
      [{ skin: "sakura", accessory: null }],
    ]);
  });
});

describe("the own key", () => {
  it("shows the keyring's key and deletes it at once with Clear", async () => {
    const props = await open({ ownKey: "sk-stored" });
    expect(field("Own DeepSeek API Key").value).toBe("sk-stored");
    await click("Clear");
    expect(props.onKeyChange.mock.calls).toEqual([[""]]);
    expect(field("Own DeepSeek API Key").value).toBe("");
    expect(button("Clear")).toBeUndefined();
  });

  it.each([
    ["shows the key once the keyring answers", "", "sk-late"],
    ["keeps what the user typed before the keyring answered", "sk-typed", "sk-typed"],
  ])("%s", async (_, typed, shown) => {
    const props = await open({ ownKey: null });
    if (typed) await type("Own DeepSeek API Key", typed);
    await view.rerender(<PersonaSettings {...props} ownKey="sk-late" />);
    expect(field("Own DeepSeek API Key").value).toBe(shown);
  });

  it("does not check the balance of a blank key", async () => {
    const props = await open({ ownKey: "   " });
    await click("Check Balance");
    expect(props.cloud.probeDeepSeekBalance).not.toHaveBeenCalled();
  });

  it.each([
    [{ ok: true, isAvailable: true, totalBalance: "12.50", currency: "CNY" }, "CNY 12.50", ""],
    [{ ok: true, isAvailable: true, totalBalance: "", currency: "" }, "USD 0", ""],
    [{ ok: false, error: "HTTP 401" }, "", "HTTP 401"],
    [{ ok: false, error: "" }, "", "Failed"],
  ])("shows the balance probe's answer %#", async (probe, balance, error) => {
    const props = await open({ ownKey: " sk-own " }, probe);
    await click("Check Balance");
    expect(props.cloud.probeDeepSeekBalance).toHaveBeenCalledWith("sk-own");
    expect(view.container.querySelector(".own-ai-key [role=status]")?.textContent ?? "").toBe(
      balance,
    );
    expect(view.container.querySelector(".own-ai-key [role=alert]")?.textContent ?? "").toBe(error);
  });

  it("says so when the keyring does not take the key", async () => {
    await open({ ownKey: "sk-x" }, undefined, true);
    await click("Clear");
    expect(text()).toContain("The key could not be saved in the keyring.");
  });
});

describe("texts", () => {
  it.each([
    ["zh-TW", "多爾沃 v3 人設與裝扮", "多爾沃暱稱"],
    ["zh-CN", "多尔沃 v3 人设与装扮", "多尔沃昵称"],
    ["fr", "Dorvo v3 Persona & Outfits", "Assistant name"],
  ])("%s", async (locale, heading, placeholder) => {
    const { simplifiedPhrases } = await import("../../shell/localisation/simplified");
    await simplifiedPhrases.load(locale);
    await open({ locale });
    expect(view.container.querySelector("h2")!.textContent).toBe(heading);
    expect(view.container.querySelector("input")!.placeholder).toBe(placeholder);
  });
});
