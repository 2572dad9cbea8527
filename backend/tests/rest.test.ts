// The REST tables: query grammar, writes, upserts, conflicts and server-set columns, through raw
// HTTP and through an independent client library.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import type { SupabaseClient } from "@supabase/supabase-js";
import {
  call,
  clientFor,
  REPRESENTATION,
  signUp,
  startBackend,
  type Backend,
  type Session,
} from "./harness.js";

const FIXED_ISO = /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}\+00:00$/;

let backend: Backend;
let me: Session;
let client: SupabaseClient;

before(async () => {
  backend = await startBackend();
  me = await signUp(backend, "rest");
  client = clientFor(backend, me.access_token);
  const rows = ["a", "b", "c", "d", "e"].map((id, index) => ({
    id,
    user_id: me.user.id,
    title: id === "c" ? 'comma, "quote"' : `task ${id}`,
    priority: index % 2 === 0 ? 10 : 20,
    updated_at: `2026-03-0${index + 1}T08:00:00.123456Z`,
    deleted_at: id === "e" ? "2026-03-09T00:00:00Z" : null,
  }));
  const insert = await call(backend, "POST", "/rest/v1/tasks", {
    token: me.access_token,
    body: rows,
  });
  assert.equal(insert.status, 201);
});

after(() => backend.stop());

const ids = (rows: { id: string }[]) => rows.map((row) => row.id);

describe("query grammar", () => {
  const cases: [string, string, string[]][] = [
    ["eq", "id=eq.b", ["b"]],
    ["neq", "id=neq.b", ["a", "c", "d", "e"]],
    ["lt on a timestamp", "updated_at=lt.2026-03-03T08:00:00.123456%2B00:00", ["a", "b"]],
    ["gt with a zone offset", "updated_at=gt.2026-03-03T10:00:00%2B02:00", ["c", "d", "e"]],
    ["in with quoted values", 'id=in.("a","d",zz)', ["a", "d"]],
    [
      "in with a comma inside quotes",
      `title=in.(${encodeURIComponent('"comma, \\"quote\\""')})`,
      ["c"],
    ],
    ["is null", "deleted_at=is.null", ["a", "b", "c", "d"]],
    ["or", "or=(id.eq.a,id.eq.e)", ["a", "e"]],
    ["or with nested and", "or=(and(priority.eq.10,id.gt.a),id.eq.b)", ["b", "c", "e"]],
    ["and as a parameter", "and=(priority.eq.10,id.neq.a)", ["c", "e"]],
    ["two filters together", "priority=eq.10&id=neq.c", ["a", "e"]],
    ["limit and offset", "limit=2&offset=1", ["b", "c"]],
  ];
  for (const [name, query, expected] of cases) {
    test(name, async () => {
      const order = query.includes("order=") ? "" : "&order=id.asc";
      const reply = await call(backend, "GET", `/rest/v1/tasks?select=id&${query}${order}`, {
        token: me.access_token,
      });
      assert.equal(reply.status, 200, JSON.stringify(reply.body));
      assert.deepEqual(ids(reply.body), expected);
    });
  }

  test("order by several columns", async () => {
    const reply = await call(
      backend,
      "GET",
      "/rest/v1/tasks?select=id,priority&order=priority.desc,id.desc",
      { token: me.access_token },
    );
    assert.deepEqual(ids(reply.body), ["d", "b", "e", "c", "a"]);
  });

  test("select answers only the named columns, timestamps with microseconds", async () => {
    const reply = await call(backend, "GET", "/rest/v1/tasks?select=id,updated_at&id=eq.a", {
      token: me.access_token,
    });
    assert.deepEqual(reply.body, [{ id: "a", updated_at: "2026-03-01T08:00:00.123456+00:00" }]);
  });

  const refusals: [string, string, number, string][] = [
    ["an unknown column", "select=id&nope=eq.1", 400, "42703"],
    ["an unknown select column", "select=id,nope", 400, "42703"],
    ["an unknown operator", "id=like.a", 400, "invalid_query"],
    ["an unbalanced group", "or=(id.eq.a", 400, "invalid_query"],
    ["a malformed value", "updated_at=eq.not-a-time", 400, "22007"],
    ["an injection attempt as a column", 'select=id&id"%3Bdrop table tasks--=eq.1', 400, "42703"],
  ];
  for (const [name, query, status, code] of refusals) {
    test(`refuses ${name} with message and code`, async () => {
      const reply = await call(backend, "GET", `/rest/v1/tasks?${query}`, {
        token: me.access_token,
      });
      assert.equal(reply.status, status);
      assert.equal(reply.body.code, code);
      assert.equal(typeof reply.body.message, "string");
    });
  }

  test("a long answer keeps every row whole and in order; HEAD answers none", async () => {
    const owner = await signUp(backend, "long");
    const rows = Array.from({ length: 70 }, (_, index) => ({
      id: `row-${String(index).padStart(2, "0")}`,
      user_id: owner.user.id,
      title: `ünïcode, "quoted" ${index}`,
      structure: { steps: [index] },
    }));
    await call(backend, "POST", "/rest/v1/tasks", { token: owner.access_token, body: rows });
    const path = "/rest/v1/tasks?select=id,title,structure&order=id.desc";
    const reply = await call(backend, "GET", path, { token: owner.access_token });
    assert.equal(reply.status, 200);
    assert.deepEqual(
      reply.body,
      rows.map(({ id, title, structure }) => ({ id, title, structure })).reverse(),
    );
    const head = await fetch(backend.url + path, {
      method: "HEAD",
      headers: { apikey: backend.anonKey, Authorization: `Bearer ${owner.access_token}` },
    });
    assert.equal(head.status, 200);
    assert.equal(await head.text(), "");
  });

  test("hundreds of different query forms in a row all answer", async () => {
    for (let limit = 1; limit <= 240; limit++) {
      const reply = await call(backend, "GET", `/rest/v1/tasks?select=id&order=id&limit=${limit}`, {
        token: me.access_token,
      });
      assert.equal(reply.status, 200, `limit ${limit}`);
      assert.deepEqual(ids(reply.body), ["a", "b", "c", "d", "e"].slice(0, limit));
    }
  });

  test("an unknown table is 404", async () => {
    const reply = await call(backend, "GET", "/rest/v1/pg_authid?select=*", {
      token: me.access_token,
    });
    assert.equal(reply.status, 404);
  });

  test("values are data, never SQL", async () => {
    const reply = await call(
      backend,
      "GET",
      `/rest/v1/tasks?select=id&id=eq.${encodeURIComponent("a' or '1'='1")}`,
      { token: me.access_token },
    );
    assert.deepEqual(reply.body, []);
  });
});

describe("writes", () => {
  test("a second insert of an existing key answers 409", async () => {
    const row = { id: "dup", user_id: me.user.id, updated_at: "2026-01-01T00:00:00Z" };
    assert.equal(
      (await call(backend, "POST", "/rest/v1/tasks", { token: me.access_token, body: row })).status,
      201,
    );
    const second = await call(backend, "POST", "/rest/v1/tasks", {
      token: me.access_token,
      body: row,
    });
    assert.equal(second.status, 409);
    assert.equal(second.body.code, "23505");
  });

  test("a conditional PATCH matches the updated_at it read, and a stale one answers []", async () => {
    const read = await call(backend, "GET", "/rest/v1/tasks?select=updated_at&id=eq.b", {
      token: me.access_token,
    });
    const version = encodeURIComponent(read.body[0].updated_at);
    const path = `/rest/v1/tasks?id=eq.b&user_id=eq.${me.user.id}&updated_at=eq.${version}`;
    const body = { title: "changed", updated_at: "2026-04-01T00:00:00.000001Z" };
    const first = await call(backend, "PATCH", path, {
      token: me.access_token,
      body,
      headers: REPRESENTATION,
    });
    assert.equal(first.status, 200);
    assert.equal(first.body.length, 1);
    assert.equal(first.body[0].title, "changed");
    const stale = await call(backend, "PATCH", path, {
      token: me.access_token,
      body: { title: "lost" },
      headers: REPRESENTATION,
    });
    assert.equal(stale.status, 200);
    assert.deepEqual(stale.body, []);
  });

  test("PATCH and DELETE without representation answer 204", async () => {
    await call(backend, "POST", "/rest/v1/tasks", {
      token: me.access_token,
      body: { id: "gone", user_id: me.user.id },
    });
    const patch = await call(backend, "PATCH", "/rest/v1/tasks?id=eq.gone", {
      token: me.access_token,
      body: { note: "n" },
    });
    assert.equal(patch.status, 204);
    const removed = await call(backend, "DELETE", "/rest/v1/tasks?id=eq.gone", {
      token: me.access_token,
    });
    assert.equal(removed.status, 204);
    const left = await call(backend, "GET", "/rest/v1/tasks?select=id&id=eq.gone", {
      token: me.access_token,
    });
    assert.deepEqual(left.body, []);
  });

  test("upsert with merge-duplicates replaces the row, with ignore-duplicates keeps it", async () => {
    const path = "/rest/v1/mood_entries?on_conflict=user_id,day";
    const row = (mood: string) => ({
      user_id: me.user.id,
      day: "2026-05-01",
      mood,
      updated_at: "2026-05-01T10:00:00Z",
      deleted_at: null,
    });
    const merge = { Prefer: "resolution=merge-duplicates,return=representation" };
    const ignore = { Prefer: "resolution=ignore-duplicates,return=representation" };
    assert.equal(
      (
        await call(backend, "POST", path, {
          token: me.access_token,
          body: row("happy"),
          headers: merge,
        })
      ).status,
      201,
    );
    const merged = await call(backend, "POST", path, {
      token: me.access_token,
      body: row("calm"),
      headers: merge,
    });
    assert.equal(merged.body[0].mood, "calm");
    const ignored = await call(backend, "POST", path, {
      token: me.access_token,
      body: row("sad"),
      headers: ignore,
    });
    assert.equal(ignored.status, 201);
    assert.deepEqual(ignored.body, []);
    const stored = await call(
      backend,
      "GET",
      "/rest/v1/mood_entries?select=mood&day=eq.2026-05-01",
      { token: me.access_token },
    );
    assert.deepEqual(stored.body, [{ mood: "calm" }]);
  });

  test("synced_at is set by the backend on every write, in one fixed ISO form", async () => {
    const path = "/rest/v1/diary_entries?on_conflict=user_id,day";
    const headers = { Prefer: "resolution=merge-duplicates,return=representation" };
    const row = {
      user_id: me.user.id,
      day: "2026-05-02",
      body: "x",
      updated_at: "2026-05-02T00:00:00Z",
      synced_at: "2000-01-01T00:00:00Z",
    };
    const first = await call(backend, "POST", path, {
      token: me.access_token,
      body: [row],
      headers,
    });
    const second = await call(backend, "POST", path, {
      token: me.access_token,
      body: [{ ...row, body: "y" }],
      headers,
    });
    const [a, b] = [first.body[0].synced_at, second.body[0].synced_at];
    assert.match(a, FIXED_ISO);
    assert.match(b, FIXED_ISO);
    assert.ok(b > a, `${b} should be later than ${a}`);
    const since = await call(
      backend,
      "GET",
      `/rest/v1/diary_entries?select=body&synced_at=gt.${encodeURIComponent(a)}`,
      { token: me.access_token },
    );
    assert.deepEqual(since.body, [{ body: "y" }]);
  });

  test("account documents: updated_at is the backend's, revision guards the write and never goes down", async () => {
    const scope = `user_id=eq.${me.user.id}&collection=eq.preferences&record_key=eq.themeMode`;
    const created = await call(backend, "POST", `/rest/v1/account_sync_documents?${scope}`, {
      token: me.access_token,
      headers: REPRESENTATION,
      body: {
        user_id: me.user.id,
        collection: "preferences",
        record_key: "themeMode",
        payload: "dark",
        revision: 1,
        deleted_at: null,
      },
    });
    assert.equal(created.status, 201);
    assert.match(created.body[0].updated_at, FIXED_ISO);
    const write = (revision: number) =>
      call(backend, "PATCH", `/rest/v1/account_sync_documents?${scope}&revision=eq.${revision}`, {
        token: me.access_token,
        headers: REPRESENTATION,
        body: {
          payload: "light",
          revision: revision + 1,
          deleted_at: null,
          updated_at: "2000-01-01T00:00:00Z",
        },
      });
    const next = await write(1);
    assert.equal(next.body[0].revision, 2);
    assert.ok(next.body[0].updated_at > created.body[0].updated_at);
    assert.deepEqual((await write(1)).body, []);
    const lowered = await call(backend, "PATCH", `/rest/v1/account_sync_documents?${scope}`, {
      token: me.access_token,
      body: { revision: 1 },
    });
    assert.equal(lowered.status, 409);
    const duplicate = await call(backend, "POST", `/rest/v1/account_sync_documents?${scope}`, {
      token: me.access_token,
      body: {
        user_id: me.user.id,
        collection: "preferences",
        record_key: "themeMode",
        payload: 1,
        revision: 1,
      },
    });
    assert.equal(duplicate.status, 409);
  });
});

describe("through an independent client", () => {
  test("select with filters, order and limit", async () => {
    const { data, error } = await client
      .from("tasks")
      .select("id,priority")
      .eq("priority", 10)
      .order("id", { ascending: false })
      .limit(2);
    assert.equal(error, null);
    assert.deepEqual(data, [
      { id: "e", priority: 10 },
      { id: "c", priority: 10 },
    ]);
  });

  test("insert with select, update with a filter, upsert and delete", async () => {
    const inserted = await client
      .from("expense_entries")
      .insert({
        user_id: me.user.id,
        id: "x1",
        amount_minor: 500,
        updated_at: "2026-06-01T00:00:00Z",
      })
      .select();
    assert.equal(inserted.error, null);
    assert.equal(inserted.data![0].amount_minor, 500);
    const updated = await client
      .from("expense_entries")
      .update({ amount_minor: 700 })
      .eq("id", "x1")
      .select("amount_minor");
    assert.deepEqual(updated.data, [{ amount_minor: 700 }]);
    const upserted = await client
      .from("expense_entries")
      .upsert(
        { user_id: me.user.id, id: "x1", amount_minor: 900, updated_at: "2026-06-02T00:00:00Z" },
        { onConflict: "user_id,id" },
      )
      .select("amount_minor");
    assert.deepEqual(upserted.data, [{ amount_minor: 900 }]);
    const single = await client.from("expense_entries").select("id").eq("id", "x1").single();
    assert.deepEqual(single.data, { id: "x1" });
    const removed = await client.from("expense_entries").delete().eq("id", "x1");
    assert.equal(removed.error, null);
    const none = await client.from("expense_entries").select("id").eq("id", "x1");
    assert.deepEqual(none.data, []);
  });

  test("a duplicate insert reports the unique violation", async () => {
    const row = { user_id: me.user.id, id: "x2", updated_at: "2026-06-01T00:00:00Z" };
    await client.from("expense_entries").insert(row);
    const { error, status } = await client.from("expense_entries").insert(row);
    assert.equal(status, 409);
    assert.equal(error?.code, "23505");
  });

  test("a remote procedure", async () => {
    const { data, error } = await client.rpc("get_related_profiles", { p_user_ids: [me.user.id] });
    assert.equal(error, null);
    assert.equal(data.length, 1);
    assert.equal(data[0].id, me.user.id);
  });
});
