// @vitest-environment jsdom
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { render, type Rendered } from "../../shell/testing/render";
import { taskDefaults } from "../../tasks/taskRecord";
import type { Task } from "../../tasks/taskTypes";
import type { Wish } from "../wishes/wishlist";
import { HabitsWishlistView } from "./HabitsWishlistView";

let view: Rendered | undefined;
afterEach(async () => {
  await view?.unmount();
  view = undefined;
});

let clock = new Date("2025-03-12T15:00:00");
const now = () => clock;

async function mount(tasks: Task[], wishlist: unknown = []) {
  const state = { tasks, wishlist, converted: [] as Wish[] };
  const show = async () => {
    const node = (
      <HabitsWishlistView
        locale="en"
        tasks={state.tasks}
        wishlist={state.wishlist}
        now={now}
        onUpdateTaskCheckIns={(id, checkIns) => {
          state.tasks = state.tasks.map((task) => (task.id === id ? { ...task, checkIns } : task));
          void show();
        }}
        onUpdateWishlist={(change) => {
          state.wishlist = change(state.wishlist);
          void show();
        }}
        onConvertWishToGoal={(wish) => state.converted.push(wish)}
      />
    );
    if (view) await view.rerender(node);
    else view = await render(node);
  };
  await show();
  return state;
}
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
});
