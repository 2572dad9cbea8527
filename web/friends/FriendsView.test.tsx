// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { DirectMessage } from "../cloud/social/chat";
import type { Friendship } from "../cloud/social/friends";
import { fakeMatchMedia, render, type Rendered } from "../shell/testing/render";
import { createTask } from "../tasks/taskRecord";
import { FriendsView, type FriendsCloud } from "./FriendsView";

const ME = "11111111-2222-4333-8444-555555555555";
const ANNA = "aaaaaaaa-0000-4000-8000-000000000001";
const BEN = "aaaaaaaa-0000-4000-8000-000000000002";
const BACKEND = "https://abc.supabase.co";

let view: Rendered;

beforeEach(() => {
  vi.stubGlobal(
    "confirm",
    vi.fn(() => true),
  );
  vi.stubGlobal("matchMedia", fakeMatchMedia().matchMedia);
});

afterEach(async () => {
  await view?.unmount();
  vi.unstubAllGlobals();
});

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((ok) => {
    resolve = ok;
  });
  return { promise, resolve };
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

function message(id: string, from: string, members: Partial<DirectMessage> = {}): DirectMessage {
  return {
    id,
    sender_id: from,
    receiver_id: from === ME ? ANNA : ME,
    content_type: "text",
    content: id,
    metadata: {},
    is_read: true,
    created_at: `2026-12-01T10:00:0${id.slice(-1)}Z`,
    ...members,
  };
}

const SIGNED_IN = { user: { id: ME }, ready: true, sync: "idle", lastSync: null, error: null };

const OWNER = `supabase:${ME}`;
const WATER = createTask({ id: "water", title: "Water the ferns" });

function fakeCloud(friends: Friendship[]) {
  let tasks = [WATER];
  const cloud = {
    getSnapshot: () => SIGNED_IN,
    subscribe: () => () => {},
    store: { getSnapshot: () => ({ data: { owner: OWNER, accounts: { [OWNER]: { tasks } } } }) },
    dropTasks: () => {
      tasks = [];
    },
    friends: vi.fn(async () => friends),
    assignments: vi.fn(async () => []),
    shareTask: vi.fn(async () => {}),
    searchFriends: vi.fn(async () => [{ id: BEN, display_name: "Ben" }]),
    requestFriend: vi.fn(async () => {}),
    respondFriend: vi.fn(async () => {}),
    removeFriend: vi.fn(async () => {}),
    useInvite: vi.fn(async () => {}),
    createInvite: vi.fn(async () => "AB12CD34"),
    messages: vi.fn(async (_peer: string, _before?: string): Promise<DirectMessage[]> => []),
    sendMessage: vi.fn(async () => {}),
    sendImage: vi.fn(async () => {}),
    chatImageUrl: vi.fn(
      async (path: string) => `${BACKEND}/storage/v1/object/sign/${path}?token=t`,
    ),
    reportUser: vi.fn(async () => {}),
    blockUser: vi.fn(async () => {}),
    blockedUsers: vi.fn(async () => []),
    unblockUser: vi.fn(async () => {}),
    reachableUrl: (url: string) => url,
    base: () => BACKEND,
    // The job runs once, as the poller's first run does.
    pollWhileActive: (task: () => Promise<unknown>) => {
      void task();
      return () => {};
    },
  };
  return cloud;
}

async function open(friends: Friendship[], locale = "en") {
  const cloud = fakeCloud(friends);
  view = await render(
    <FriendsView
      cloud={cloud as unknown as FriendsCloud}
      locale={locale}
      todayCounts={{ done: 0, total: 0 }}
    />,
  );
  return cloud;
}

const button = (text: string, scope: ParentNode = view.container) =>
  [...scope.querySelectorAll("button")].find((item) => item.textContent === text)!;
const click = (element: Element) =>
  act(async () =>
    (element as HTMLElement).dispatchEvent(new MouseEvent("click", { bubbles: true })),
  );
const rowOf = (name: string) =>
  [...view.container.querySelectorAll(".cloud-friend-row")].find(
    (row) => row.querySelector(".workspace-friend-name")?.textContent === name,
  )!;
const bubbles = () =>
  [...view.container.querySelectorAll(".cloud-bubble")].map((bubble) => bubble.textContent);

describe("the friend list", () => {
  it("shows initials in the page locale, and Friend with a person icon without a name", async () => {
    await open([friendship("f1", ANNA, " émile "), friendship("f2", BEN, null)]);
    expect(rowOf("émile").querySelector(".workspace-friend-avatar")!.textContent).toBe("É");
    const unnamed = rowOf("Friend").querySelector(".workspace-friend-avatar")!;
    expect(unnamed.textContent).toBe("");
    expect(unnamed.querySelector("svg")).not.toBeNull();
  });

  it("finds, adds and reloads; the search box stops at 64 characters", async () => {
    const cloud = await open([]);
    const input = view.container.querySelector<HTMLInputElement>("#friends-search")!;
    expect(input.maxLength).toBe(64);
    await act(async () => {
      const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
      setValue.call(input, "Be");
      input.dispatchEvent(new Event("input", { bubbles: true }));
    });
    await act(async () => input.form!.requestSubmit());
    await click(button("Add friend", rowOf("Ben")));
    expect(cloud.searchFriends).toHaveBeenCalledWith("Be");
    expect(cloud.requestFriend).toHaveBeenCalledWith(BEN);
    expect(cloud.friends).toHaveBeenCalledTimes(2);
    expect(view.container.querySelector(".cloud-feedback")!.textContent).toBe("Sent");
  });

  it("ignores a click on a button that stays enabled while another action runs", async () => {
    const writeText = vi.fn(async () => {});
    vi.stubGlobal("navigator", { clipboard: { writeText } });
    const cloud = await open([friendship("f1", ANNA, "Anna", "pending")]);
    (cloud.friends as ReturnType<typeof vi.fn>).mockClear();
    const incoming = {
      ...friendship("f1", ANNA, "Anna", "pending"),
      user_id: ANNA,
      friend_id: ME,
    };
    cloud.friends.mockResolvedValue([incoming]);
    await click(button("Refresh"));
    await click(button("Create my invite code"));
    const answer = deferred<void>();
    cloud.respondFriend.mockReturnValueOnce(answer.promise);
    await click(button("Accept"));
    await click(button("Copy"));
    expect(writeText).not.toHaveBeenCalled();
    await act(async () => answer.resolve());
    await click(button("Copy"));
    expect(writeText).toHaveBeenCalledWith("https://vellacor.app/invite/AB12CD34");
  });
});

describe("the chat", () => {
  it("drops an older page that arrives after another chat was opened", async () => {
    const cloud = await open([friendship("f1", ANNA, "Anna"), friendship("f2", BEN, "Ben")]);
    cloud.messages.mockImplementation(async (peer: string, before?: string) =>
      before ? [] : peer === ANNA ? [message("m5", ANNA)] : [message("m7", BEN)],
    );
    await click(button("Chat", rowOf("Anna")));
    expect(bubbles()).toEqual(["m5"]);
    const older = deferred<DirectMessage[]>();
    cloud.messages.mockReturnValueOnce(older.promise);
    await click(button("Load earlier messages"));
    expect(cloud.messages).toHaveBeenLastCalledWith(ANNA, "2026-12-01T10:00:05Z");
    await click(button("Chat", rowOf("Ben")));
    await act(async () => older.resolve([message("m1", ANNA)]));
    expect(bubbles()).toEqual(["m7"]);
  });

  it.each<[string, DirectMessage["metadata"], string | null]>([
    [
      "a stored path is signed afresh",
      { objectPath: `chat-images/${ANNA}/${BEN}.png`, attachmentUrl: "https://x.test/old" },
      `${BACKEND}/storage/v1/object/sign/chat-images/${ANNA}/${BEN}.png?token=t`,
    ],
    ["an older message's link is used", { attachmentUrl: `${BACKEND}/old` }, `${BACKEND}/old`],
    [
      "a link to a foreign host shows the file name",
      { attachmentUrl: "https://evil.test/p.png" },
      null,
    ],
  ])("%s", async (_name, metadata, source) => {
    const cloud = await open([friendship("f1", ANNA, "Anna")]);
    cloud.messages.mockResolvedValue([
      message("m1", ANNA, { content_type: "image", content: "cake.png", metadata }),
    ]);
    await click(button("Chat", rowOf("Anna")));
    const image = view.container.querySelector<HTMLImageElement>(".cloud-bubble img");
    expect(image?.src ?? null).toBe(source);
    if (source === null) expect(bubbles()).toEqual(["cake.png"]);
  });

  it("keeps the typed text when sending fails and blocks only after confirmation", async () => {
    const cloud = await open([friendship("f1", ANNA, "Anna")]);
    await click(button("Chat", rowOf("Anna")));
    const box = view.container.querySelector<HTMLTextAreaElement>("#friends-message")!;
    await act(async () => {
      const setValue = Object.getOwnPropertyDescriptor(
        HTMLTextAreaElement.prototype,
        "value",
      )!.set!;
      setValue.call(box, "hello");
      box.dispatchEvent(new Event("input", { bubbles: true }));
    });
    cloud.sendMessage.mockRejectedValueOnce(Object.assign(new Error("auth"), { code: "auth" }));
    await click(button("Send"));
    expect(box.value).toBe("hello");
    expect(view.container.querySelector(".cloud-error")).not.toBeNull();

    vi.mocked(window.confirm).mockReturnValueOnce(false);
    await click(button("Block user"));
    expect(cloud.blockUser).not.toHaveBeenCalled();
    await click(button("Block user"));
    expect(cloud.blockUser).toHaveBeenCalledWith(ANNA);
    expect(view.container.querySelector(".has-inspector")).toBeNull();
  });
});

describe("sharing a task", () => {
  const choose = (label: string, value: string) =>
    act(async () => {
      const select = [...view.container.querySelectorAll("label")]
        .find((item) => item.textContent?.startsWith(label))!
        .querySelector("select")!;
      select.value = value;
      select.dispatchEvent(new Event("change", { bubbles: true }));
    });

  it("sends the chosen task to the chosen friend, and refuses a task gone meanwhile", async () => {
    const cloud = await open([friendship("f1", ANNA, "Anna")]);
    await click(button("Invite a friend"));
    await choose("Choose a task", "water");
    await choose("Choose a friend", ANNA);
    await click(button("Send invitation"));
    expect(cloud.shareTask).toHaveBeenCalledWith(WATER, ANNA, "together");
    expect(view.container.querySelector(".cloud-feedback")!.textContent).toBe("Sent");
    expect(view.container.querySelector(".share-task-form")).toBeNull();

    await click(button("Invite a friend"));
    await choose("Choose a task", "water");
    await choose("Choose a friend", ANNA);
    cloud.dropTasks();
    await click(button("Send invitation"));
    expect(cloud.shareTask).toHaveBeenCalledTimes(1);
    expect(view.container.querySelector(".cloud-error")).not.toBeNull();
    expect(view.container.querySelector(".share-task-form")).not.toBeNull();
  });
});
