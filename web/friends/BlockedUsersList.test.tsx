// @vitest-environment jsdom
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { DesktopCloudError } from "../cloud/cloudError";
import type { BlockedUser } from "../cloud/social/blocks";
import { render, type Rendered } from "../shell/testing/render";
import { BlockedUsersList } from "./BlockedUsersList";

const ANNA = "aaaaaaaa-0000-4000-8000-000000000001";
const BEN = "aaaaaaaa-0000-4000-8000-000000000002";

let view: Rendered;

afterEach(async () => {
  await view?.unmount();
});

const blocked: BlockedUser[] = [
  { id: BEN, displayName: "Ben", blockedAt: "2026-12-02T00:00:00Z" },
  { id: ANNA, displayName: "", blockedAt: "2026-12-01T00:00:00Z" },
];

async function open(unblock: () => Promise<void>) {
  const cloud = { blockedUsers: vi.fn(async () => blocked), unblockUser: vi.fn(unblock) };
  view = await render(<BlockedUsersList cloud={cloud} locale="en" />);
  return cloud;
}

const names = () =>
  [...view.container.querySelectorAll(".workspace-friend-name")].map((name) => name.textContent);
const rowButton = (index: number) =>
  view.container.querySelectorAll<HTMLButtonElement>(".cloud-friend-row button")[index];
const button = (text: string) =>
  [...view.container.querySelectorAll("button")].find((item) => item.textContent === text)!;
const click = (element: Element) =>
  act(async () =>
    (element as HTMLElement).dispatchEvent(new MouseEvent("click", { bubbles: true })),
  );

describe("the blocked list", () => {
  it("unblocks after confirmation and drops the row without loading again", async () => {
    const cloud = await open(async () => {});
    expect(names()).toEqual(["Ben", "Unknown user"]);
    await click(rowButton(0));
    const panel = view.container.querySelector(".cloud-review")!;
    expect(panel.querySelector("h3")!.textContent).toBe("Unblock · Ben");
    expect(document.activeElement).toBe(panel.querySelector(".cloud-primary"));
    await click(panel.querySelector(".cloud-primary")!);
    expect(cloud.unblockUser).toHaveBeenCalledWith(BEN);
    expect(names()).toEqual(["Unknown user"]);
    expect(cloud.blockedUsers).toHaveBeenCalledOnce();
    expect(view.container.querySelector(".cloud-review")).toBeNull();
    expect(document.activeElement).toBe(button("Refresh blocked list"));
  });

  it("keeps the panel with the error when unblocking fails; cancel returns to the row", async () => {
    await open(async () => {
      throw new DesktopCloudError("network");
    });
    await click(rowButton(1));
    await click(view.container.querySelector(".cloud-review .cloud-primary")!);
    expect(view.container.querySelector(".cloud-review")).not.toBeNull();
    expect(view.container.querySelector("[role=alert]")!.textContent).toBe(
      "Could not connect. Check your network and retry.",
    );
    expect(names()).toEqual(["Ben", "Unknown user"]);
    await click(button("Cancel"));
    expect(document.activeElement).toBe(rowButton(1));
  });
});
