// Faults a stranger could use, each over raw HTTP: taking over an account through the browser
// sign-in, guessing passwords and codes, calling procedures without a session, tokens of ended
// sessions, oversized bodies and filters, stored pages run in the browser, unread mail, half-done
// bulk deletions and error answers that tell too much.
import assert from "node:assert/strict";
import { createHash, randomBytes } from "node:crypto";
import { after, before, describe, test } from "node:test";
import {
  call,
  readOutbox,
  REPRESENTATION,
  signUp,
  startBackend,
  uniqueEmail,
  type Backend,
  type Session,
} from "./harness.js";

let backend: Backend;
let alice: Session;
let bob: Session;

before(async () => {
  backend = await startBackend();
  [alice, bob] = await Promise.all([signUp(backend, "alice"), signUp(backend, "bob")]);
});
after(() => backend.stop());

const password = (email: string, secret: string) =>
  call(backend, "POST", "/auth/v1/token?grant_type=password", {
    body: { email, password: secret },
  });

describe("browser sign-in", () => {
  const verifier = randomBytes(48).toString("hex");
  const flow = {
    provider: "google",
    redirect_to: "http://127.0.0.1:53682/cb",
    code_challenge: createHash("sha256").update(verifier).digest("base64url"),
    code_challenge_method: "s256",
  };

  test("an address in the query signs nobody in, and an account's address needs its password", async () => {
    const query = new URLSearchParams({ ...flow, email: alice.user.email });
    const viaQuery = await fetch(`${backend.url}/auth/v1/authorize?${query}`, {
      redirect: "manual",
    });
    assert.equal(viaQuery.status, 200);
    assert.equal(viaQuery.headers.get("location"), null);
    const viaForm = await fetch(`${backend.url}/auth/v1/authorize`, {
      method: "POST",
      headers: { "Content-Type": "application/x-www-form-urlencoded" },
      body: new URLSearchParams({ ...flow, email: alice.user.email, action: "continue" }),
      redirect: "manual",
    });
    assert.equal(viaForm.status, 401);
    const user = await call(backend, "GET", "/auth/v1/user", { token: alice.access_token });
    assert.equal(user.body.identities.length, 1);
  });

  test("the authorize and token answers may be read only by the program's own pages", async () => {
    for (const origin of ["https://evil.example", "null"]) {
      const page = await fetch(`${backend.url}/auth/v1/authorize?${new URLSearchParams(flow)}`, {
        headers: { Origin: origin },
      });
      assert.equal(page.headers.get("access-control-allow-origin"), null);
      const token = await fetch(`${backend.url}/auth/v1/token?grant_type=password`, {
        method: "POST",
        headers: { Origin: origin, apikey: backend.anonKey, "Content-Type": "application/json" },
        body: "{}",
      });
      assert.equal(token.headers.get("access-control-allow-origin"), null);
    }
    const own = await fetch(`${backend.url}/auth/v1/token?grant_type=password`, {
      method: "POST",
      headers: { Origin: "vellacor://localhost", apikey: backend.anonKey },
      body: "{}",
    });
    assert.equal(own.headers.get("access-control-allow-origin"), "vellacor://localhost");
  });
});

describe("guessing", () => {
  test("after ten wrong passwords even the right one is refused with 429", async () => {
    const victim = await signUp(backend, "victim");
    for (let i = 0; i < 10; i++)
      assert.equal((await password(victim.user.email, `wrong ${i}`)).status, 400);
    assert.equal((await password(victim.user.email, "correct horse")).status, 429);
    // The limit is per account: another account is not affected.
    assert.equal((await password(bob.user.email, "correct horse")).status, 200);
  });

  test("asking for new codes does not give more guesses", async () => {
    const victim = await signUp(backend, "codes");
    const email = victim.user.email;
    const statuses: number[] = [];
    for (let round = 0; round < 3; round++) {
      await call(backend, "POST", "/auth/v1/recover", { body: { email } });
      const mails = await readOutbox(backend, email);
      const code = mails[mails.length - 1].code!;
      const wrong = String((Number(code) + 1) % 1_000_000).padStart(6, "0");
      for (let i = 0; i < 4; i++)
        statuses.push(
          (
            await call(backend, "POST", "/auth/v1/verify", {
              body: { email, token: wrong, type: "recovery" },
            })
          ).status,
        );
    }
    assert.deepEqual(statuses.slice(0, 10), Array(10).fill(403));
    assert.deepEqual(statuses.slice(10), [429, 429]);
    const mails = await readOutbox(backend, email);
    const right = await call(backend, "POST", "/auth/v1/verify", {
      body: { email, token: mails[mails.length - 1].code, type: "recovery" },
    });
    assert.equal(right.status, 429);
  });
});

// Every function callable by a signed-in user, and nothing callable by anyone else.
const CALLABLE = `auth.uid internal.blocked internal.iso public.cancel_task_assignment
  public.couple_add_items public.couple_create_invite public.couple_delete_anniversary
  public.couple_delete_item public.couple_get_state public.couple_leave public.couple_publish_status
  public.couple_request_join public.couple_send_nudge public.couple_update_item
  public.couple_upsert_anniversary public.create_task_assignment
  public.get_attachment_cloud_storage_usage public.get_parcel_sharing_snapshot
  public.get_related_profiles public.group_add_items public.group_create_invite
  public.group_create_space public.group_delete_countdown public.group_delete_item
  public.group_get_state public.group_leave public.group_request_join public.group_set_chore_done
  public.group_update_item public.group_upsert_chore public.group_upsert_countdown
  public.list_attachment_cloud_objects public.list_question_wall public.mark_question_reply_seen
  public.publish_shared_parcel public.request_parcel_sharing_recipients
  public.respond_parcel_sharing_request public.respond_to_task_assignment
  public.retire_shared_parcel public.search_public_profiles public.send_task_nudge
  public.set_my_gender public.set_presence_hidden public.set_shared_parcel_collected
  public.set_task_assignment_completion public.use_friend_invite`.split(/\s+/);

describe("procedures", () => {
  test("only the listed functions run for a signed-in user, none for the public or anonymous roles", async () => {
    const grants = (await call(backend, "GET", "/test/v1/grants")).body as {
      name: string;
      grantees: string[];
    }[];
    assert.ok(grants.length > CALLABLE.length);
    for (const { name, grantees } of grants)
      assert.deepEqual(grantees, CALLABLE.includes(name) ? ["authenticated"] : [], name);
    const names = new Set(grants.map((grant) => grant.name));
    for (const name of CALLABLE) assert.ok(names.has(name), name);
  });

  test("the anonymous key runs no procedure", async () => {
    const reply = await call(backend, "POST", "/rest/v1/rpc/get_related_profiles", {
      body: { p_user_ids: [alice.user.id] },
    });
    assert.equal(reply.status, 401);
  });
});

describe("ended sessions", () => {
  test("an access token stops working at sign-out and when a reused refresh token ends its session", async () => {
    const out = await signUp(backend, "signout");
    await call(backend, "POST", "/auth/v1/logout?scope=local", { token: out.access_token });
    const read = (token: string) => call(backend, "GET", "/rest/v1/tasks?select=id", { token });
    assert.equal((await read(out.access_token)).status, 401);

    const reused = await signUp(backend, "reused");
    const refresh = (token: string) =>
      call(backend, "POST", "/auth/v1/token?grant_type=refresh_token", {
        body: { refresh_token: token },
      });
    const next = await refresh(reused.refresh_token);
    assert.equal(next.status, 200);
    assert.equal((await refresh(reused.refresh_token)).status, 400);
    assert.equal((await read(next.body.access_token)).status, 401);
    assert.equal((await read(reused.access_token)).status, 401);
  });
});

describe("sizes", () => {
  test("a row body over 1 MiB and a 20 MiB message metadata are refused", async () => {
    const big = await call(backend, "POST", "/rest/v1/tasks", {
      token: alice.access_token,
      body: {
        id: "big",
        user_id: alice.user.id,
        note: "x".repeat(1100 * 1024),
        updated_at: "2026-01-01T00:00:00Z",
      },
    });
    assert.equal(big.status, 413);
    const metadata = await call(backend, "POST", "/rest/v1/messages", {
      token: alice.access_token,
      body: {
        sender_id: alice.user.id,
        receiver_id: bob.user.id,
        content: "hi",
        metadata: { clientMessageId: "x", padding: "y".repeat(8000) },
      },
    });
    assert.equal(metadata.status, 400);
  });

  test("filters nested deeper than 32 levels answer 400 without a trace", async () => {
    let filter = "id.eq.x";
    for (let i = 0; i < 2000; i++) filter = `or(${filter})`;
    const reply = await call(backend, "GET", `/rest/v1/tasks?select=id&or=(${filter})`, {
      token: alice.access_token,
    });
    assert.equal(reply.status, 400);
    assert.doesNotMatch(JSON.stringify(reply.body), /at \w+ \(/);
  });

  test("an attachment over 20 MiB is refused while it streams, and the quota holds", async () => {
    const path = `/storage/v1/object/vellacor-attachments/${alice.user.id}/big.jpg`;
    const big = await call(backend, "POST", path, {
      token: alice.access_token,
      raw: new Uint8Array(20 * 1024 * 1024 + 1),
      headers: { "Content-Type": "image/jpeg" },
    });
    assert.equal(big.status, 413);
    const usage = await call(backend, "POST", "/rest/v1/rpc/get_attachment_cloud_storage_usage", {
      token: alice.access_token,
      body: {},
    });
    assert.deepEqual(usage.body, [{ used_bytes: 0, limit_bytes: 524288000, object_count: 0 }]);
  });
});

describe("the attachment quota", () => {
  const upload = (who: Session, name: string, size: number) =>
    call(backend, "POST", `/storage/v1/object/vellacor-attachments/${who.user.id}/${name}`, {
      token: who.access_token,
      raw: new Uint8Array(size),
      headers: { "Content-Type": "image/jpeg" },
    });
  const fill = (who: Session, count: number, bytes: number) =>
    call(backend, "POST", "/test/v1/fill-attachments", {
      body: { owner: who.user.id, count, bytes },
    });

  test("500 MB per user: an upload past it is refused with the storage error, one that fits is stored", async () => {
    const user = await signUp(backend, "bytes");
    await fill(user, 1, 524_288_000 - 10);
    const over = await upload(user, "over.jpg", 11);
    assert.equal(over.status, 403);
    assert.equal(over.body.error, "QuotaExceeded");
    assert.equal((await upload(user, "fits.jpg", 10)).status, 200);
  });

  test("20,000 objects per user, whatever their size", async () => {
    const user = await signUp(backend, "objects");
    await fill(user, 19_999, 1);
    assert.equal((await upload(user, "last.jpg", 1)).status, 200);
    assert.equal((await upload(user, "one-more.jpg", 1)).status, 403);
    // Replacing an object that is already there adds no object.
    const replaced = await call(
      backend,
      "PUT",
      `/storage/v1/object/vellacor-attachments/${user.user.id}/last.jpg`,
      {
        token: user.access_token,
        raw: new Uint8Array(2),
        headers: { "Content-Type": "image/jpeg" },
      },
    );
    assert.equal(replaced.status, 200);
  });
});

describe("stored objects", () => {
  test("an uploaded page is served as a sandboxed download, an image inline, never sniffed", async () => {
    const base = `/storage/v1/object/vellacor-attachments/${alice.user.id}`;
    const served = async (name: string, type: string) => {
      await call(backend, "POST", `${base}/${name}`, {
        token: alice.access_token,
        raw: new TextEncoder().encode("<script>alert(1)</script>"),
        headers: { "Content-Type": type },
      });
      const signed = await call(
        backend,
        "POST",
        `/storage/v1/object/sign/vellacor-attachments/${alice.user.id}/${name}`,
        {
          token: alice.access_token,
          body: { expiresIn: 60 },
        },
      );
      return fetch(`${backend.url}/storage/v1${signed.body.signedURL}`);
    };
    const page = await served("page.html", "text/html");
    assert.equal(page.headers.get("x-content-type-options"), "nosniff");
    assert.equal(page.headers.get("content-security-policy"), "sandbox");
    assert.equal(page.headers.get("content-disposition"), "attachment");
    const image = await served("photo.png", "image/png");
    assert.equal(image.headers.get("content-type"), "image/png");
    assert.equal(image.headers.get("content-disposition"), null);
    assert.equal(image.headers.get("x-content-type-options"), "nosniff");
  });

  test("a bulk deletion with one foreign path deletes nothing", async () => {
    const mine = `${alice.user.id}/keep.jpg`;
    await call(backend, "POST", `/storage/v1/object/vellacor-attachments/${mine}`, {
      token: alice.access_token,
      raw: new Uint8Array([1, 2, 3]),
      headers: { "Content-Type": "image/jpeg" },
    });
    const reply = await call(backend, "DELETE", "/storage/v1/object/vellacor-attachments", {
      token: alice.access_token,
      body: { prefixes: [mine, `${bob.user.id}/theirs.jpg`] },
    });
    assert.equal(reply.status, 403);
    const still = await call(
      backend,
      "GET",
      `/storage/v1/object/info/vellacor-attachments/${mine}`,
      {
        token: alice.access_token,
      },
    );
    assert.equal(still.status, 200);
  });
});

describe("mail", () => {
  test("the development outbox lists the mail of an address, oldest first", async () => {
    const email = alice.user.email;
    await call(backend, "POST", "/auth/v1/recover", { body: { email } });
    await call(backend, "POST", "/auth/v1/recover", { body: { email } });
    const mails = await readOutbox(backend, email);
    assert.ok(mails.length >= 2);
    assert.deepEqual(Object.keys(mails[0]).sort(), ["code", "kind", "link", "sentAt", "to"]);
    assert.equal(mails[0].to, email);
    assert.ok(mails[0].sentAt <= mails[mails.length - 1].sentAt);
  });

  test("outside development mode there is no outbox", async () => {
    const production = await startBackend(["--production"]);
    try {
      const reply = await fetch(
        `${production.url}/dev/v1/outbox?email=${encodeURIComponent(uniqueEmail("x"))}`,
      );
      assert.equal(reply.status, 404);
    } finally {
      await production.stop();
    }
  });
});

describe("error answers", () => {
  const cases: [string, string, () => unknown, string][] = [
    [
      "a reference to a missing row",
      "/rest/v1/messages",
      () => ({
        sender_id: alice.user.id,
        receiver_id: "00000000-0000-4000-8000-000000000000",
        content: "hi",
      }),
      "",
    ],
    [
      "an upsert on a key that is not unique",
      "/rest/v1/tasks",
      () => ({ id: "k", user_id: alice.user.id, updated_at: "2026-01-01T00:00:00Z" }),
      "?on_conflict=title",
    ],
    [
      "a NUL character in a text",
      "/rest/v1/tasks",
      () => ({
        id: "nul",
        user_id: alice.user.id,
        title: "a\u0000b",
        updated_at: "2026-01-01T00:00:00Z",
      }),
      "",
    ],
  ];
  for (const [name, path, body, query] of cases) {
    test(`${name} answers 400 in the REST error form`, async () => {
      const reply = await call(backend, "POST", path + query, {
        token: alice.access_token,
        body: body(),
        headers: query
          ? { Prefer: "return=representation,resolution=merge-duplicates" }
          : REPRESENTATION,
      });
      assert.equal(reply.status, 400);
      assert.equal(typeof reply.body.code, "string");
      assert.equal(typeof reply.body.message, "string");
      assert.equal(reply.body.details ?? null, null);
    });
  }
});

describe("two users", () => {
  test("rows, objects and procedure answers of one are out of the other's reach", async () => {
    const task = {
      id: "private",
      user_id: alice.user.id,
      title: "alice's",
      updated_at: "2026-01-01T00:00:00Z",
    };
    assert.equal(
      (await call(backend, "POST", "/rest/v1/tasks", { token: alice.access_token, body: task }))
        .status,
      201,
    );
    const read = await call(backend, "GET", "/rest/v1/tasks?select=*&id=eq.private", {
      token: bob.access_token,
    });
    assert.deepEqual(read.body, []);
    const forged = await call(backend, "POST", "/rest/v1/tasks", {
      token: bob.access_token,
      body: { ...task, id: "forged" },
    });
    assert.equal(forged.status, 403);
    const object = await call(
      backend,
      "GET",
      `/storage/v1/object/vellacor-attachments/${alice.user.id}/keep.jpg`,
      {
        token: bob.access_token,
      },
    );
    assert.equal(object.status, 403);
    const listing = await call(backend, "POST", "/rest/v1/rpc/list_attachment_cloud_objects", {
      token: bob.access_token,
      body: {},
    });
    assert.deepEqual(listing.body, []);
  });
});
