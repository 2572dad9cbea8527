// @vitest-environment jsdom
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { DesktopCloudError } from "../../cloud/cloudError";
import type { Friendship } from "../../cloud/social/friends";
import { render, type Rendered } from "../../shell/testing/render";
import type { ParcelController, ParcelEntry, ParcelState } from "../ledger/parcelController";
import { ParcelsView, type ParcelsCloud } from "./ParcelsView";

const ME = "11111111-2222-3333-4444-555555555555";
const ANNA = "aaaaaaaa-0000-0000-0000-000000000001";
const BEN = "aaaaaaaa-0000-0000-0000-000000000002";
const CARL = "aaaaaaaa-0000-0000-0000-000000000003";

let view: Rendered;

afterEach(async () => {
  await view?.unmount();
});

function state(members: Partial<ParcelState> = {}): ParcelState {
  return {
    owner: `supabase:${ME}`,
    signedIn: true,
    pending: [],
    collected: [],
    pendingCount: 0,
    recipientIds: [],
    pendingRecipientIds: [],
    incomingShares: [],
    loaded: true,
    busy: false,
    error: null,
    ...members,
  };
}

// A controller whose state the test sets and whose calls it records.
function fakeController(initial: ParcelState) {
  let current = initial;
  const listeners = new Set<() => void>();
  const controller = {
    getSnapshot: () => current,
    subscribe: (listener: () => void) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    refresh: vi.fn(async () => {}),
    addText: vi.fn(async () => 0),
    collect: vi.fn(async () => {}),
    remove: vi.fn(async () => {
      throw new DesktopCloudError("conflict");
    }),
    restoreRemoved: vi.fn(async () => {}),
    setRecipients: vi.fn(async () => {}),
    respondToSharingRequest: vi.fn(async () => {}),
  };
  const set = (next: ParcelState) =>
    act(async () => {
      current = next;
      for (const listener of listeners) listener();
    });
  return { controller, set };
}

function friendship(id: string, other: string, name: string | null, status = "accepted") {
  return {
    id,
    user_id: ME,
    friend_id: other,
    status,
    created_at: "2026-12-01T00:00:00Z",
    profile: { id: other, display_name: name },
  } as Friendship;
}

async function open(initial: ParcelState, friends: Friendship[] = [], onSignIn = () => {}) {
  const fake = fakeController(initial);
  const cloud: ParcelsCloud = {
    getSnapshot: () => ({ user: { id: ME } }),
    friends: vi.fn(async () => friends),
  };
  view = await render(
    <ParcelsView
      controller={fake.controller as unknown as ParcelController}
      cloud={cloud}
      locale="en"
      onSignIn={onSignIn}
    />,
  );
  return { ...fake, cloud };
}

const button = (text: string) =>
  [...view.container.querySelectorAll("button")].find((item) => item.textContent === text)!;
const click = (element: Element) =>
  act(async () =>
    (element as HTMLElement).dispatchEvent(new MouseEvent("click", { bubbles: true })),
  );

describe("the sharing form", () => {
  it("lists accepted friends with their sharing state and saves the chosen ones", async () => {
    const { controller, set } = await open(
      state({ recipientIds: [ANNA], pendingRecipientIds: [BEN], loaded: false }),
      [
        friendship("f1", ANNA, "Anna"),
        friendship("f2", BEN, null),
        friendship("f3", CARL, "Carl"),
        friendship("f4", "aaaaaaaa-0000-0000-0000-000000000004", "Dora", "pending"),
      ],
    );
    await click(button("Choose friends"));
    const rows = [...view.container.querySelectorAll(".parcel-recipient")];
    expect(rows.map((row) => row.textContent)).toEqual([
      "Anna · Sharing active",
      "Friend · Waiting for approval",
      "Carl",
    ]);
    expect(rows.map((row) => row.querySelector("input")!.checked)).toEqual([true, true, false]);
    expect(button("Save sharing").disabled).toBe(true);

    await set(state({ recipientIds: [ANNA], pendingRecipientIds: [BEN] }));
    await click(rows[0].querySelector("input")!);
    await click(rows[2].querySelector("input")!);
    await click(button("Save sharing"));
    expect(controller.setRecipients).toHaveBeenCalledWith([BEN, CARL]);
    expect(view.container.querySelector(".parcel-recipient")).toBeNull();
    expect(view.container.querySelector(".cloud-feedback")!.textContent).toBe("Sharing saved");
  });

  it("asks to sign in instead when nobody is signed in", async () => {
    const onSignIn = vi.fn();
    const { cloud } = await open(state({ signedIn: false }), [], onSignIn);
    await click(button("Choose friends"));
    expect(onSignIn).toHaveBeenCalledOnce();
    expect(cloud.friends).not.toHaveBeenCalled();
  });

  it("says how to start without friends", async () => {
    await open(state());
    await click(button("Choose friends"));
    expect(view.container.querySelector(".parcel-sharing")!.textContent).toContain(
      "Add a friend to pick up parcels together.",
    );
  });
});

it("answers received sharing invitations", async () => {
  const { controller } = await open(
    state({
      incomingShares: [
        { id: "s1", ownerId: ANNA, ownerDisplayName: "Anna", status: "pending" },
        { id: "s2", ownerId: BEN, ownerDisplayName: "", status: "accepted" },
      ],
    }),
  );
  const shares = [...view.container.querySelectorAll(".parcel-share")];
  expect(shares[0].textContent).toContain("Accept to receive Anna’s current and future");
  expect(shares[1].textContent).toContain("FriendSharing active");
  await click(button("Accept"));
  await click(button("Stop receiving"));
  expect(controller.respondToSharingRequest.mock.calls).toEqual([
    ["s1", true],
    ["s2", false],
  ]);
});

describe("cards", () => {
  const entry = (members: Partial<ParcelEntry>): ParcelEntry => ({
    id: "t1",
    taskId: "t1",
    codes: ["8-2-3021"],
    title: "Pick up parcel · Station",
    station: "Station",
    collected: false,
    own: true,
    pendingSync: false,
    ...members,
  });

  it("shows a parcel being published as syncing, with no action", async () => {
    await open(state({ pending: [entry({ pendingSync: true })], pendingCount: 1 }));
    const card = view.container.querySelector(".parcel-card")!;
    expect(card.querySelector(".cloud-actions")!.textContent).toBe("Syncing…");
    expect(card.querySelector<HTMLButtonElement>(".parcel-delete")!.disabled).toBe(true);
  });

  it("names the owner and the collector of a friend's parcel, with no delete", async () => {
    const parcel = {
      ownerDisplayName: "Anna",
      collectorDisplayName: null,
      collected: true,
    } as ParcelEntry["shared"];
    await open(
      state({
        collected: [
          entry({
            id: "shared:p1",
            taskId: undefined,
            own: false,
            collected: true,
            shared: parcel,
          }),
        ],
      }),
    );
    const card = view.container.querySelector(".parcel-card.is-collected")!;
    expect(card.textContent).toContain("Anna’s parcel");
    expect(card.textContent).toContain("Picked up by Friend");
    expect(card.querySelector(".parcel-delete")).toBeNull();
    expect(view.container.querySelector(".parcel-collected summary")!.textContent).toBe(
      "Picked up today · 1",
    );
  });

  it("shows a failed removal in the user's words and keeps the card", async () => {
    await open(state({ pending: [entry({})], pendingCount: 1 }));
    await click(view.container.querySelector(".parcel-delete")!);
    expect(view.container.querySelector(".cloud-error")!.getAttribute("role")).toBe("alert");
    expect(view.container.querySelector(".cloud-error")!.textContent).not.toMatch(/conflict/);
    expect(view.container.querySelector(".parcel-undo")).toBeNull();
    expect(view.container.querySelectorAll(".parcel-card")).toHaveLength(1);
  });
});
