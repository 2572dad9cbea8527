// @vitest-environment jsdom
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { DesktopCloudError } from "../../cloud/cloudError";
import { render, type Rendered } from "../../shell/testing/render";
import { SpacesPanel, type SpaceProcedure } from "./SpacesPanel";

let view: Rendered | undefined;
afterEach(async () => {
  await view?.unmount();
  view = undefined;
});

const HOME = {
  id: "s1",
  name: "Home",
  emoji: "🏡",
  members: [{ userId: "me" }, { userId: "you" }],
  items: [{ id: "i1", title: "Milk", done: false }],
  chores: [{ id: "c1", title: "Dishes" }],
  countdowns: [],
};

interface Backend {
  calls: [string, Record<string, unknown>][];
  rpc: SpaceProcedure;
  answer(procedure: string, reply: (args: Record<string, unknown>) => unknown): void;
}

function backend(group: unknown = { spaces: [HOME] }, couple: unknown = {}): Backend {
  const calls: Backend["calls"] = [];
  const answers = new Map<string, (args: Record<string, unknown>) => unknown>([
    ["group_get_state", () => group],
    ["couple_get_state", () => couple],
  ]);
  return {
    calls,
    rpc: async (procedure, args) => {
      calls.push([procedure, args]);
      const reply = answers.get(procedure);
      return reply ? reply(args) : { spaces: [HOME] };
    },
    answer: (procedure, reply) => answers.set(procedure, reply),
  };
}

async function mount(server: Backend, extra: Partial<Parameters<typeof SpacesPanel>[0]> = {}) {
  view = await render(
    <SpacesPanel
      userId="me"
      rpc={server.rpc}
      locale="en"
      todayDone={2}
      todayTotal={5}
      today={() => "2026-05-04"}
      {...extra}
    />,
  );
  await settle();
  return view.container;
}

const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));

function field(root: HTMLElement, label: string): HTMLInputElement {
  return root.querySelector(`input[aria-label="${label}"]`) as HTMLInputElement;
}

function button(root: HTMLElement, text: string): HTMLButtonElement {
  const found = [...root.querySelectorAll("button")].find(
    (item) => item.textContent === text || item.getAttribute("aria-label") === text,
  );
  if (!found) throw new Error(`no button ${text}`);
  return found;
}

async function type(input: HTMLInputElement, value: string) {
  await act(async () => {
    const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
    setter.call(input, value);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

async function click(target: HTMLElement) {
  await act(async () => target.click());
  await settle();
}

describe("SpacesPanel", () => {
  it("signed out shows only the sign-in card and calls nothing", async () => {
    const server = backend();
    view = await render(
      <SpacesPanel userId={null} rpc={server.rpc} locale="zh-TW" todayDone={0} todayTotal={0} />,
    );
    await settle();
    expect(view.container.textContent).toBe("共同空間與情侶空間請登入後使用");
    expect(server.calls).toEqual([]);
  });

  it("loads both states and selects the first space", async () => {
    const root = await mount(backend());
    expect(root.querySelector(".space-selector .is-active")?.textContent).toBe("🏡 Home");
    expect(root.querySelector(".space-detail-box h3")?.textContent).toBe("Home (2)");
    expect(button(root, "Group Spaces (1)")).toBeTruthy();
  });

  it.each([
    ["New group name", "Create", "   ", true],
    ["New group name", "Create", "Flat", false],
    ["Group invite code", "Join", " !? ", true],
    ["Group invite code", "Join", "ab-1", false],
  ])("%s %j: %s disabled is %s", async (label, action, text, disabled) => {
    const root = await mount(backend());
    await type(field(root, label), text);
    expect(button(root, action).disabled).toBe(disabled);
  });

  it("a countdown needs a title and a date", async () => {
    const root = await mount(backend());
    const add = button(root, "Add · Title");
    await type(field(root, "Title"), "Trip");
    expect(add.disabled).toBe(true);
    await type(field(root, "Date"), "2026-08-01");
    expect(add.disabled).toBe(false);
  });

  it("while an action runs, create and refresh wait; invite, leave and rows stay enabled", async () => {
    const server = backend();
    let finish: (value: unknown) => void = () => {};
    server.answer("group_add_items", () => new Promise((resolve) => (finish = resolve)));
    const root = await mount(server);
    await type(field(root, "New group name"), "Flat");
    await type(field(root, "Add list item"), "Eggs");
    await act(async () => button(root, "Add · Add list item").click());
    expect(button(root, "Create").disabled).toBe(true);
    expect(button(root, "Refresh").disabled).toBe(true);
    expect(button(root, "Invite Code").disabled).toBe(false);
    expect(button(root, "Leave group").disabled).toBe(false);
    expect(button(root, "Done").disabled).toBe(false);
    expect((root.querySelector("input[type=checkbox]") as HTMLInputElement).disabled).toBe(false);
    await act(async () => finish({ spaces: [HOME] }));
    await settle();
    expect(button(root, "Create").disabled).toBe(false);
  });

  it("a failure keeps what was typed and shows the error text; success clears it", async () => {
    const server = backend();
    server.answer("group_request_join", () => Promise.reject(new DesktopCloudError("conflict")));
    const root = await mount(server);
    await type(field(root, "Group invite code"), "ab 12");
    await click(button(root, "Join"));
    expect(field(root, "Group invite code").value).toBe("ab 12");
    expect(root.querySelector(".cloud-error")?.textContent).toBe(
      "The data changed or the request already exists. Refresh and retry.",
    );
    expect(server.calls.at(-1)).toEqual(["group_request_join", { p_code: "AB12" }]);

    server.answer("group_request_join", () => ({ spaces: [HOME] }));
    await click(button(root, "Join"));
    expect(field(root, "Group invite code").value).toBe("");
    expect(root.querySelector(".cloud-feedback")?.textContent).toBe("Join requested");
    expect(root.querySelector(".cloud-error")?.textContent).toBe("");
  });

  it("marks a duty done on the day the panel calls today", async () => {
    const server = backend();
    const root = await mount(server);
    await click(button(root, "Done"));
    expect(server.calls.at(-1)).toEqual([
      "group_set_chore_done",
      { p_id: "c1", p_period: "2026-05-04", p_done: true },
    ]);
  });

  it("asks before leaving; after leaving the first remaining space is selected", async () => {
    const OTHER = { ...HOME, id: "s2", name: "Office", emoji: "🏢" };
    const server = backend({ spaces: [HOME, OTHER] });
    server.answer("group_leave", () => ({ spaces: [OTHER] }));
    const confirm = vi.fn().mockReturnValueOnce(false).mockReturnValueOnce(true);
    const root = await mount(server, { confirm });
    await click(button(root, "Leave group"));
    expect(confirm).toHaveBeenCalledWith("Leave this group?");
    expect(server.calls.some(([name]) => name === "group_leave")).toBe(false);
    await click(button(root, "Leave group"));
    expect(server.calls.at(-1)).toEqual(["group_leave", { p_space: "s1" }]);
    expect(root.querySelector(".space-selector .is-active")?.textContent).toBe("🏢 Office");
    expect(root.querySelector(".cloud-feedback")?.textContent).toBe("Left group");
  });

  it("a couple action's answer is the new state; an answer that is no object reloads", async () => {
    const paired = {
      space: { id: "c1", paired: true },
      partner: { displayName: "Lin" },
      items: [],
    };
    const server = backend({ spaces: [] }, paired);
    server.answer("couple_send_nudge", () => null);
    server.answer("couple_publish_status", () => ({
      ...paired,
      items: [{ id: "x", title: "Tea" }],
    }));
    const root = await mount(server);
    await click(button(root, "Couple Space"));
    expect(root.querySelector(".couple-active-box h3")?.textContent).toBe("With Lin");

    const loads = server.calls.length;
    await click(button(root, "Miss You"));
    expect(server.calls.slice(loads).map(([name]) => name)).toEqual([
      "couple_send_nudge",
      "group_get_state",
      "couple_get_state",
    ]);

    await type(field(root, "Today's mood"), "");
    await click(button(root, "Update Today Status"));
    expect(server.calls.at(-1)).toEqual([
      "couple_publish_status",
      {
        p_day: "2026-05-04",
        p_mood: "😊",
        p_done: 2,
        p_total: 5,
        p_is_pro: true,
        p_locale: "en",
      },
    ]);
    expect(root.querySelector(".couple-active-box")?.textContent).toContain("Tea");
  });

  it("ending the pairing asks first", async () => {
    const server = backend({ spaces: [] }, { space: { id: "c1", paired: true } });
    const confirm = vi.fn(() => false);
    const root = await mount(server, { confirm, locale: "zh-TW" });
    await click(button(root, "情侶空間"));
    await click(button(root, "解除配對"));
    expect(confirm).toHaveBeenCalledWith("要解除配對嗎？");
    expect(server.calls.some(([name]) => name === "couple_leave")).toBe(false);
  });
});
