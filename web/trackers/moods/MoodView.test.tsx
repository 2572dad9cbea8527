// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { loadLocale } from "../../shell/localisation";
import { fakeMatchMedia, render, type Rendered } from "../../shell/testing/render";
import { createAccount } from "../../tasks/workspace";
import type { Account } from "../../tasks/workspaceTypes";
import { cloudErrorText } from "../../cloud/cloudErrorText";
import { MoodView, type MoodViewProps } from "./MoodView";

let view: Rendered | undefined;
beforeAll(async () => {
  await loadLocale("en");
  vi.stubGlobal("matchMedia", fakeMatchMedia().matchMedia);
});
afterEach(async () => {
  await view?.unmount();
  view = undefined;
});

const now = () => new Date("2025-03-12T15:00:00");

async function mount(initial: Account, props: Partial<MoodViewProps> = {}) {
  let stored = initial;
  const show = async () => {
    const node = (
      <MoodView
        locale="en"
        account={stored}
        now={now}
        diary={{ owner: "guest", userId: null, cloud: null }}
        onUpdateAccount={(change) => {
          stored = change(stored);
          void show();
        }}
        {...props}
      />
    );
    if (view) await view.rerender(node);
    else view = await render(node);
  };
  await show();
  return () => stored;
}
const query = (selector: string) => view!.container.querySelector(selector) as HTMLElement;
const click = (element: Element) => act(async () => (element as HTMLElement).click());
const byText = (text: string) =>
  [...view!.container.querySelectorAll("button")].find((item) => item.textContent === text)!;

describe("MoodView", () => {
  it("shows a chosen mood's face in the grid and keeps one entry per day", async () => {
    const stored = await mount(createAccount());
    await click(query('.workspace-mood-options [data-mood="happy"]'));
    await click(query('.workspace-mood-options [data-mood="sad"]'));
    expect(stored().moodEntries).toHaveLength(1);
    const cell = query('[data-day="2025-03-12"]');
    expect(cell.dataset.mood).toBe("sad");
    expect(cell.querySelector(".mascot--sad")).not.toBeNull();
    expect(query(".workspace-review-top").textContent).toContain("Sad");
  });

  it("reads — for a month without moods until the user goes back to it", async () => {
    const account = {
      ...createAccount(),
      moodEntries: [{ id: "a", day: "2025-02-20", mood: "happy", note: "", createdAt: "" }],
    };
    await mount(account);
    expect(query(".workspace-review-top").textContent).toContain("—");
    expect(byText("Next month").disabled).toBe(true);
    await click(byText("Previous month"));
    expect(query(".workspace-review-top").textContent).toContain("Happy");
    expect(query('[data-day="2025-03-13"]')).toBeNull();
  });

  it.each([
    // March 2026 begins on a Sunday.
    ["monday", "MTWTFSS", 6],
    ["sunday", "SMTWTFS", 0],
  ] as const)(
    "with the week starting %s, the header and the blank cells follow",
    async (weekStart, header, blanks) => {
      await mount(createAccount(), { weekStart, now: () => new Date("2026-03-12T15:00:00") });
      expect(query(".workspace-mood-weekdays").textContent).toBe(header);
      const grid = query(".workspace-mood-grid");
      expect(grid.children.length - grid.querySelectorAll("button").length).toBe(blanks);
    },
  );

  it("says no portrait is available without a cloud client, and sends this week's counts", async () => {
    await mount(createAccount());
    await click(byText("Weekly Portrait"));
    expect(byText("Generate Weekly Portrait").disabled).toBe(true);
    expect(query(".weekly-portrait-body").textContent).toBe(
      "Sign in to use Dorvo, voice and photo analysis.",
    );
    await view!.unmount();
    view = undefined;
    const ask = vi.fn(async () => "A calm week.");
    const account = {
      ...createAccount(),
      moodEntries: [
        { id: "a", day: "2025-03-01", mood: "happy", note: "", createdAt: "" },
        { id: "b", day: "2025-03-11", mood: "happy", note: "", createdAt: "" },
      ],
    };
    await mount(account, { askWeeklyPortrait: ask });
    await click(byText("Weekly Portrait"));
    await click(byText("Generate Weekly Portrait"));
    expect(ask).toHaveBeenCalledWith(
      "Summarize this week warmly and concisely based on 1 mood logs and 0 completed tasks.",
    );
    expect(query(".weekly-portrait-body").textContent).toBe("A calm week.");
  });

  it("shows a failed portrait as the cloud client's message, not the raw error", async () => {
    const ask = vi.fn(async () => {
      throw new Error("fetch failed: ECONNRESET");
    });
    await mount(createAccount(), { askWeeklyPortrait: ask });
    await click(byText("Weekly Portrait"));
    await click(byText("Generate Weekly Portrait"));
    expect(query(".weekly-portrait-body").textContent).toBe(
      cloudErrorText("en", new Error("fetch failed: ECONNRESET")),
    );
    expect(query(".weekly-portrait-body").textContent).not.toContain("ECONNRESET");
  });

  it("writes recent moods' days as words, with the year only when it differs", async () => {
    await mount({
      ...createAccount(),
      moodEntries: [
        { id: "a", day: "2025-03-11", mood: "happy", note: "", createdAt: "" },
        { id: "b", day: "2024-12-30", mood: "sad", note: "", createdAt: "" },
      ],
    });
    const rows = [...view!.container.querySelectorAll(".workspace-mood-history button")].map(
      (row) => row.textContent!.trim(),
    );
    expect(rows).toEqual(["Tue, Mar 11 · Happy", "Mon, Dec 30, 2024 · Sad"]);
  });
});
