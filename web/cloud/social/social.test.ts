// The social calls over a scripted backend: which requests each decision sends, the input
// limits, the word filter, read marking, picture messages and the block listing's checks.
import { describe, expect, it } from "vitest";
import { DesktopCloudError } from "../cloudError";
import {
  fakeCloud,
  OTHER_ID,
  sessionReply,
  USER_ID,
  type Answer,
  type FakeCloud,
  type SentRequest,
} from "../testing/fakeCloud";
import { checkBlockPage, REPORT_REASONS, reportDetails, sortBlocked } from "./blocks";
import { IMAGE_MAX_BYTES } from "./chat";
import { hitsWordFilter } from "./wordFilter";

const ROW_ID = "11111111-2222-4333-8444-555555555555";
const THIRD_ID = "99999999-8888-4777-8666-555555555555";

type Handler = (request: SentRequest, path: string) => Answer | undefined;

async function signedIn(handler: Handler = () => undefined): Promise<FakeCloud> {
  const fake = fakeCloud();
  await fake.cloud.initialize();
  fake.route((request) => {
    const url = new URL(request.url);
    const path = decodeURIComponent(url.pathname + url.search);
    if (path === "/auth/v1/token?grant_type=password") {
      return { status: 200, body: sessionReply(fake.clock.now) };
    }
    return handler(request, path) ?? { status: 200, body: [] };
  });
  await fake.cloud.login("ada@example.test", "correct horse");
  fake.sent.length = 0;
  return fake;
}

/** "METHOD path" of every request sent, the query decoded. */
function lines(fake: FakeCloud): string[] {
  return fake.sent.map((request) => {
    const url = new URL(request.url);
    return `${request.method} ${decodeURIComponent(url.pathname + url.search)}`;
  });
}

async function code(promise: Promise<unknown>): Promise<string> {
  const error = await promise.then(
    () => undefined,
    (thrown) => thrown,
  );
  expect(error).toBeInstanceOf(DesktopCloudError);
  return (error as DesktopCloudError).code;
}

const row = (user_id: string, friend_id: string, status: string) => ({
  id: ROW_ID,
  user_id,
  friend_id,
  status,
  created_at: "2026-05-01T00:00:00Z",
});

describe("requestFriend", () => {
  const read = `GET /rest/v1/friendships?select=*&or=(and(user_id.eq.${USER_ID},friend_id.eq.${OTHER_ID}),and(user_id.eq.${OTHER_ID},friend_id.eq.${USER_ID}))`;
  const insert = "POST /rest/v1/friendships";
  it.each([
    ["no earlier row: a new request", [], [read, insert]],
    [
      "their pending request: accepted, nothing written anew",
      [row(OTHER_ID, USER_ID, "pending")],
      [
        read,
        `PATCH /rest/v1/friendships?id=eq.${ROW_ID}&friend_id=eq.${USER_ID}&status=eq.pending`,
      ],
    ],
    [
      "the user's own declined request: reopened",
      [row(USER_ID, OTHER_ID, "rejected")],
      [read, `PATCH /rest/v1/friendships?id=eq.${ROW_ID}&user_id=eq.${USER_ID}&status=eq.rejected`],
    ],
    [
      "their request the user declined: deleted, then the user's own",
      [row(OTHER_ID, USER_ID, "rejected")],
      [read, `DELETE /rest/v1/friendships?id=eq.${ROW_ID}&friend_id=eq.${USER_ID}`, insert],
    ],
  ])("%s", async (_name, rows, expected) => {
    const fake = await signedIn((request, path) =>
      request.method === "GET" && path.startsWith("/rest/v1/friendships")
        ? { status: 200, body: rows }
        : undefined,
    );
    await fake.cloud.requestFriend(OTHER_ID);
    expect(lines(fake)).toEqual(expected);
    const patch = fake.sent.find((request) => request.method === "PATCH");
    const post = fake.sent.find((request) => request.method === "POST");
    if (patch)
      expect(patch.body).toEqual({ status: rows[0].user_id === USER_ID ? "pending" : "accepted" });
    if (post)
      expect(post.body).toEqual({ user_id: USER_ID, friend_id: OTHER_ID, status: "pending" });
  });

  it.each([
    ["accepted", row(USER_ID, OTHER_ID, "accepted")],
    ["own pending", row(USER_ID, OTHER_ID, "pending")],
  ])("a pair that is %s fails conflict and writes nothing", async (_name, existing) => {
    const fake = await signedIn((request) =>
      request.method === "GET" ? { status: 200, body: [existing] } : undefined,
    );
    expect(await code(fake.cloud.requestFriend(OTHER_ID))).toBe("conflict");
    expect(fake.sent.map((request) => request.method)).toEqual(["GET"]);
  });
});

describe("input limits", () => {
  const image = (type: string, size: number) =>
    new File([new Uint8Array(size)], "picture", { type });
  it.each<[string, (fake: FakeCloud) => Promise<unknown>]>([
    ["a one-character search", (fake) => fake.cloud.searchFriends(" a ")],
    ["a 65-character search", (fake) => fake.cloud.searchFriends("x".repeat(65))],
    ["a request to oneself", (fake) => fake.cloud.requestFriend(USER_ID.toUpperCase())],
    ["a request to a malformed id", (fake) => fake.cloud.requestFriend("user-1")],
    ["an answer to a malformed row", (fake) => fake.cloud.respondFriend("1", true)],
    ["a removal of a malformed row", (fake) => fake.cloud.removeFriend("1")],
    ["an invite code of 3", (fake) => fake.cloud.useInvite("ABC")],
    ["an invite code of 13", (fake) => fake.cloud.useInvite("A".repeat(13))],
    ["an invite code with a hyphen", (fake) => fake.cloud.useInvite("AB-CD")],
    ["a blank message", (fake) => fake.cloud.sendMessage(OTHER_ID, " \n ")],
    [
      "8,001 characters that trim shorter",
      (fake) => fake.cloud.sendMessage(OTHER_ID, `${"x".repeat(7_999)}  `),
    ],
    ["a message to a malformed peer", (fake) => fake.cloud.sendMessage("peer", "hi")],
    ["a GIF", (fake) => fake.cloud.sendImage(OTHER_ID, image("image/gif", 10))],
    ["an empty PNG", (fake) => fake.cloud.sendImage(OTHER_ID, image("image/png", 0))],
    [
      "a picture over 8 MiB",
      (fake) => fake.cloud.sendImage(OTHER_ID, image("image/jpeg", IMAGE_MAX_BYTES + 1)),
    ],
    ["a block of oneself", (fake) => fake.cloud.blockUser(USER_ID)],
    ["an unblock of a malformed id", (fake) => fake.cloud.unblockUser("x")],
    ["a report with an unknown reason", (fake) => fake.cloud.reportUser(OTHER_ID, "rude")],
    [
      "a picture path of another bucket",
      (fake) => fake.cloud.chatImageUrl(`vellacor-attachments/${OTHER_ID}/a.png`),
    ],
  ])("%s fails invalid before any request", async (_name, call) => {
    const fake = await signedIn();
    expect(await code(call(fake))).toBe("invalid");
    expect(fake.sent).toEqual([]);
  });

  it.each<[string, (fake: FakeCloud) => Promise<unknown>, string]>([
    ["a blank search", (fake) => fake.cloud.searchFriends("   "), ""],
    [
      "a 64-character search",
      (fake) => fake.cloud.searchFriends(` ${"x".repeat(64)} `),
      "POST /rest/v1/rpc/search_public_profiles",
    ],
    [
      "a lower-case code with spaces",
      (fake) => fake.cloud.useInvite("  ab12cd "),
      "POST /rest/v1/rpc/use_friend_invite",
    ],
    [
      "8,000 characters",
      (fake) => fake.cloud.sendMessage(OTHER_ID, "x".repeat(8_000)),
      "POST /rest/v1/messages",
    ],
  ])("%s is sent", async (_name, call, expected) => {
    const fake = await signedIn();
    await call(fake);
    expect(lines(fake)).toEqual(expected ? [expected] : []);
  });

  it("sends the invite code trimmed and upper-cased, and the search trimmed", async () => {
    const fake = await signedIn();
    await fake.cloud.useInvite("  ab12cd ");
    await fake.cloud.searchFriends("  Ada ");
    expect(fake.sent.map((request) => request.body)).toEqual([
      { p_invite_code: "AB12CD" },
      { p_query: "Ada" },
    ]);
  });

  it("a new invite code is 8 hexadecimal capitals valid for 30 days", async () => {
    const fake = await signedIn();
    const created = await fake.cloud.createInvite();
    expect(created).toMatch(/^[0-9A-F]{8}$/);
    expect(fake.sent[0].body).toEqual({
      user_id: USER_ID,
      invite_code: created,
      expires_at: new Date(fake.clock.now + 30 * 86_400_000).toISOString(),
    });
  });

  it("signed out, the calls fail auth", async () => {
    const fake = fakeCloud();
    await fake.cloud.initialize();
    expect(await code(fake.cloud.friends())).toBe("auth");
    expect(await code(fake.cloud.sendMessage(OTHER_ID, "hi"))).toBe("auth");
    expect(await code(fake.cloud.blockedUsers())).toBe("auth");
    expect(fake.sent.filter((request) => request.url.includes("/rest/v1/"))).toEqual([]);
  });
});

describe("the word filter", () => {
  it.each([
    ["I will KILL this bug", true],
    ["murder mystery night", true],
    ["a skill to learn", false],
    ["killer app", false],
    ["今天去死吧哈哈", true],
    ["看到炸彈了", true],
    ["thanks, see you tomorrow", false],
  ])("%s → %s", (text, refused) => {
    expect(hitsWordFilter(text)).toBe(refused);
  });
});

describe("messages", () => {
  const page = (...items: { sender: string; read: boolean; at: string }[]) =>
    items.map((item, index) => ({
      id: `m${index}`,
      sender_id: item.sender,
      receiver_id: item.sender === USER_ID ? OTHER_ID : USER_ID,
      content_type: "text",
      content: "hi",
      metadata: {},
      is_read: item.read,
      created_at: item.at,
    }));
  const markRead = `PATCH /rest/v1/messages?receiver_id=eq.${USER_ID}&sender_id=eq.${OTHER_ID}&is_read=eq.false`;

  it.each([
    [
      "the newest page with an unread message of the peer marks all read",
      undefined,
      OTHER_ID,
      false,
      true,
    ],
    ["an older page never marks", "2026-05-01T00:00:00Z", OTHER_ID, false, false],
    ["the user's own unread messages mark nothing", undefined, USER_ID, false, false],
    ["a page already read marks nothing", undefined, OTHER_ID, true, false],
  ])("%s", async (_name, cursor, sender, read, marks) => {
    const fake = await signedIn((request) =>
      request.method === "GET"
        ? {
            status: 200,
            body: page(
              { sender, read, at: "2026-05-02T00:00:00Z" },
              { sender: USER_ID, read: true, at: "2026-05-01T00:00:00Z" },
            ),
          }
        : undefined,
    );
    const shown = await fake.cloud.messages(OTHER_ID, cursor);
    expect(shown.map((message) => message.created_at)).toEqual([
      "2026-05-01T00:00:00Z",
      "2026-05-02T00:00:00Z",
    ]);
    expect(lines(fake).includes(markRead)).toBe(marks);
    expect(lines(fake)[0]).toContain("&order=created_at.desc&limit=50");
    if (cursor) expect(fake.sent[0].url).toContain("&created_at=lt.2026-05-01T00%3A00%3A00Z");
  });
});

describe("sendImage", () => {
  const picture = () =>
    new File([new Uint8Array(IMAGE_MAX_BYTES)], "p".repeat(300), { type: "image/webp" });

  it("uploads, signs and posts the message with the object path and an absolute link", async () => {
    const fake = await signedIn((request, path) =>
      path.startsWith("/storage/v1/object/sign/")
        ? { status: 200, body: { signedUrl: "/object/sign/chat-images/x?token=t" } }
        : request.method === "POST" && path.startsWith("/storage/v1/object/")
          ? { status: 200, body: { Key: "k" } }
          : undefined,
    );
    await fake.cloud.sendImage(OTHER_ID, picture());
    const [upload, sign, post] = fake.sent;
    const objectPath = new URL(upload.url).pathname.replace("/storage/v1/object/chat-images/", "");
    expect(objectPath).toMatch(new RegExp(`^chat-images/${USER_ID}/[0-9a-f-]{36}\\.webp$`));
    expect(upload.headers["Content-Type"]).toBe("image/webp");
    expect(new URL(sign.url).pathname).toBe(`/storage/v1/object/sign/chat-images/${objectPath}`);
    expect(sign.body).toEqual({ expiresIn: 604_800 });
    expect(post.body).toMatchObject({
      sender_id: USER_ID,
      receiver_id: OTHER_ID,
      content_type: "image",
      content: "p".repeat(240),
      metadata: {
        objectPath,
        attachmentUrl: "https://backend.test/storage/v1/object/sign/chat-images/x?token=t",
      },
    });
    expect(post.headers.Prefer).toBeUndefined();
  });

  it.each([
    ["the message is refused", { status: 200, body: { signedURL: "https://cdn.test/x" } }, 403],
    ["the link is missing", { status: 200, body: {} }, 201],
  ])("removes the uploaded picture when %s", async (_name, signAnswer, postStatus) => {
    const fake = await signedIn((request, path) => {
      if (path.startsWith("/storage/v1/object/sign/")) return signAnswer;
      if (path === "/rest/v1/messages") return { status: postStatus, body: { code: "42501" } };
      return request.method === "POST" ? { status: 200, body: {} } : undefined;
    });
    const error = await code(fake.cloud.sendImage(OTHER_ID, picture()));
    if (postStatus !== 403) expect(error).toBe("format");
    const uploaded = fake.sent[0].url;
    expect(fake.sent.at(-1)).toMatchObject({ method: "DELETE", url: uploaded });
  });
});

describe("block listing", () => {
  const id = (n: number) => `00000000-0000-4000-8000-${String(n).padStart(12, "0")}`;
  const at = "2026-05-01T10:00:00Z";

  it.each<[string, unknown]>([
    ["not an array", { rows: [] }],
    ["a malformed id", [{ blocked_id: "x", created_at: at }]],
    [
      "ids out of order",
      [
        { blocked_id: id(2), created_at: at },
        { blocked_id: id(1), created_at: at },
      ],
    ],
    [
      "an id repeated",
      [
        { blocked_id: id(1), created_at: at },
        { blocked_id: id(1), created_at: at },
      ],
    ],
    ["an id not after the last page's", [{ blocked_id: id(0), created_at: at }]],
    ["a time that does not parse", [{ blocked_id: id(3), created_at: "soon" }]],
    [
      "101 rows",
      Array.from({ length: 101 }, (_, n) => ({ blocked_id: id(n + 10), created_at: at })),
    ],
  ])("a page with %s fails format", (_name, reply) => {
    expect(() => checkBlockPage(reply, id(0))).toThrow(new DesktopCloudError("format"));
  });

  it("orders newest first, equal times by id", () => {
    const list = [
      { id: id(3), displayName: "", blockedAt: "2026-05-01T10:00:00Z" },
      { id: id(2), displayName: "", blockedAt: "2026-05-02T10:00:00Z" },
      { id: id(1), displayName: "", blockedAt: "2026-05-01T10:00:00.000Z" },
    ];
    expect(sortBlocked(list).map((item) => item.id)).toEqual([id(2), id(1), id(3)]);
  });

  // Full pages of 100 from `full` pages, then one of `rest` rows.
  function blocksBackend(full: number, rest: number): Handler {
    return (request, path) => {
      if (path.startsWith("/rest/v1/user_blocks")) {
        const after = /blocked_id=gt\.([0-9a-f-]+)/.exec(path)?.[1];
        const page = after ? Number(after.slice(-12)) / 100 : 0;
        const count = page < full ? 100 : rest;
        return {
          status: 200,
          body: Array.from({ length: count }, (_, n) => ({
            blocked_id: id(page * 100 + n + 1),
            created_at: at,
          })),
        };
      }
      if (path === "/rest/v1/rpc/get_related_profiles") {
        const ids = (request.body as { p_user_ids: string[] }).p_user_ids;
        return {
          status: 200,
          body: ids.map((asked) => ({ id: asked, display_name: ` N${asked.slice(-3)} ` })),
        };
      }
      return undefined;
    };
  }

  it("reads 9,999 blocks in pages and names them in runs of 100", async () => {
    const fake = await signedIn(blocksBackend(99, 99));
    const list = await fake.cloud.blockedUsers();
    expect(list).toHaveLength(9_999);
    expect(list[0]).toEqual({ id: id(1), displayName: "N001", blockedAt: at });
    expect(lines(fake).filter((line) => line.includes("get_related_profiles"))).toHaveLength(100);
  }, 30_000);

  it("a hundredth full page fails format", async () => {
    const fake = await signedIn(blocksBackend(100, 0));
    expect(await code(fake.cloud.blockedUsers())).toBe("format");
  }, 30_000);

  it("a name answer for an id not asked fails format", async () => {
    const fake = await signedIn((_request, path) =>
      path.startsWith("/rest/v1/user_blocks")
        ? { status: 200, body: [{ blocked_id: OTHER_ID, created_at: at }] }
        : path.includes("get_related_profiles")
          ? { status: 200, body: [{ id: THIRD_ID, display_name: "x" }] }
          : undefined,
    );
    expect(await code(fake.cloud.blockedUsers())).toBe("format");
  });
});

describe("reports", () => {
  it("offers the six reasons in order", () => {
    expect(REPORT_REASONS.map((reason) => reason.code)).toEqual([
      "harassment",
      "hate",
      "sexual",
      "violence",
      "spam",
      "other",
    ]);
  });

  it.each([
    [undefined, null],
    ["   ", null],
    ["  he kept messaging  ", "he kept messaging"],
    ["x".repeat(1_500), "x".repeat(1_000)],
  ])("details %j are sent as %j", async (details, sent) => {
    expect(reportDetails(details)).toBe(sent);
    const fake = await signedIn();
    await fake.cloud.reportUser(OTHER_ID, "spam", details);
    expect(fake.sent[0].body).toEqual({
      reporter_id: USER_ID,
      reported_user_id: OTHER_ID,
      reason: "spam",
      details: sent,
      message_id: null,
    });
  });
});
