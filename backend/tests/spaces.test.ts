// Group spaces and the couple space: every procedure answers the state the caller may see,
// members only reach their own spaces, and pairing follows open → paired → ended.
import assert from "node:assert/strict";
import { randomUUID } from "node:crypto";
import { after, before, describe, test } from "node:test";
import { call, signUp, startBackend, type Backend, type Session } from "./harness.js";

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
const today = () => new Date().toISOString().slice(0, 10);

describe("group spaces", () => {
  let space: string;
  const spaceOf = (state: { spaces: { id: string }[] }) =>
    state.spaces.find((entry) => entry.id === space) as Record<string, any>;

  before(async () => {
    const created = await rpc(alice, "group_create_space", {
      p_kind: "family",
      p_name: " Home ",
      p_emoji: "🏠",
    });
    assert.equal(created.status, 200, JSON.stringify(created.body));
    space = created.body.spaces[0].id;
  });

  test("create, invite, join: both see the space with its members", async () => {
    const invited = await rpc(alice, "group_create_invite", { p_space: space });
    const code = spaceOf(invited.body).inviteCode;
    assert.match(code, /^[A-Z0-9]{8}$/);
    const joined = await rpc(bob, "group_request_join", { p_code: ` ${code.toLowerCase()} ` });
    assert.equal(joined.status, 200);
    const seen = spaceOf(joined.body);
    assert.equal(seen.name, "Home");
    assert.deepEqual(
      seen.members.map((member: { userId: string }) => member.userId),
      [alice.user.id, bob.user.id],
    );
  });

  test("list entries, duties and countdowns round-trip through the state", async () => {
    let state = (await rpc(bob, "group_add_items", { p_space: space, p_titles: [" Milk "] })).body;
    const item = spaceOf(state).items[0];
    assert.deepEqual([item.title, item.done], ["Milk", false]);
    state = (await rpc(alice, "group_update_item", { p_id: item.id, p_patch: { done: true } }))
      .body;
    assert.equal(spaceOf(state).items[0].done, true);
    const chore = randomUUID();
    state = (
      await rpc(alice, "group_upsert_chore", {
        p_space: space,
        p_id: chore,
        p_title: "Dishes",
        p_member_ids: [alice.user.id, bob.user.id],
        p_cadence: "daily",
        p_weekday: null,
        p_anchor_day: today(),
      })
    ).body;
    assert.equal(spaceOf(state).chores[0].assigneeId, alice.user.id);
    state = (
      await rpc(bob, "group_set_chore_done", { p_id: chore, p_period: today(), p_done: true })
    ).body;
    assert.equal(spaceOf(state).chores[0].doneToday, true);
    const countdown = randomUUID();
    state = (
      await rpc(bob, "group_upsert_countdown", {
        p_space: space,
        p_id: countdown,
        p_payload: {
          title: "Trip",
          date: "2027-05-01",
          mode: "countdown",
          repeatsYearly: true,
          lunar: false,
        },
      })
    ).body;
    assert.deepEqual(
      (({ id, title, date }) => ({ id, title, date }))(spaceOf(state).countdowns[0]),
      { id: countdown, title: "Trip", date: "2027-05-01" },
    );
    state = (await rpc(alice, "group_delete_countdown", { p_space: space, p_id: countdown })).body;
    assert.deepEqual(spaceOf(state).countdowns, []);
    state = (await rpc(alice, "group_delete_item", { p_id: item.id })).body;
    assert.deepEqual(spaceOf(state).items, []);
  });

  test("a duty is done on the day the member's calendar shows, whatever the UTC date", async () => {
    const chore = randomUUID();
    await rpc(alice, "group_upsert_chore", {
      p_space: space,
      p_id: chore,
      p_title: "Plants",
      p_member_ids: [alice.user.id],
      p_cadence: "daily",
      p_weekday: null,
      p_anchor_day: today(),
    });
    const ahead = new Date(Date.now() + 86_400_000).toISOString().slice(0, 10);
    const behind = new Date(Date.now() - 86_400_000).toISOString().slice(0, 10);
    await rpc(alice, "group_set_chore_done", { p_id: chore, p_period: ahead, p_done: true });
    await rpc(bob, "group_set_chore_done", { p_id: chore, p_period: behind, p_done: true });
    const state = (await rpc(bob, "group_get_state")).body;
    const seen = spaceOf(state).chores.find((entry: { id: string }) => entry.id === chore);
    assert.deepEqual(seen.doneDays, [ahead, behind]);
  });

  const refused: [string, () => Promise<{ status: number }>, number][] = [
    [
      "a stranger adds to the list",
      () => rpc(carol, "group_add_items", { p_space: space, p_titles: ["x"] }),
      404,
    ],
    ["a stranger leaves", () => rpc(carol, "group_leave", { p_space: space }), 404],
    [
      "a duty for a stranger",
      () =>
        rpc(alice, "group_upsert_chore", {
          p_space: space,
          p_id: randomUUID(),
          p_title: "x",
          p_member_ids: [carol.user.id],
        }),
      400,
    ],
    [
      "a countdown without a date",
      () =>
        rpc(alice, "group_upsert_countdown", {
          p_space: space,
          p_id: randomUUID(),
          p_payload: { title: "x" },
        }),
      400,
    ],
    [
      "an empty title",
      () => rpc(alice, "group_add_items", { p_space: space, p_titles: ["  "] }),
      400,
    ],
    ["an unknown code", () => rpc(carol, "group_request_join", { p_code: "NOPE0000" }), 404],
  ];
  for (const [name, attempt, status] of refused)
    test(`refuses ${name} with ${status}`, async () => {
      assert.equal((await attempt()).status, status);
    });

  test("a stranger sees none of it, and the space goes with its last member", async () => {
    assert.deepEqual((await rpc(carol, "group_get_state")).body, { spaces: [] });
    const own = (await rpc(carol, "group_create_space", { p_kind: "family", p_name: "Solo" })).body
      .spaces[0].id;
    const left = await rpc(carol, "group_leave", { p_space: own });
    assert.deepEqual(left.body, { spaces: [] });
    // The owner leaving hands the space to the next member.
    const afterOwner = await rpc(alice, "group_leave", { p_space: space });
    assert.deepEqual(afterOwner.body.spaces, []);
    assert.equal(spaceOf((await rpc(bob, "group_get_state")).body).ownerId, bob.user.id);
  });
});

describe("the couple space", () => {
  let dave: Session;
  let erin: Session;
  before(async () => {
    [dave, erin] = await Promise.all([signUp(backend, "dave"), signUp(backend, "erin")]);
  });

  test("open with a code, paired by the partner, ended by either", async () => {
    const open = await rpc(dave, "couple_create_invite");
    assert.equal(open.status, 200);
    assert.equal(open.body.space.paired, false);
    const code = open.body.space.inviteCode;
    assert.match(code, /^[A-Z0-9]{8}$/);
    assert.equal((await rpc(dave, "couple_request_join", { p_code: code })).status, 400);
    const paired = await rpc(erin, "couple_request_join", { p_code: code });
    assert.equal(paired.status, 200);
    assert.equal(paired.body.space.paired, true);
    assert.equal(paired.body.partner.id, dave.user.id);
    assert.equal((await rpc(carol, "couple_request_join", { p_code: code })).status, 404);
    assert.equal((await rpc(erin, "couple_create_invite")).status, 409);
  });

  test("items, anniversaries, status and nudges are shared by the two", async () => {
    let state = (
      await rpc(dave, "couple_add_items", { p_titles: ["Cinema"], p_template_keys: null })
    ).body;
    const item = state.items[0];
    state = (await rpc(erin, "couple_update_item", { p_id: item.id, p_title: null, p_done: true }))
      .body;
    assert.equal(state.items[0].done, true);
    const anniversary = randomUUID();
    state = (
      await rpc(erin, "couple_upsert_anniversary", {
        p_id: anniversary,
        p_payload: {
          title: "First date",
          date: "2024-02-14",
          mode: "countUp",
          repeatsYearly: true,
          lunar: false,
        },
      })
    ).body;
    assert.equal(state.anniversaries[0].title, "First date");
    const published = await rpc(dave, "couple_publish_status", {
      p_day: today(),
      p_mood: "",
      p_done: 2,
      p_total: 5,
      p_is_pro: true,
      p_locale: "en",
    });
    assert.equal(published.status, 200);
    const seen = (await rpc(erin, "couple_get_state")).body;
    assert.deepEqual(seen.partnerStatus, { day: today(), mood: "😊", done: 2, total: 5 });
    assert.equal((await rpc(dave, "couple_send_nudge")).status, 200);
    assert.equal((await rpc(dave, "couple_send_nudge")).status, 429);
    assert.equal((await rpc(erin, "couple_get_state")).body.nudgesReceived, 1);
    state = (await rpc(dave, "couple_delete_anniversary", { p_id: anniversary })).body;
    assert.deepEqual(state.anniversaries, []);
    state = (await rpc(dave, "couple_delete_item", { p_id: item.id })).body;
    assert.deepEqual(state.items, []);
  });

  test("the status is published whatever p_is_pro says, and only for today", async () => {
    const free = await rpc(erin, "couple_publish_status", {
      p_day: today(),
      p_mood: "🙂",
      p_done: 0,
      p_total: 0,
      p_is_pro: false,
      p_locale: "en",
    });
    assert.equal(free.status, 200);
    assert.equal(free.body.myStatus.mood, "🙂");
    const old = await rpc(erin, "couple_publish_status", {
      p_day: "2020-01-01",
      p_mood: "🙂",
      p_done: 0,
      p_total: 0,
      p_is_pro: true,
      p_locale: "en",
    });
    assert.equal(old.status, 400);
    // Claiming a paid plan unlocks nothing: an unpaired user is refused all the same.
    const claimed = await rpc(carol, "couple_publish_status", {
      p_day: today(),
      p_mood: "🙂",
      p_done: 0,
      p_total: 0,
      p_is_pro: true,
      p_locale: "en",
    });
    assert.equal(claimed.status, 409);
  });

  test("unpaired users cannot use the shared parts; leaving ends the pairing for both", async () => {
    assert.equal((await rpc(carol, "couple_add_items", { p_titles: ["x"] })).status, 409);
    assert.equal((await rpc(carol, "couple_send_nudge")).status, 409);
    const left = await rpc(erin, "couple_leave");
    assert.equal(left.body.space, undefined);
    assert.equal((await rpc(dave, "couple_get_state")).body.space, undefined);
  });

  test("a blocked pair cannot pair", async () => {
    const code = (await rpc(dave, "couple_create_invite")).body.space.inviteCode;
    await call(backend, "POST", "/rest/v1/user_blocks", {
      token: dave.access_token,
      body: { blocker_id: dave.user.id, blocked_id: carol.user.id },
    });
    assert.equal((await rpc(carol, "couple_request_join", { p_code: code })).status, 403);
  });
});
