// Friends, invitations, blocks and task assignments: each procedure's main path, who may call
// it, what a block stops, and every status change the client reads back.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import {
  call,
  REPRESENTATION,
  signUp,
  startBackend,
  type Backend,
  type Session,
} from "./harness.js";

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
});
after(() => backend.stop());

const rpc = (who: Session, name: string, args: Record<string, unknown> = {}) =>
  call(backend, "POST", `/rest/v1/rpc/${name}`, { token: who.access_token, body: args });

const rename = (who: Session, name: string) =>
  call(backend, "PATCH", `/rest/v1/profiles?id=eq.${who.user.id}`, {
    token: who.access_token,
    body: { display_name: name },
  });

async function befriend(a: Session, b: Session) {
  const code = `F${Math.random().toString(36).slice(2, 9).toUpperCase()}`;
  const invite = await call(backend, "POST", "/rest/v1/friend_invites", {
    token: a.access_token,
    body: {
      user_id: a.user.id,
      invite_code: code,
      expires_at: new Date(Date.now() + 86400000).toISOString(),
    },
  });
  assert.equal(invite.status, 201);
  const used = await rpc(b, "use_friend_invite", { p_invite_code: ` ${code.toLowerCase()} ` });
  assert.equal(used.status, 200, JSON.stringify(used.body));
  return used.body;
}

const block = (who: Session, other: Session) =>
  call(backend, "POST", "/rest/v1/user_blocks?on_conflict=blocker_id,blocked_id", {
    token: who.access_token,
    body: { blocker_id: who.user.id, blocked_id: other.user.id },
    headers: { Prefer: "resolution=ignore-duplicates" },
  });
const unblock = (who: Session, other: Session) =>
  call(
    backend,
    "DELETE",
    `/rest/v1/user_blocks?blocker_id=eq.${who.user.id}&blocked_id=eq.${other.user.id}`,
    {
      token: who.access_token,
    },
  );

describe("search_public_profiles", () => {
  before(async () => {
    await Promise.all([
      rename(alice, "Alice Liddell"),
      rename(bob, "Bob Builder"),
      rename(carol, "Carol Alicia"),
    ]);
  });

  test("finds by part of the name in any case, never the caller", async () => {
    const reply = await rpc(bob, "search_public_profiles", { p_query: " ALIC " });
    assert.equal(reply.status, 200);
    assert.deepEqual(
      reply.body.map((row: { display_name: string }) => row.display_name),
      ["Alice Liddell", "Carol Alicia"],
    );
    const self = await rpc(alice, "search_public_profiles", { p_query: "alic" });
    assert.deepEqual(
      self.body.map((row: { id: string }) => row.id),
      [carol.user.id],
    );
  });

  const refused: [string, string][] = [
    ["one character", "a"],
    ["65 characters", "x".repeat(65)],
  ];
  for (const [name, query] of refused)
    test(`refuses a query of ${name}`, async () => {
      assert.equal((await rpc(bob, "search_public_profiles", { p_query: query })).status, 400);
    });

  test("a blocked pair does not find each other", async () => {
    await block(carol, bob);
    const reply = await rpc(bob, "search_public_profiles", { p_query: "alic" });
    assert.deepEqual(
      reply.body.map((row: { id: string }) => row.id),
      [alice.user.id],
    );
    await unblock(carol, bob);
  });
});

describe("use_friend_invite", () => {
  test("someone else's code makes an accepted friendship; an own, unknown or expired code is refused", async () => {
    const friendship = await befriend(alice, bob);
    assert.equal(friendship.status, "accepted");
    assert.equal(friendship.user_id, alice.user.id);
    assert.equal(friendship.friend_id, bob.user.id);
    const own = await call(backend, "POST", "/rest/v1/friend_invites", {
      token: carol.access_token,
      body: {
        user_id: carol.user.id,
        invite_code: "OWNCODE1",
        expires_at: new Date(Date.now() + 600000).toISOString(),
      },
    });
    assert.equal(own.status, 201);
    assert.equal(
      (await rpc(carol, "use_friend_invite", { p_invite_code: "OWNCODE1" })).status,
      400,
    );
    assert.equal(
      (await rpc(carol, "use_friend_invite", { p_invite_code: "NOSUCH99" })).status,
      404,
    );
  });

  test("an invite row names its creator and a code of the client's form", async () => {
    const cases: [string, Record<string, unknown>][] = [
      ["someone else as creator", { user_id: bob.user.id, invite_code: "ABCD1234" }],
      ["a code with a hyphen", { user_id: carol.user.id, invite_code: "AB-1234" }],
      [
        "an expiry beyond 31 days",
        {
          user_id: carol.user.id,
          invite_code: "ABCD9999",
          expires_at: new Date(Date.now() + 40 * 86400000).toISOString(),
        },
      ],
    ];
    for (const [name, row] of cases) {
      const reply = await call(backend, "POST", "/rest/v1/friend_invites", {
        token: carol.access_token,
        body: { expires_at: new Date(Date.now() + 600000).toISOString(), ...row },
      });
      assert.ok(reply.status === 400 || reply.status === 403, `${name}: ${reply.status}`);
    }
  });

  test("a blocked pair cannot use each other's code", async () => {
    const dave = await signUp(backend, "dave");
    await call(backend, "POST", "/rest/v1/friend_invites", {
      token: dave.access_token,
      body: {
        user_id: dave.user.id,
        invite_code: "DAVE0001",
        expires_at: new Date(Date.now() + 60000).toISOString(),
      },
    });
    await block(dave, carol);
    assert.equal(
      (await rpc(carol, "use_friend_invite", { p_invite_code: "DAVE0001" })).status,
      403,
    );
  });

  test("tries are counted per user: past twenty an hour the answer is 429", async () => {
    const guesser = await signUp(backend, "guesser");
    const statuses = [];
    for (let i = 0; i < 21; i++)
      statuses.push(
        (await rpc(guesser, "use_friend_invite", { p_invite_code: `GUESS${i}` })).status,
      );
    assert.deepEqual(statuses.slice(0, 20), Array(20).fill(404));
    assert.equal(statuses[20], 429);
  });
});

describe("rows written by the client carry the caller", () => {
  const forged: [string, string, () => Record<string, unknown>][] = [
    [
      "a message in someone else's name",
      "/rest/v1/messages",
      () => ({ sender_id: bob.user.id, receiver_id: carol.user.id, content: "hi" }),
    ],
    [
      "a friend request in someone else's name",
      "/rest/v1/friendships",
      () => ({ user_id: bob.user.id, friend_id: carol.user.id, status: "pending" }),
    ],
    [
      "a friend request that starts accepted",
      "/rest/v1/friendships",
      () => ({ user_id: alice.user.id, friend_id: carol.user.id, status: "accepted" }),
    ],
    [
      "a block in someone else's name",
      "/rest/v1/user_blocks",
      () => ({ blocker_id: bob.user.id, blocked_id: carol.user.id }),
    ],
    [
      "a report in someone else's name",
      "/rest/v1/user_reports",
      () => ({ reporter_id: bob.user.id, reported_user_id: carol.user.id, reason: "spam" }),
    ],
  ];
  for (const [name, path, body] of forged)
    test(`refuses ${name}`, async () => {
      const reply = await call(backend, "POST", path, { token: alice.access_token, body: body() });
      assert.equal(reply.status, 403);
    });
});

describe("blocks", () => {
  test("a blocked pair can neither message, befriend nor accept a pending request", async () => {
    const [erin, frank] = await Promise.all([signUp(backend, "erin"), signUp(backend, "frank")]);
    const request = await call(backend, "POST", "/rest/v1/friendships", {
      token: erin.access_token,
      body: { user_id: erin.user.id, friend_id: frank.user.id, status: "pending" },
      headers: REPRESENTATION,
    });
    assert.equal(request.status, 201);
    await block(frank, erin);
    const accept = await call(
      backend,
      "PATCH",
      `/rest/v1/friendships?id=eq.${request.body[0].id}&friend_id=eq.${frank.user.id}`,
      {
        token: frank.access_token,
        body: { status: "accepted" },
      },
    );
    assert.equal(accept.status, 403);
    const message = await call(backend, "POST", "/rest/v1/messages", {
      token: erin.access_token,
      body: { sender_id: erin.user.id, receiver_id: frank.user.id, content: "hello" },
    });
    assert.equal(message.status, 403);
    const again = await call(backend, "POST", "/rest/v1/friendships", {
      token: frank.access_token,
      body: { user_id: frank.user.id, friend_id: erin.user.id, status: "pending" },
    });
    assert.equal(again.status, 403);
  });
});

describe("task assignments", () => {
  let assignee: Session;
  let assigner: Session;
  before(async () => {
    [assigner, assignee] = await Promise.all([
      signUp(backend, "assigner"),
      signUp(backend, "assignee"),
    ]);
    await befriend(assigner, assignee);
  });

  const share = (mode: string, task = `task-${Math.random()}`) =>
    rpc(assigner, "create_task_assignment", {
      p_assignee_id: assignee.user.id,
      p_source_task_id: task,
      p_task_snapshot: { title: "Water plants", collaborationMode: mode },
    });
  const accept = (id: string, who = assignee) =>
    rpc(who, "respond_to_task_assignment", {
      p_assignment_id: id,
      p_accept: true,
      p_accepted_task_id: "copy-1",
    });

  test("share, accept, complete: pending, accepted with the copy's id, completed", async () => {
    const created = await share("help");
    assert.equal(created.status, 200, JSON.stringify(created.body));
    assert.equal(created.body.status, "pending");
    assert.equal(created.body.assigner_id, assigner.user.id);
    const accepted = await accept(created.body.id);
    assert.equal(accepted.body.status, "accepted");
    assert.equal(accepted.body.accepted_task_id, "copy-1");
    const done = await rpc(assignee, "set_task_assignment_completion", {
      p_assignment_id: created.body.id,
      p_completed: true,
    });
    assert.equal(done.body.status, "completed");
    assert.ok(done.body.completed_at);
    const rows = await call(
      backend,
      "GET",
      `/rest/v1/task_assignments?select=status&id=eq.${created.body.id}`,
      {
        token: assigner.access_token,
      },
    );
    assert.deepEqual(rows.body, [{ status: "completed" }]);
  });

  test("the rows are written only through the procedures", async () => {
    const created = await share("together");
    const patch = await call(
      backend,
      "PATCH",
      `/rest/v1/task_assignments?id=eq.${created.body.id}`,
      {
        token: assignee.access_token,
        body: { status: "completed" },
      },
    );
    assert.equal(patch.status, 403);
    const insert = await call(backend, "POST", "/rest/v1/task_assignments", {
      token: assigner.access_token,
      body: { assigner_id: assigner.user.id, assignee_id: assignee.user.id },
    });
    assert.equal(insert.status, 403);
  });

  // Who may do what from which status: [action, caller, mode, status before, expected answer].
  type Step = "accept" | "decline" | "cancel" | "complete" | "nudge";
  const transitions: [
    Step,
    "assigner" | "assignee" | "stranger",
    string,
    "pending" | "accepted",
    number,
    string?,
  ][] = [
    ["decline", "assignee", "help", "pending", 200, "rejected"],
    ["accept", "assigner", "help", "pending", 403],
    ["cancel", "assigner", "help", "pending", 200, "retracted"],
    ["cancel", "assigner", "help", "accepted", 200, "retracted"],
    ["cancel", "assignee", "help", "accepted", 403],
    ["complete", "assigner", "help", "accepted", 403],
    ["complete", "assigner", "together", "accepted", 200, "completed"],
    ["complete", "assignee", "together", "pending", 409],
    ["nudge", "assigner", "help", "pending", 200, "pending"],
    ["nudge", "assignee", "help", "accepted", 403],
    ["accept", "stranger", "help", "pending", 404],
    ["decline", "assigner", "together", "pending", 403],
    ["nudge", "stranger", "together", "pending", 404],
    ["cancel", "stranger", "together", "pending", 404],
    ["complete", "assignee", "help", "accepted", 200, "completed"],
    ["complete", "assignee", "together", "accepted", 200, "completed"],
    ["complete", "stranger", "together", "accepted", 404],
  ];
  for (const [step, who, mode, from, status, after] of transitions)
    test(`${step} by the ${who} of a ${mode} share that is ${from}: ${status}${after ? ` → ${after}` : ""}`, async () => {
      const created = await share(mode);
      if (from === "accepted") await accept(created.body.id);
      const caller = who === "assigner" ? assigner : who === "assignee" ? assignee : carol;
      const id = created.body.id;
      const reply = await {
        accept: () => accept(id, caller),
        decline: () =>
          rpc(caller, "respond_to_task_assignment", {
            p_assignment_id: id,
            p_accept: false,
            p_accepted_task_id: null,
          }),
        cancel: () => rpc(caller, "cancel_task_assignment", { p_assignment_id: id }),
        complete: () =>
          rpc(caller, "set_task_assignment_completion", { p_assignment_id: id, p_completed: true }),
        nudge: () => rpc(caller, "send_task_nudge", { p_assignment_id: id }),
      }[step]();
      assert.equal(reply.status, status, JSON.stringify(reply.body));
      if (after) assert.equal(reply.body.status, after);
    });

  test("a withdrawn share cannot be answered, and a task goes to friends only", async () => {
    const created = await share("help");
    await rpc(assigner, "cancel_task_assignment", { p_assignment_id: created.body.id });
    assert.equal((await accept(created.body.id)).status, 409);
    const toStranger = await rpc(assigner, "create_task_assignment", {
      p_assignee_id: carol.user.id,
      p_source_task_id: "t",
      p_task_snapshot: {},
    });
    assert.equal(toStranger.status, 403);
  });

  test("a block stops new shares and answers to open ones", async () => {
    const created = await share("help");
    await block(assignee, assigner);
    assert.equal((await accept(created.body.id)).status, 403);
    assert.equal((await share("help")).status, 403);
    await unblock(assignee, assigner);
  });
});
