// @vitest-environment jsdom
import { act, useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { render, type Rendered } from "../../shell/testing/render";
import { taskDefaults } from "../../tasks/taskRecord";
import type { Task } from "../../tasks/taskTypes";
import type { PhotoAttachments } from "../photos/photoStore";
import type { Wish } from "../wishes/wishlist";
import { HabitsWishlistView } from "./HabitsWishlistView";

let view: Rendered | undefined;
afterEach(async () => {
  await view?.unmount();
  view = undefined;
});

let clock = new Date("2025-03-12T15:00:00");
const now = () => clock;

// The stored tasks and wish list live outside the view: a host component holds them and
// hands the view each stored version.
async function mount(tasks: Task[], wishlist: unknown = []) {
  const state = { tasks, wishlist, converted: [] as Wish[] };
  function Host() {
    const [, redraw] = useState(0);
    return (
      <HabitsWishlistView
        locale="en"
        tasks={state.tasks}
        wishlist={state.wishlist}
        now={now}
        owner="guest"
        userId={null}
        cloud={null}
        attachments={attachments}
        onUpdateTaskCheckIns={(id, checkIns) => {
          state.tasks = state.tasks.map((task) => (task.id === id ? { ...task, checkIns } : task));
          redraw((n) => n + 1);
        }}
        onUpdateWishlist={(change) => {
          state.wishlist = change(state.wishlist);
          redraw((n) => n + 1);
        }}
        onConvertWishToGoal={(wish) => state.converted.push(wish)}
      />
    );
  }
  view = await render(<Host />);
  return state;
}

// The local attachment store, kept in memory.
const kept = new Map<string, Blob>();
const attachments: PhotoAttachments = {
  async saveLocalAttachment(owner, folder, id, blob) {
    kept.set(`${owner}/${folder}/${id}`, blob);
  },
  async readLocalAttachment(owner, folder, id) {
    return kept.get(`${owner}/${folder}/${id}`)!;
  },
};
URL.createObjectURL = (blob: Blob) => `blob:test/${blob.size}`;
URL.revokeObjectURL = () => {};

const button = (label: string) =>
  [...view!.container.querySelectorAll("button")].find(
    (item) => item.textContent?.startsWith(label) || item.getAttribute("aria-label") === label,
  ) as HTMLButtonElement;
const click = (label: string) => act(async () => button(label).click());
async function fill(placeholder: string, value: string) {
  await act(async () => {
    const input = view!.container.querySelector(
      `[placeholder="${placeholder}"]`,
    ) as HTMLInputElement;
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(input, value);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

describe("HabitsWishlistView", () => {
  it("checks in, raising today's count and the streak, and undoes the latest", async () => {
    const yesterday = new Date("2025-03-11T09:00:00").toISOString();
    const habit = { ...taskDefaults("h", ""), title: "Read", checkIns: [yesterday] };
    const state = await mount([habit, { ...taskDefaults("x", ""), title: "plain" }]);
    const count = () => view!.container.querySelector(".habit-count")?.textContent;
    expect(count()).toBe("0/1 · 1d streak");
    expect(view!.container.querySelectorAll(".habit-card")).toHaveLength(1);
    await click("Check in");
    expect(count()).toBe("1/1 · 2d streak");
    clock = new Date("2025-03-12T16:00:00");
    await click("Check in");
    await click("Undo");
    expect(state.tasks[0].checkIns).toHaveLength(2);
    expect(count()).toBe("1/1 · 2d streak");
  });

  it("adds a wish, converts it to a goal and deletes it, keeping the deletion stored", async () => {
    vi.stubGlobal("crypto", { randomUUID: () => "w-1" });
    const state = await mount(
      [],
      [{ id: "old", title: "Kept", category: "travel", updatedAt: "2025-01-01T00:00:00Z" }],
    );
    await click("Wishlist");
    await click("Add Wish");
    expect(view!.container.querySelectorAll(".wish-card")).toHaveLength(1);
    await fill("Wish title", "  Learn the cello ");
    await click("Add Wish");
    expect(button("Wishlist").textContent).toBe("Wishlist (2)");
    await click("Convert to Goal");
    expect(state.converted.map((wish) => wish.title)).toEqual(["Learn the cello"]);
    expect(button("Goal linked").disabled).toBe(true);
    await act(async () =>
      (view!.container.querySelector('[aria-label="Delete wish"]') as HTMLButtonElement).click(),
    );
    expect(button("Wishlist").textContent).toBe("Wishlist (1)");
    expect(state.wishlist).toEqual(
      expect.arrayContaining([
        expect.objectContaining({
          id: "w-1",
          convertedGoalId: "w-1",
          deletedAt: clock.toISOString(),
        }),
      ]),
    );
    vi.unstubAllGlobals();
  });

  it("keeps a wish photo added while signed out on this computer and shows it on the card", async () => {
    const state = await mount(
      [],
      [{ id: "w", title: "Kyoto", category: "travel", updatedAt: "2025-01-01T00:00:00Z" }],
    );
    await click("Wishlist");
    const input = view!.container.querySelector(".wish-card input[type=file]") as HTMLInputElement;
    const file = new File([new Uint8Array(7)], "", { type: "image/jpeg" });
    Object.defineProperty(input, "files", { value: [file], configurable: true });
    await act(async () => {
      input.dispatchEvent(new Event("change", { bubbles: true }));
    });
    await act(async () => {});
    const [wish] = state.wishlist as Wish[];
    const [photo] = wish.photos!;
    expect(photo.fileName).toBe(`${photo.id}.jpg`);
    expect(photo.localUri).toBe(`desktop/guest/wish-photos/${photo.id}`);
    expect(wish.updatedAt).toBe(clock.toISOString());
    expect(kept.get(`guest/wish-photos/${photo.id}`)).toBe(file);
    expect(view!.container.querySelector(".wish-photos-row img")?.getAttribute("src")).toBe(
      "blob:test/7",
    );
  });
});
