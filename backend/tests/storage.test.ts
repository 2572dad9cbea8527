// File storage and functions: byte-exact round trips, per-user paths, signed links, the account
// deletion.
import assert from "node:assert/strict";
import { randomBytes, randomUUID } from "node:crypto";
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

const OTHER_USER = "7f1e2d3c-4b5a-4968-8776-655443322110";

let backend: Backend;
let alice: Session;
let bob: Session;

before(async () => {
  backend = await startBackend();
  [alice, bob] = await Promise.all([signUp(backend, "alice"), signUp(backend, "bob")]);
});

after(() => backend.stop());

const upload = (session: Session, path: string, bytes: Uint8Array, type: string, upsert: boolean) =>
  call(backend, "POST", `/storage/v1/object/${path}`, {
    token: session.access_token,
    raw: bytes,
    headers: { "Content-Type": type, "x-upsert": String(upsert) },
  });

async function download(session: Session, path: string) {
  const response = await fetch(`${backend.url}/storage/v1/object/${path}`, {
    headers: { apikey: backend.anonKey, Authorization: `Bearer ${session.access_token}` },
  });
  return {
    status: response.status,
    type: response.headers.get("content-type"),
    bytes: Buffer.from(await response.arrayBuffer()),
  };
}

describe("objects", () => {
  test("upload, info, download and delete round trip byte for byte", async () => {
    const bytes = randomBytes(300_000);
    const path = `vellacor-attachments/${alice.user.id}/task-1/photo.png`;
    const put = await upload(alice, path, bytes, "image/png", false);
    assert.equal(put.status, 200);
    assert.equal(put.body.Key, path);
    const info = await call(backend, "GET", `/storage/v1/object/info/${path}`, {
      token: alice.access_token,
    });
    assert.equal(info.body.size, bytes.length);
    assert.equal(info.body.content_type, "image/png");
    const got = await download(alice, path);
    assert.equal(got.type, "image/png");
    assert.ok(got.bytes.equals(bytes));
    assert.equal(
      (await call(backend, "DELETE", `/storage/v1/object/${path}`, { token: alice.access_token }))
        .status,
      200,
    );
    const gone = await call(backend, "GET", `/storage/v1/object/info/${path}`, {
      token: alice.access_token,
    });
    assert.equal(gone.status, 404);
    assert.equal(gone.body.statusCode, "404");
  });

  test("x-upsert decides whether an existing object is replaced", async () => {
    const path = `vellacor-attachments/${alice.user.id}/diary_1.jpg`;
    assert.equal((await upload(alice, path, Buffer.from("one"), "image/jpeg", false)).status, 200);
    const refused = await upload(alice, path, Buffer.from("two"), "image/jpeg", false);
    assert.equal(refused.status, 409);
    assert.equal((await download(alice, path)).bytes.toString(), "one");
    assert.equal((await upload(alice, path, Buffer.from("three"), "image/jpeg", true)).status, 200);
    assert.equal((await download(alice, path)).bytes.toString(), "three");
  });

  test("another user's path is refused for every operation", async () => {
    const path = `vellacor-attachments/${alice.user.id}/secret.bin`;
    await upload(alice, path, Buffer.from("mine"), "application/octet-stream", true);
    assert.equal(
      (await upload(bob, path, Buffer.from("x"), "application/octet-stream", true)).status,
      403,
    );
    assert.equal((await download(bob, path)).status, 403);
    assert.equal(
      (await call(backend, "GET", `/storage/v1/object/info/${path}`, { token: bob.access_token }))
        .status,
      403,
    );
    assert.equal(
      (await call(backend, "DELETE", `/storage/v1/object/${path}`, { token: bob.access_token }))
        .status,
      403,
    );
    assert.equal(
      (
        await call(backend, "POST", `/storage/v1/object/sign/${path}`, {
          token: bob.access_token,
          body: { expiresIn: 60 },
        })
      ).status,
      403,
    );
    assert.equal((await download(alice, path)).bytes.toString(), "mine");
  });

  const badPaths: [string, (id: string) => string, number][] = [
    [
      "an encoded slash inside a segment",
      (id) => `vellacor-attachments/${id}/..%2F..%2Fa.png`,
      400,
    ],
    ["an encoded query mark", (id) => `vellacor-attachments/${id}/a%3Fb.png`, 400],
    ["an encoded fragment mark", (id) => `vellacor-attachments/${id}/a%23b.png`, 400],
    ["a backslash", (id) => `vellacor-attachments/${id}/..%5Ca.png`, 400],
    ["a control character", (id) => `vellacor-attachments/${id}/a%0Ab.png`, 400],
    ["another user's folder", () => `vellacor-attachments/${OTHER_USER}/a.png`, 403],
    ["an unknown bucket", (id) => `other-bucket/${id}/a.png`, 404],
    ["chat images outside their folder", (id) => `chat-images/${id}/a.png`, 403],
    ["a bare user folder", (id) => `vellacor-attachments/${id}`, 403],
  ];
  for (const [name, path, status] of badPaths) {
    test(`refuses ${name}`, async () => {
      const reply = await upload(alice, path(alice.user.id), Buffer.from("x"), "image/png", true);
      assert.equal(reply.status, status);
    });
  }

  test("a signed link serves the chat image without a key, and a tampered one fails", async () => {
    const path = `chat-images/chat-images/${alice.user.id}/img.webp`;
    const bytes = randomBytes(1000);
    await upload(alice, path, bytes, "image/webp", false);
    const signed = await call(backend, "POST", `/storage/v1/object/sign/${path}`, {
      token: alice.access_token,
      body: { expiresIn: 604800 },
    });
    assert.match(signed.body.signedURL, /^\/object\/sign\/chat-images\//);
    const link = `${backend.url}/storage/v1${signed.body.signedURL}`;
    const fetched = await fetch(link);
    assert.equal(fetched.status, 200);
    assert.ok(Buffer.from(await fetched.arrayBuffer()).equals(bytes));
    const other = link.replace("img.webp", "other.webp");
    assert.equal((await fetch(other)).status, 400);
  });

  test("the receiver of a picture message signs fresh links to it; nobody else does", async () => {
    const carol = await signUp(backend, "carol");
    const objectPath = `chat-images/${alice.user.id}/${randomUUID()}.png`;
    await upload(alice, `chat-images/${objectPath}`, randomBytes(64), "image/png", false);
    const sign = (session: Session) =>
      call(backend, "POST", `/storage/v1/object/sign/chat-images/${objectPath}`, {
        token: session.access_token,
        body: { expiresIn: 3600 },
      });
    const post = (metadata: Record<string, unknown>, to = bob) =>
      call(backend, "POST", "/rest/v1/messages", {
        token: alice.access_token,
        body: {
          sender_id: alice.user.id,
          receiver_id: to.user.id,
          content_type: "image",
          content: "photo.png",
          metadata,
        },
      });
    assert.equal((await sign(bob)).status, 403);
    // A message that only names the path in another field grants nothing.
    await post({ attachmentUrl: objectPath });
    assert.equal((await sign(bob)).status, 403);

    assert.equal((await post({ objectPath })).status, 201);
    const signed = await sign(bob);
    assert.equal(signed.status, 200);
    assert.equal((await fetch(`${backend.url}/storage/v1${signed.body.signedURL}`)).status, 200);
    assert.equal((await sign(carol)).status, 403);
    // The receiver still cannot download, replace or delete the sender's object directly.
    assert.equal((await download(bob, `chat-images/${objectPath}`)).status, 403);
    const removal = await call(backend, "DELETE", `/storage/v1/object/chat-images/${objectPath}`, {
      token: bob.access_token,
    });
    assert.equal(removal.status, 403);
  });

  test("the independent client uploads, lists info and removes", async () => {
    const storage = clientFor(backend, bob.access_token).storage.from("vellacor-attachments");
    const bytes = randomBytes(2048);
    const uploaded = await storage.upload(`${bob.user.id}/wish_1.jpg`, bytes, {
      contentType: "image/jpeg",
    });
    assert.equal(uploaded.error, null);
    const blob = await storage.download(`${bob.user.id}/wish_1.jpg`);
    assert.ok(Buffer.from(await blob.data!.arrayBuffer()).equals(bytes));
    const signed = await storage.createSignedUrl(`${bob.user.id}/wish_1.jpg`, 60);
    assert.equal((await fetch(signed.data!.signedUrl)).status, 200);
    const removed = await storage.remove([`${bob.user.id}/wish_1.jpg`]);
    assert.equal(removed.data?.length, 1);
  });
});

describe("functions", () => {
  test("delete-account checks the user id and removes only the caller", async () => {
    const [doomed, keeper] = await Promise.all([
      signUp(backend, "doomed"),
      signUp(backend, "keeper"),
    ]);
    const write = (session: Session) =>
      call(backend, "POST", "/rest/v1/tasks", {
        token: session.access_token,
        body: { id: "t", user_id: session.user.id, updated_at: "2026-01-01T00:00:00Z" },
      });
    await Promise.all([write(doomed), write(keeper)]);
    const path = (session: Session) => `vellacor-attachments/${session.user.id}/a.png`;
    await upload(doomed, path(doomed), Buffer.from("d"), "image/png", true);
    await upload(keeper, path(keeper), Buffer.from("k"), "image/png", true);
    await call(backend, "POST", "/rest/v1/messages", {
      token: keeper.access_token,
      body: { sender_id: keeper.user.id, receiver_id: doomed.user.id, content: "bye" },
    });

    const mismatch = await call(backend, "POST", "/functions/v1/delete-account", {
      token: doomed.access_token,
      body: { expectedSupabaseUserId: keeper.user.id, apple: null },
    });
    assert.equal(mismatch.status, 403);
    const deleted = await call(backend, "POST", "/functions/v1/delete-account", {
      token: doomed.access_token,
      body: { expectedSupabaseUserId: doomed.user.id, apple: null },
    });
    assert.deepEqual(deleted.body, { ok: true, supabaseDeleted: true });

    const signIn = await call(backend, "POST", "/auth/v1/token?grant_type=password", {
      body: { email: doomed.user.email, password: "correct horse" },
    });
    assert.equal(signIn.status, 400);
    assert.equal((await download(keeper, path(keeper))).bytes.toString(), "k");
    const keptTasks = await call(backend, "GET", "/rest/v1/tasks?select=id", {
      token: keeper.access_token,
      headers: REPRESENTATION,
    });
    assert.deepEqual(keptTasks.body, [{ id: "t" }]);
    const revived = await upload(doomed, path(doomed), Buffer.from("again"), "image/png", true);
    assert.equal(revived.status, 401);
  });
});
