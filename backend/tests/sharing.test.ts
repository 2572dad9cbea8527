// Parcel sharing, profile settings, the question wall, problem-report follow-ups and the
// attachment space: each procedure's main path, refused callers and the status changes.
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
  await call(backend, "POST", "/rest/v1/friend_invites", {
    token: alice.access_token,
    body: {
      user_id: alice.user.id,
      invite_code: "ALICE001",
      expires_at: new Date(Date.now() + 60000).toISOString(),
    },
  });
  assert.equal((await rpc(bob, "use_friend_invite", { p_invite_code: "ALICE001" })).status, 200);
});
after(() => backend.stop());

const rpc = (who: Session, name: string, args: Record<string, unknown> = {}) =>
  call(backend, "POST", `/rest/v1/rpc/${name}`, { token: who.access_token, body: args });
const snapshot = (who: Session, after: string | null = null, limit = 100) =>
  rpc(who, "get_parcel_sharing_snapshot", { p_year: null, p_after: after, p_limit: limit });
const publish = (who: Session, task: string, codes = ["12-3-4567"]) =>
  rpc(who, "publish_shared_parcel", {
    p_source_task_id: task,
    p_owner_timezone: "Asia/Taipei",
    p_payload: { codes, station: "Locker 7", origin: "manual", title: "Pick up" },
  });

describe("parcel sharing", () => {
  test("a recipient sees the owner's parcels only after accepting the request", async () => {
    const requested = await rpc(alice, "request_parcel_sharing_recipients", {
      p_recipient_ids: [bob.user.id, carol.user.id],
    });
    assert.deepEqual(requested.body, []);
    const owner = (await snapshot(alice)).body;
    assert.deepEqual(owner.pendingRecipientIds, [bob.user.id]); // carol is no friend
    const parcel = (await publish(alice, "task-1")).body;
    assert.equal(parcel.revision, 1);
    assert.equal(parcel.ownerId, alice.user.id);
    assert.equal(parcel.collected, false);
    assert.equal(parcel.collectedDate, null);
    const before = (await snapshot(bob)).body;
    assert.equal(before.consentVersion, 1);
    assert.deepEqual(before.parcels, []);
    const [share] = before.incomingShares;
    assert.deepEqual([share.ownerId, share.status], [alice.user.id, "pending"]);
    assert.equal(
      (
        await rpc(carol, "respond_parcel_sharing_request", {
          p_request_id: share.id,
          p_accept: true,
        })
      ).body,
      false,
    );
    assert.equal(
      (await rpc(bob, "respond_parcel_sharing_request", { p_request_id: share.id, p_accept: true }))
        .body,
      true,
    );
    assert.deepEqual(
      (await snapshot(bob)).body.parcels.map((p: { id: string }) => p.id),
      [parcel.id],
    );
    assert.deepEqual((await snapshot(alice)).body.recipientIds, [bob.user.id]);
    assert.deepEqual((await snapshot(carol)).body.parcels, []);
  });

  test("picking up needs the revision the caller saw", async () => {
    const parcel = (await publish(alice, "task-2")).body;
    const stale = await rpc(bob, "set_shared_parcel_collected", {
      p_parcel_id: parcel.id,
      p_collected: true,
      p_expected_revision: parcel.revision - 1,
    });
    assert.equal(stale.status, 409);
    const collected = await rpc(bob, "set_shared_parcel_collected", {
      p_parcel_id: parcel.id,
      p_collected: true,
      p_expected_revision: parcel.revision,
    });
    assert.equal(collected.status, 200);
    assert.equal(collected.body.collected, true);
    assert.equal(collected.body.collectorId, bob.user.id);
    assert.equal(collected.body.revision, parcel.revision + 1);
    assert.match(collected.body.collectedDate, /^\d{4}-\d{2}-\d{2}$/);
    assert.ok(Date.parse(collected.body.expiresAt) > Date.now());
    const stranger = await rpc(carol, "set_shared_parcel_collected", {
      p_parcel_id: parcel.id,
      p_collected: false,
      p_expected_revision: collected.body.revision,
    });
    assert.equal(stranger.status, 404);
  });

  test("a withdrawn parcel disappears and is never published again under its task", async () => {
    const parcel = (await publish(alice, "task-3")).body;
    await rpc(alice, "retire_shared_parcel", { p_source_task_id: "task-3" });
    const ids = (await snapshot(bob)).body.parcels.map((p: { id: string }) => p.id);
    assert.ok(!ids.includes(parcel.id));
    const again = await publish(alice, "task-3");
    assert.equal(again.status, 200);
    assert.equal(again.body, null);
  });

  const badCodes: [string, unknown][] = [
    ["no codes", []],
    ["eleven codes", Array.from({ length: 11 }, (_, i) => `C${i}`)],
    ["a repeated code", ["A1", "A1"]],
    ["a blank code", [" "]],
  ];
  for (const [name, codes] of badCodes)
    test(`publishing ${name} is refused`, async () => {
      assert.equal((await publish(alice, `bad-${name}`, codes as string[])).status, 400);
    });

  test("pages follow the cursor in id order", async () => {
    for (let i = 0; i < 3; i++) await publish(alice, `page-${i}`);
    const all = (await snapshot(alice)).body.parcels.map((p: { id: string }) => p.id);
    const first = (await snapshot(alice, null, 2)).body;
    assert.equal(first.parcels.length, 2);
    assert.ok(first.nextCursor);
    const rest = [];
    let cursor = first.nextCursor;
    while (cursor) {
      const page = (await snapshot(alice, cursor, 2)).body;
      assert.ok(!page.nextCursor || page.nextCursor > cursor);
      rest.push(...page.parcels.map((p: { id: string }) => p.id));
      cursor = page.nextCursor;
    }
    assert.deepEqual([...first.parcels.map((p: { id: string }) => p.id), ...rest], all);
  });

  test("a block hides the owner's parcels from an accepted recipient", async () => {
    const block = await call(backend, "POST", "/rest/v1/user_blocks", {
      token: bob.access_token,
      body: { blocker_id: bob.user.id, blocked_id: alice.user.id },
    });
    assert.equal(block.status, 201);
    const blocked = (await snapshot(bob)).body;
    assert.deepEqual([blocked.parcels, blocked.incomingShares], [[], []]);
    await call(backend, "DELETE", `/rest/v1/user_blocks?blocker_id=eq.${bob.user.id}`, {
      token: bob.access_token,
    });
    assert.ok((await snapshot(bob)).body.parcels.length > 0);
  });

  test("declining stops the sharing, and dropping a recipient removes the request", async () => {
    const share = (await snapshot(bob)).body.incomingShares[0];
    assert.equal(
      (
        await rpc(bob, "respond_parcel_sharing_request", {
          p_request_id: share.id,
          p_accept: false,
        })
      ).body,
      true,
    );
    assert.deepEqual((await snapshot(bob)).body.parcels, []);
    await rpc(alice, "request_parcel_sharing_recipients", { p_recipient_ids: [bob.user.id] });
    await rpc(alice, "request_parcel_sharing_recipients", { p_recipient_ids: [] });
    assert.deepEqual((await snapshot(bob)).body.incomingShares, []);
  });
});

describe("presence and gender", () => {
  const profile = async (who: Session) =>
    (
      await call(backend, "GET", `/rest/v1/profiles?select=*&id=eq.${who.user.id}&limit=1`, {
        token: who.access_token,
      })
    ).body[0];

  test("set_presence_hidden answers and stores the new value", async () => {
    assert.equal((await rpc(carol, "set_presence_hidden", { p_hidden: true })).body, true);
    assert.equal((await profile(carol)).presence_hidden, true);
    assert.equal((await rpc(carol, "set_presence_hidden", { p_hidden: false })).body, false);
  });

  const genders: [unknown, string | null][] = [
    ["female", "female"],
    ["male", "male"],
    ["other", null],
    [null, null],
  ];
  for (const [given, stored] of genders)
    test(`set_my_gender(${given}) stores ${stored}`, async () => {
      const reply = await rpc(carol, "set_my_gender", { p_gender: given });
      assert.equal(reply.status, 200);
      assert.equal(reply.body, stored);
      assert.equal((await profile(carol)).gender, stored);
    });
});

describe("problem reports and the question wall", () => {
  const report = (who: Session, extra: Record<string, unknown> = {}) =>
    call(backend, "POST", "/rest/v1/bug_reports", {
      token: who.access_token,
      body: {
        id: crypto.randomUUID(),
        reporter_id: who.user.id,
        category: "feature",
        title: "Dark mode",
        description: "Please",
        app_version: "1.1.0",
        platform: "linux",
        platform_version: "desktop",
        ...extra,
      },
      headers: REPRESENTATION,
    });

  test("a report from Linux is stored; a report in someone else's name or from an unknown platform is not", async () => {
    assert.equal((await report(alice)).status, 201);
    assert.equal((await report(alice, { reporter_id: bob.user.id })).status, 403);
    assert.equal((await report(alice, { platform: "amiga" })).status, 400);
  });

  test("the wall shows own reports and others' public answered ones; seen marks only one's own", async () => {
    const own = (await report(alice, { title: "Own question" })).body[0];
    const other = (await report(bob, { title: "Public question" })).body[0];
    const hidden = (await report(bob, { title: "Unanswered" })).body[0];
    await call(backend, "POST", "/test/v1/reply", {
      body: { reportId: own.id, reply: "Soon", version: "1.2.0" },
    });
    await call(backend, "POST", "/test/v1/reply", {
      body: { reportId: other.id, reply: "Done", version: "1.10.0", wallPublic: true },
    });
    const wall = (await rpc(alice, "list_question_wall")).body as Record<string, unknown>[];
    const byId = new Map(wall.map((row) => [row.id, row]));
    assert.equal(byId.get(own.id)?.mine, true);
    assert.equal(byId.get(own.id)?.reply_seen_at, null);
    assert.equal(byId.get(other.id)?.mine, false);
    assert.equal(byId.get(other.id)?.replied_version, "1.10.0");
    assert.equal(byId.has(hidden.id), false);
    assert.equal((await rpc(alice, "mark_question_reply_seen", { p_id: other.id })).body, false);
    assert.equal((await rpc(alice, "mark_question_reply_seen", { p_id: own.id })).body, true);
    const after = (await rpc(alice, "list_question_wall")).body as Record<string, unknown>[];
    assert.ok(after.find((row) => row.id === own.id)?.reply_seen_at);
  });

  test("follow-ups are the reporter's own: forced sender and role, read by the owner only", async () => {
    const own = (await report(alice)).body[0];
    const follow = (body: Record<string, unknown>, who = alice) =>
      call(backend, "POST", "/rest/v1/bug_report_followups", {
        token: who.access_token,
        body,
        headers: REPRESENTATION,
      });
    const written = await follow({ report_id: own.id, message: "More detail" });
    assert.equal(written.status, 201);
    assert.equal(written.body[0].sender_id, alice.user.id);
    assert.equal(written.body[0].sender_role, "user");
    assert.equal(
      (await follow({ report_id: own.id, sender_id: bob.user.id, message: "x" })).status,
      403,
    );
    assert.equal(
      (await follow({ report_id: own.id, sender_role: "maker", message: "x" })).status,
      403,
    );
    assert.equal((await follow({ report_id: own.id, message: "x" }, bob)).status, 403);
    const read = await call(
      backend,
      "GET",
      `/rest/v1/bug_report_followups?select=*&report_id=eq.${own.id}`,
      { token: bob.access_token },
    );
    assert.deepEqual(read.body, []);
  });
});

describe("the attachment space", () => {
  test("usage and listing cover the caller's own objects", async () => {
    const path = `${carol.user.id}/photo_1.jpg`;
    await call(backend, "POST", `/storage/v1/object/vellacor-attachments/${path}`, {
      token: carol.access_token,
      raw: new Uint8Array(1234),
      headers: { "Content-Type": "image/jpeg" },
    });
    const usage = (await rpc(carol, "get_attachment_cloud_storage_usage")).body;
    assert.deepEqual(usage, [{ used_bytes: 1234, limit_bytes: 524288000, object_count: 1 }]);
    const [listed] = (await rpc(carol, "list_attachment_cloud_objects")).body;
    assert.deepEqual(
      [listed.object_path, listed.byte_size, listed.mime_type],
      [path, 1234, "image/jpeg"],
    );
    assert.deepEqual((await rpc(bob, "list_attachment_cloud_objects")).body, []);
  });
});
