// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeAll, describe, expect, it } from "vitest";
import { DEFAULT_PERIOD_SETTINGS } from "../calendar/dayMath";
import { loadLocale } from "../shell/localisation";
import { render, type Rendered } from "../shell/testing/render";
import { createWorkspaceStore, type WorkspaceStore } from "../tasks/store/workspaceStore";
import { createAccount, createWorkspace } from "../tasks/workspace";
import { AccountPanel } from "./AccountPanel";
import { DesktopCloud } from "../cloud/desktopCloud";

let view: Rendered | undefined;
beforeAll(() => loadLocale("en"));
afterEach(async () => {
  await view?.unmount();
  view = undefined;
});

function storeWithFemaleOwner(): WorkspaceStore {
  const workspace = createWorkspace("en");
  const account = {
    ...createAccount(),
    periodSettings: { ...DEFAULT_PERIOD_SETTINGS, gender: "female" as const },
  };
  return createWorkspaceStore(
    { ...workspace, accounts: { ...workspace.accounts, [workspace.owner]: account } },
    async () => {},
  );
}

async function show(store: WorkspaceStore, periodHidden = false) {
  view = await render(
    <AccountPanel
      cloud={new DesktopCloud(store)}
      store={store}
      locale="en"
      profileFocus={0}
      periodHidden={periodHidden}
    />,
  );
}

describe("AccountPanel", () => {
  it("shows the guest profile and writes the period card's changes to the current owner", async () => {
    const store = storeWithFemaleOwner();
    await show(store);
    expect(view!.container.textContent).toContain("Guest mode");
    const start = [...view!.container.querySelectorAll("button")].find(
      (button) => button.textContent === "My period started",
    )!;
    await act(async () => start.click());
    const { data } = store.getSnapshot();
    expect(data.accounts[data.owner].periodLog?.records).toHaveLength(1);
    expect(view!.container.querySelector(".period-status-headline")?.textContent).toBe(
      "Period day 1",
    );
  });

  it("leaves the period card out when it is hidden", async () => {
    await show(storeWithFemaleOwner(), true);
    expect(view!.container.querySelector(".period-panel")).toBeNull();
  });
});
