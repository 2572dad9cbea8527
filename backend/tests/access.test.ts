// Row-level access: every user reaches only their own rows, senders and reporters are the
// caller, blocks stop messages and requests, and a missing or expired token gets nowhere.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import {
  call,
  clientFor,
  REPRESENTATION,
  signUp,
  startBackend,
  type Backend,
  type Session,
} from "./harness.js";
import { waitFor } from "./processes.js";

let backend: Backend;
let alice: Session;
let bob: Session;
let carol: Session;

before(async () => {
  backend = await startBackend();
  [alice, bob, carol] = await Promise.all([
    signUp(backend, "alice"),
    signUp(backend, "bob"),
    signUp(backend, "carol"),
  ]);
  const bobsTask = {
    id: "shared-id",
    user_id: bob.user.id,
    title: "bob's",
    updated_at: "2026-01-01T00:00:00Z",
  };
  assert.equal(
    (await call(backend, "POST", "/rest/v1/tasks", { token: bob.access_token, body: bobsTask }))
      .status,
    201,
  );
});

after(() => backend.stop());

describe("own rows only", () => {
  test("another user's rows are invisible", async () => {
    const reply = await call(backend, "GET", `/rest/v1/tasks?select=*&user_id=eq.${bob.user.id}`, {
      token: alice.access_token,
    });
    assert.equal(reply.status, 200);
    assert.deepEqual(reply.body, []);
  });

  test("another user's rows cannot be changed or deleted", async () => {
    const path = `/rest/v1/tasks?id=eq.shared-id&user_id=eq.${bob.user.id}`;
    const patch = await call(backend, "PATCH", path, {
      token: alice.access_token,
      body: { title: "mine now" },
      headers: REPRESENTATION,
    });
    assert.deepEqual(patch.body, []);
    const removed = await call(backend, "DELETE", path, {
      token: alice.access_token,
      headers: REPRESENTATION,
    });
    assert.deepEqual(removed.body, []);
    const still = await call(backend, "GET", "/rest/v1/tasks?select=title", {
      token: bob.access_token,
    });
    assert.deepEqual(still.body, [{ title: "bob's" }]);
  });

  test("a row cannot be written in another user's name", async () => {
    const reply = await call(backend, "POST", "/rest/v1/tasks", {
      token: alice.access_token,
      body: { id: "forged", user_id: bob.user.id, updated_at: "2026-01-01T00:00:00Z" },
    });
    assert.equal(reply.status, 403);
    assert.equal(reply.body.code, "42501");
  });

  test("an own row cannot be handed to another user", async () => {
    await call(backend, "POST", "/rest/v1/user_preferences", {
      token: alice.access_token,
      body: { user_id: alice.user.id, payload: {} },
    });
    const reply = await call(
      backend,
      "PATCH",
      `/rest/v1/user_preferences?user_id=eq.${alice.user.id}`,
      {
        token: alice.access_token,
        body: { user_id: bob.user.id },
      },
    );
    assert.equal(reply.status, 403);
  });

  test("the same task id lives apart for two users", async () => {
    const mine = {
      id: "shared-id",
      user_id: alice.user.id,
      title: "alice's",
      updated_at: "2026-01-01T00:00:00Z",
    };
    assert.equal(
      (await call(backend, "POST", "/rest/v1/tasks", { token: alice.access_token, body: mine }))
        .status,
      201,
    );
    const reply = await call(backend, "GET", "/rest/v1/tasks?select=title&id=eq.shared-id", {
      token: alice.access_token,
    });
    assert.deepEqual(reply.body, [{ title: "alice's" }]);
  });

  test("callers taking turns on the same connections each keep their own view", async () => {
    const read = (token?: string) =>
      call(backend, "GET", "/rest/v1/tasks?select=title&id=eq.shared-id", { token });
    for (let round = 0; round < 10; round++) {
      const turns = await Promise.all([
        read(bob.access_token),
        read(carol.access_token),
        read(undefined), // the public key: no table
        read(bob.access_token),
      ]);
      assert.deepEqual(
        turns.map((reply) => [reply.status, reply.body.code ?? reply.body]),
        [
          [200, [{ title: "bob's" }]],
          [200, []],
          [401, "42501"],
          [200, [{ title: "bob's" }]],
        ],
      );
      // One after another, so each reuses the connection the one before it left.
      assert.deepEqual((await read(carol.access_token)).body, []);
      assert.equal((await read(undefined)).status, 401);
      assert.deepEqual((await read(bob.access_token)).body, [{ title: "bob's" }]);
    }
  });
});

describe("messages, friendships and blocks", () => {
  test("a message cannot be posted as another sender", async () => {
    const { error, status } = await clientFor(backend, alice.access_token)
      .from("messages")
      .insert({ sender_id: bob.user.id, receiver_id: alice.user.id, content: "forged" });
    assert.equal(status, 403);
    assert.equal(error?.code, "42501");
  });

  test("a message reaches both parties and only the receiver marks it read", async () => {
    const sent = await call(backend, "POST", "/rest/v1/messages", {
      token: alice.access_token,
      headers: REPRESENTATION,
      body: {
        sender_id: alice.user.id,
        receiver_id: carol.user.id,
        content: "hi",
        metadata: { clientMessageId: "m1" },
      },
    });
    assert.equal(sent.status, 201);
    const id = sent.body[0].id;
    const bySender = await call(backend, "PATCH", `/rest/v1/messages?id=eq.${id}`, {
      token: alice.access_token,
      body: { is_read: true },
      headers: REPRESENTATION,
    });
    assert.deepEqual(bySender.body, []);
    const byReceiver = await call(
      backend,
      "PATCH",
      `/rest/v1/messages?receiver_id=eq.${carol.user.id}&is_read=eq.false`,
      {
        token: carol.access_token,
        body: { is_read: true },
        headers: REPRESENTATION,
      },
    );
    assert.equal(byReceiver.body.length, 1);
    const contentChange = await call(backend, "PATCH", `/rest/v1/messages?id=eq.${id}`, {
      token: carol.access_token,
      body: { content: "edited" },
    });
    assert.equal(contentChange.status, 403);
    const seenByBob = await call(backend, "GET", "/rest/v1/messages?select=id", {
      token: bob.access_token,
    });
    assert.deepEqual(seenByBob.body, []);
  });

  test("a report cannot be filed in another user's name", async () => {
    const reply = await call(backend, "POST", "/rest/v1/user_reports", {
      token: alice.access_token,
      body: {
        reporter_id: bob.user.id,
        reported_user_id: carol.user.id,
        reason: "spam",
        details: null,
        message_id: null,
      },
    });
    assert.equal(reply.status, 403);
    assert.equal(reply.body.code, "42501");
  });

  test("only the receiver answers a friend request", async () => {
    const request = await call(backend, "POST", "/rest/v1/friendships", {
      token: bob.access_token,
      headers: REPRESENTATION,
      body: { user_id: bob.user.id, friend_id: carol.user.id, status: "pending" },
    });
    const id = request.body[0].id;
    const selfAccept = await call(
      backend,
      "PATCH",
      `/rest/v1/friendships?id=eq.${id}&status=eq.pending`,
      { token: bob.access_token, body: { status: "accepted" } },
    );
    assert.equal(selfAccept.status, 403);
    const accepted = await call(
      backend,
      "PATCH",
      `/rest/v1/friendships?id=eq.${id}&friend_id=eq.${carol.user.id}&status=eq.pending`,
      {
        token: carol.access_token,
        body: { status: "accepted" },
        headers: REPRESENTATION,
      },
    );
    assert.equal(accepted.body[0].status, "accepted");
    const forged = await call(backend, "POST", "/rest/v1/friendships", {
      token: bob.access_token,
      body: { user_id: bob.user.id, friend_id: alice.user.id, status: "accepted" },
    });
    assert.equal(forged.status, 403);
  });

  test("a block stops messages and friend requests both ways, and blocking twice is no error", async () => {
    const block = () =>
      call(backend, "POST", "/rest/v1/user_blocks?on_conflict=blocker_id,blocked_id", {
        token: carol.access_token,
        headers: { Prefer: "resolution=ignore-duplicates" },
        body: { blocker_id: carol.user.id, blocked_id: alice.user.id },
      });
    assert.equal((await block()).status, 201);
    assert.equal((await block()).status, 201);
    const message = (from: Session, to: Session) =>
      call(backend, "POST", "/rest/v1/messages", {
        token: from.access_token,
        body: { sender_id: from.user.id, receiver_id: to.user.id, content: "x" },
      });
    assert.equal((await message(alice, carol)).status, 403);
    assert.equal((await message(carol, alice)).status, 403);
    const friend = await call(backend, "POST", "/rest/v1/friendships", {
      token: alice.access_token,
      body: { user_id: alice.user.id, friend_id: carol.user.id },
    });
    assert.equal(friend.status, 403);
    const blocks = await call(backend, "GET", "/rest/v1/user_blocks?select=blocked_id", {
      token: carol.access_token,
    });
    assert.deepEqual(blocks.body, [{ blocked_id: alice.user.id }]);
    const seenByBlocked = await call(backend, "GET", "/rest/v1/user_blocks?select=blocked_id", {
      token: alice.access_token,
    });
    assert.deepEqual(seenByBlocked.body, []);
  });

  test("bug report status and reply are the maker's", async () => {
    const report = { reporter_id: bob.user.id, category: "crash", title: "t", description: "d" };
    const forged = await call(backend, "POST", "/rest/v1/bug_reports", {
      token: bob.access_token,
      body: { ...report, reply: "fixed" },
    });
    assert.equal(forged.status, 403);
    const filed = await call(backend, "POST", "/rest/v1/bug_reports", {
      token: bob.access_token,
      body: report,
      headers: REPRESENTATION,
    });
    assert.equal(filed.body[0].status, "open");
    const followup = (token: string, reportId: string) =>
      call(backend, "POST", "/rest/v1/bug_report_followups", {
        token,
        body: { report_id: reportId, sender_id: bob.user.id, sender_role: "user", message: "more" },
      });
    assert.equal((await followup(bob.access_token, filed.body[0].id)).status, 201);
    assert.equal((await followup(alice.access_token, filed.body[0].id)).status, 403);
  });
});

describe("tokens", () => {
  const testToken = async (email: string, expiresIn: number) =>
    (await call(backend, "POST", "/test/v1/token", { body: { email, expiresIn } })).body
      .access_token as string;

  const cases: [string, () => Promise<string | null | undefined>, string][] = [
    ["no key and no token", async () => null, "no_token"],
    ["the public key only", async () => undefined, "42501"],
    ["a forged token", async () => `${alice.access_token.slice(0, -4)}AAAA`, "invalid_jwt"],
    ["an expired token", () => testToken(alice.user.email, -10), "jwt_expired"],
  ];
  for (const [name, token, code] of cases) {
    test(`${name} answers 401`, async () => {
      const reply = await call(backend, "GET", "/rest/v1/tasks?select=id", {
        token: await token(),
      });
      assert.equal(reply.status, 401);
      assert.equal(reply.body.code, code);
    });
  }

  test("a token that worked stops working once it expires", async () => {
    const token = await testToken(alice.user.email, 5);
    const expires = JSON.parse(Buffer.from(token.split(".")[1], "base64url").toString()).exp;
    const read = () => call(backend, "GET", "/rest/v1/tasks?select=id", { token });
    assert.equal((await read()).status, 200);
    await waitFor("the token has expired", () => Date.now() / 1000 >= expires + 0.2);
    const late = await read();
    assert.equal(late.status, 401);
    assert.equal(late.body.code, "jwt_expired");
  });

  test("the token of an ended session reads nothing and changes nothing", async () => {
    const ended = await signUp(backend, "ended");
    const row = { id: "kept", user_id: ended.user.id, title: "before" };
    const token = ended.access_token;
    assert.equal((await call(backend, "POST", "/rest/v1/tasks", { token, body: row })).status, 201);
    await call(backend, "POST", "/auth/v1/logout?scope=local", { token });
    const requests: [string, string, unknown][] = [
      ["GET", "/rest/v1/tasks?select=title", undefined],
      ["HEAD", "/rest/v1/tasks?select=title", undefined],
      ["POST", "/rest/v1/tasks", { ...row, id: "after" }],
      ["PATCH", "/rest/v1/tasks?id=eq.kept", { title: "after" }],
      ["DELETE", "/rest/v1/tasks?id=eq.kept", undefined],
      ["POST", "/rest/v1/rpc/set_presence_hidden", { p_hidden: true }],
    ];
    for (const [method, path, body] of requests) {
      const reply = await call(backend, method, path, { token, body, headers: REPRESENTATION });
      assert.equal(reply.status, 401, `${method} ${path}`);
      if (method !== "HEAD") assert.equal(reply.body.code, "session_not_found");
    }
    const signIn = await call(backend, "POST", "/auth/v1/token?grant_type=password", {
      body: { email: ended.user.email, password: "correct horse" },
    });
    const fresh = signIn.body.access_token;
    const rows = await call(backend, "GET", "/rest/v1/tasks?select=id,title", { token: fresh });
    assert.deepEqual(rows.body, [{ id: "kept", title: "before" }]);
    const profile = await call(backend, "GET", "/rest/v1/profiles?select=presence_hidden", {
      token: fresh,
    });
    assert.deepEqual(profile.body, [{ presence_hidden: false }]);
  });

  test("a fresh test token works", async () => {
    const reply = await call(backend, "GET", "/rest/v1/tasks?select=title", {
      token: await testToken(alice.user.email, 60),
    });
    assert.equal(reply.status, 200);
    assert.equal(reply.body.length, 1);
  });
});
