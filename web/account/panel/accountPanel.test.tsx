// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { loadLocale } from "../../shell/localisation";
import { fakeMatchMedia, render, type Rendered } from "../../shell/testing/render";
import { AccountPanel } from "../AccountPanel";
import {
  fakeCloud,
  on,
  settle,
  signedInFake as signedIn,
  USER_ID,
} from "../../cloud/testing/fakeCloud";
import { PrivacyLinkedCard } from "./PrivacyLinkedCard";
import { SyncCard } from "./SyncCard";

let view: Rendered | undefined;
beforeAll(() => Promise.all(["en", "zh-CN"].map(loadLocale)));
afterEach(async () => {
  await view?.unmount();
  view = undefined;
  vi.unstubAllGlobals();
});

describe("the profile focus request", () => {
  it.each([
    [false, "smooth"],
    [true, "auto"],
  ])(
    "with reduced motion %s scrolls the profile card to the top (%s)",
    async (reduced, behavior) => {
      vi.stubGlobal(
        "matchMedia",
        fakeMatchMedia({ "(prefers-reduced-motion: reduce)": reduced }).matchMedia,
      );
      const scroll = vi.fn();
      Element.prototype.scrollIntoView = scroll;
      const fake = fakeCloud();
      const panel = (focus: number) => (
        <AccountPanel
          cloud={fake.cloud}
          store={fake.store}
          locale="en"
          profileFocus={focus}
          periodHidden
        />
      );
      view = await render(panel(0));
      expect(scroll).not.toHaveBeenCalled();
      await view.rerender(panel(1));
      expect(scroll).toHaveBeenCalledWith({ block: "start", behavior });
      expect(document.activeElement?.classList.contains("profile-hero-card")).toBe(true);
    },
  );
});

describe("the privacy card", () => {
  const profileRead = `/rest/v1/profiles?select=*&id=eq.${USER_ID}&limit=1`;

  it.each([
    ["a backend without the column hides the presence block", [{ id: USER_ID }], false],
    ["a stored setting shows the switch", [{ id: USER_ID, presence_hidden: true }], true],
  ])("%s", async (_name, rows, shown) => {
    const fake = await signedIn();
    fake.route(on("GET", profileRead, () => ({ status: 200, body: rows })));
    view = await render(
      <PrivacyLinkedCard
        cloud={fake.cloud}
        user={fake.cloud.state.user!}
        locale="en"
        busy={false}
      />,
    );
    await act(settle);
    const block = view.container.querySelector(".privacy-presence-block");
    expect(block !== null).toBe(shown);
    expect(view.container.querySelector("[role=alert]")).toBeNull();
    if (shown) expect(block!.querySelector("input")!.checked).toBe(true);
  });

  it("puts the switch back and shows the failure when saving fails", async () => {
    const fake = await signedIn();
    fake.route(on("GET", profileRead, () => ({ status: 200, body: [{ presence_hidden: false }] })));
    fake.route(on("POST", "/rest/v1/rpc/set_presence_hidden", () => ({ status: 500, body: {} })));
    view = await render(
      <PrivacyLinkedCard
        cloud={fake.cloud}
        user={fake.cloud.state.user!}
        locale="en"
        busy={false}
      />,
    );
    await act(settle);
    const input = view.container.querySelector<HTMLInputElement>(".privacy-presence-block input")!;
    await act(async () => input.click());
    await act(settle);
    expect(input.checked).toBe(false);
    expect(view.container.querySelector("[role=alert]")?.textContent).not.toBe("");
  });
});

describe("the sync card", () => {
  it.each([
    ["en", true, "Not synced yet, tried again on every sync: Pay rent and Call mum"],
    ["zh-CN", true, "这些任务未能同步，每次同步都会再试：Pay rent和Call mum"],
    ["en", false, null],
  ])("in %s with sync on %s names the refused tasks: %s", async (locale, syncOn, line) => {
    const fake = await signedIn();
    fake.cloud.publish({ sync: "error", error: "invalid", refusedTasks: ["Pay rent", "Call mum"] });
    view = await render(
      <SyncCard
        cloud={fake.cloud}
        state={fake.cloud.getSnapshot()}
        syncOn={syncOn}
        locale={locale}
        busy={false}
        run={async () => true}
      />,
    );
    expect(view.container.querySelector(".cloud-error")?.textContent ?? null).toBe(line);
  });
});

describe("updateProfile", () => {
  it.each([
    [`  ${"n".repeat(30)}  `, "n".repeat(30)],
    [" Ada ", "Ada"],
  ])("saves %j as %j", async (typed, saved) => {
    const fake = await signedIn();
    fake.route(
      on("PATCH", `/rest/v1/profiles?id=eq.${USER_ID}`, () => ({
        status: 200,
        body: [{ id: USER_ID }],
      })),
    );
    fake.route(
      on("PUT", "/auth/v1/user", () => ({
        status: 200,
        body: { id: USER_ID, email: "ada@example.test", user_metadata: { display_name: saved } },
      })),
    );
    await fake.cloud.updateProfile(typed);
    expect(fake.sent[0].body).toMatchObject({ display_name: saved });
    expect(fake.cloud.state.user?.user_metadata).toEqual({ display_name: saved });
  });

  it.each([["n".repeat(31)], ["   "]])("refuses %j as invalid without a request", async (typed) => {
    const fake = await signedIn();
    await expect(fake.cloud.updateProfile(typed)).rejects.toMatchObject({ code: "invalid" });
    expect(fake.sent).toEqual([]);
  });

  it("is a conflict when no profile row was updated", async () => {
    const fake = await signedIn();
    fake.route(
      on("PATCH", `/rest/v1/profiles?id=eq.${USER_ID}`, () => ({ status: 200, body: [] })),
    );
    await expect(fake.cloud.updateProfile("Ada")).rejects.toMatchObject({ code: "conflict" });
  });
});
