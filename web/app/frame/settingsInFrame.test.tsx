// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { DesktopCloud } from "../../cloud/desktopCloud";
import { ApplicationFrame } from "./ApplicationFrame";
import { loadLocale } from "../../shell/localisation";
import { fakeMatchMedia, render, type Rendered } from "../../shell/testing/render";
import { createWorkspaceStore, type WorkspaceStore } from "../../tasks/store/workspaceStore";
import { createTask } from "../../tasks/taskRecord";
import { createWorkspace } from "../../tasks/workspace";
import type { Account, Workspace } from "../../tasks/workspaceTypes";

const purge = vi.hoisted(() => ({ run: async (_owner: string) => {} }));
vi.mock("../../attachments/localAttachmentStore", async (original) => ({
  ...(await original<object>()),
  purgeLocalAttachmentOwner: (owner: string) => purge.run(owner),
}));

let view: Rendered;
let store: WorkspaceStore;

beforeAll(() => Promise.all([loadLocale("en"), import("../../settings/SettingsPage")]), 60_000);
beforeEach(() => vi.stubGlobal("matchMedia", fakeMatchMedia().matchMedia));
afterEach(async () => {
  await view?.unmount();
  document.body.innerHTML = "";
  vi.unstubAllGlobals();
});

async function showSettings(account: Partial<Account> = {}, notifications = true) {
  const base = createWorkspace("en");
  const workspace: Workspace = {
    ...base,
    settings: { ...base.settings, notifications },
    accounts: { guest: { ...base.accounts.guest, ...account } },
  };
  store = createWorkspaceStore(workspace, async () => {});
  view = await render(<ApplicationFrame store={store} cloud={new DesktopCloud(store)} />);
  const button = view.container.querySelector<HTMLElement>(
    '.sidebar-nav-button[data-page="settings"]',
  )!;
  await act(async () => button.click());
  await vi.waitFor(() =>
    expect(view.container.querySelector(".workspace-settings")).not.toBeNull(),
  );
}

const field = (label: string) =>
  [...view.container.querySelectorAll("label.settings-row")]
    .find((row) => row.querySelector("span")?.textContent === label)!
    .querySelector("input")!;

const button = (text: string) =>
  [...view.container.querySelectorAll<HTMLButtonElement>("button")].find(
    (entry) => entry.textContent === text,
  )!;

describe("settings page", () => {
  it.each([
    ["8:00", "9:30", "08:00", "21:00"],
    ["7:05", "21:5", "08:00", "21:00"],
    ["07:05", "06:45", "07:05", "06:45"],
    [undefined, 2130, "08:00", "21:00"],
  ])("shows stored times %s and %s as %s and %s", async (brief, mood, shownBrief, shownMood) => {
    await showSettings({
      desktopMorningBriefEnabled: true,
      cloudPreferences: { reminderPrefs: { morningBriefTime: brief, moodReminderTime: mood } },
    });
    expect(field("Morning brief time").value).toBe(shownBrief);
    expect(field("Mood reminder time").value).toBe(shownMood);
  });

  it("disables the reminders while notifications are off and keeps their stored times", async () => {
    const prefs = { reminderPrefs: { morningBriefTime: "06:30", dorvoNudgesEnabled: false } };
    await showSettings({ desktopMorningBriefEnabled: true, cloudPreferences: prefs }, false);
    expect(field("Morning brief time").disabled).toBe(true);
    expect(field("Daily morning brief").disabled).toBe(true);
    expect(field("Morning brief time").value).toBe("06:30");
    const desktop = view.container.querySelector('[data-section="desktop"]')!;
    const notifications = desktop.querySelector<HTMLInputElement>("input[role=switch]")!;
    await act(async () => notifications.click());
    expect(store.getSnapshot().data.settings.notifications).toBe(true);
    expect(field("Morning brief time").disabled).toBe(false);
    expect(store.getSnapshot().data.accounts.guest.cloudPreferences).toEqual(prefs);
  });

  it("rewrites the whole reminder record with one member changed", async () => {
    await showSettings({
      cloudPreferences: { reminderPrefs: { moodReminderTime: "20:00", other: 1 } },
    });
    await act(async () => field("Streak reminders").click());
    expect(store.getSnapshot().data.accounts.guest.cloudPreferences).toEqual({
      reminderPrefs: { moodReminderTime: "20:00", other: 1, streakReminderEnabled: false },
    });
  });

  it("copies a changed assistant permission into the account", async () => {
    await showSettings();
    await act(async () => field("Allow editing tasks").click());
    const { settings, accounts } = store.getSnapshot().data;
    expect(settings.assistantPermissions.edit).toBe(true);
    expect(accounts.guest.assistantPermissions).toEqual(settings.assistantPermissions);
  });

  it("asks once when clearing is pressed twice, then clears the account", async () => {
    await showSettings({ tasks: [createTask({ title: "Mine" })] });
    let finish!: () => void;
    purge.run = () => new Promise<void>((resolve) => (finish = resolve));
    const confirm = vi.fn(() => true);
    vi.stubGlobal("confirm", confirm);
    await act(async () => button("Clear local data").click());
    await act(async () => button("Clearing…").click());
    expect(confirm).toHaveBeenCalledTimes(1);
    await act(async () => finish());
    await vi.waitFor(() =>
      expect(view.container.querySelector(".workspace-status-text")?.textContent).toBe(
        "Local data cleared.",
      ),
    );
    expect(store.getSnapshot().data.accounts.guest.tasks).toEqual([]);
  });

  it("keeps the account and says so when the purge fails", async () => {
    await showSettings({ tasks: [createTask({ title: "Mine" })] });
    purge.run = async () => {
      throw new Error("disk");
    };
    vi.stubGlobal("confirm", () => true);
    await act(async () => button("Clear local data").click());
    await vi.waitFor(() =>
      expect(view.container.querySelector(".workspace-status-text")?.textContent).toBe(
        "Local data could not be completely cleared. Please retry.",
      ),
    );
    expect(store.getSnapshot().data.accounts.guest.tasks).toHaveLength(1);
  });

  it.each([
    [{}, true],
    [{ cloudPreferences: { appViewPrefs: { sectionVisibility: { period: false } } } }, false],
    [{ cloudPreferences: { appViewPrefs: { sectionVisibility: { period: true } } } }, true],
  ])("with preferences %j shows the period card: %s", async (account, shown) => {
    await showSettings(account);
    expect(view.container.querySelector(".period-panel") !== null).toBe(shown);
  });

  it.each(["Help and support", "Privacy policy"])(
    "says so when %s cannot be opened",
    async (name) => {
      await showSettings();
      vi.stubGlobal("open", () => {
        throw new Error("blocked");
      });
      await act(async () => button(name).click());
      await vi.waitFor(() =>
        expect(
          view.container.querySelector('[data-section="about"] [role="alert"]')?.textContent,
        ).toBe("Could not open the link."),
      );
    },
  );

  it("names the version in the about section", async () => {
    await showSettings();
    expect(view.container.querySelector('[data-section="about"] h2')?.textContent).toBe(
      "Vellacor 1.1.0",
    );
  });
});
