// The account session against the local stand-in backend: sign-up with the mailed code,
// restart, renewal of short-lived tokens, sign-out, recovery and deletion, and two accounts
// that never see each other's rows.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { DesktopCloudError } from "./cloudError";
import { ownerKey } from "./cloudHelpers";
import {
  startClient,
  startLocalBackend,
  type LocalBackend,
  type TestClient,
} from "./testing/localBackend";

let backend: LocalBackend;
beforeAll(async () => {
  backend = await startLocalBackend(["--confirm-signups", "--token-ttl", "2"]);
}, 240_000);
afterAll(() => backend?.stop());

const failure = (promise: Promise<unknown>) =>
  promise.then(
    () => undefined,
    (error) => (error instanceof DesktopCloudError ? error.code : String(error)),
  );

// What a click on the confirmation mail does.
async function confirmAddress(email: string) {
  const token = await backend.mailedCode(email, "signup");
  const reply = await fetch(`${backend.config.url}/auth/v1/verify`, {
    method: "POST",
    headers: { apikey: backend.config.anonKey, "Content-Type": "application/json" },
    body: JSON.stringify({ email, token, type: "signup" }),
  });
  expect(reply.status).toBe(200);
}

async function newAccount(email: string, password: string): Promise<TestClient> {
  const client = await startClient(backend);
  expect(await client.cloud.signup(email, password, "Ada")).toBe(false);
  expect(client.cloud.getSnapshot().user).toBeNull();
  await confirmAddress(email);
  await client.cloud.login(email, password);
  return client;
}

const moodRow = (userId: string, day: string) => ({
  user_id: userId,
  day,
  mood: "happy",
  updated_at: new Date().toISOString(),
});

describe("an account on the stand-in backend", () => {
  const email = `ada-${process.pid}@example.test`;
  const password = "correct horse";
  let first: TestClient;
  let userId: string;

  it("is created, confirmed by the mailed code and signed in", async () => {
    first = await newAccount(email, password);
    userId = first.cloud.getSnapshot().user!.id;
    expect(first.store.getSnapshot().data.owner).toBe(ownerKey(userId));
    expect(JSON.parse(first.vault.text!).user.id).toBe(userId);
    await first.cloud.request("/rest/v1/mood_entries", {
      method: "POST",
      body: moodRow(userId, "2026-05-04"),
    });
  });

  it("is restored at the next start, and its short tokens are renewed past their expiry", async () => {
    const stored = JSON.parse(first.vault.text!);
    first.cloud.dispose();
    await new Promise((resolve) => setTimeout(resolve, 2500));
    const expired = await fetch(`${backend.config.url}/rest/v1/mood_entries`, {
      headers: { apikey: backend.config.anonKey, Authorization: `Bearer ${stored.access_token}` },
    });
    expect(expired.status).toBe(401);

    first = await startClient(backend, {
      workspace: first.store.getSnapshot().data,
      vault: first.vault,
    });
    expect(first.cloud.getSnapshot()).toMatchObject({ ready: true, error: null });
    expect(first.cloud.getSnapshot().user?.id).toBe(userId);
    const renewed = JSON.parse(first.vault.text!);
    expect(renewed.refresh_token).not.toBe(stored.refresh_token);
    await new Promise((resolve) => setTimeout(resolve, 2500));
    const rows = await first.cloud.request<unknown[]>("/rest/v1/mood_entries?select=day");
    expect(rows).toEqual([{ day: "2026-05-04" }]);
  });

  it("signs out: the vault is emptied and the backend ends the session", async () => {
    const stored = JSON.parse(first.vault.text!);
    await first.cloud.logout();
    expect(first.vault.text).toBeNull();
    expect(first.store.getSnapshot().data.owner).toBe("guest");
    const refresh = await fetch(`${backend.config.url}/auth/v1/token?grant_type=refresh_token`, {
      method: "POST",
      headers: { apikey: backend.config.anonKey, "Content-Type": "application/json" },
      body: JSON.stringify({ refresh_token: stored.refresh_token }),
    });
    expect(refresh.status).toBe(400);
  });

  it("recovers a forgotten password with the mailed code", async () => {
    await first.cloud.resetPassword(email);
    const code = await backend.mailedCode(email, "recovery");
    await first.cloud.verifyPasswordReset(email, code, "a new password");
    expect(first.cloud.getSnapshot().user?.id).toBe(userId);
    await first.cloud.logout();
    expect(await failure(first.cloud.login(email, password))).toBe("auth");
    await first.cloud.login(email, "a new password");
    expect(first.store.getSnapshot().data.accounts[ownerKey(userId)]).toBeDefined();
  });

  it("keeps a second account apart from the first", async () => {
    const otherEmail = `grace-${process.pid}@example.test`;
    const second = await newAccount(otherEmail, "another password");
    const otherId = second.cloud.getSnapshot().user!.id;
    expect(otherId).not.toBe(userId);
    expect(await second.cloud.request("/rest/v1/mood_entries?select=*")).toEqual([]);
    expect(
      await failure(
        second.cloud.request("/rest/v1/mood_entries", {
          method: "POST",
          body: moodRow(userId, "2026-05-05"),
        }),
      ),
    ).not.toBeUndefined();
    // The deletion names the first account, but the token is the second's: nothing is deleted.
    expect(
      await failure(
        second.cloud.request("/functions/v1/delete-account", {
          method: "POST",
          body: { expectedSupabaseUserId: userId, apple: null },
        }),
      ),
    ).toBe("server");
    expect(await first.cloud.request("/rest/v1/mood_entries?select=day")).toEqual([
      { day: "2026-05-04" },
    ]);
    second.cloud.dispose();
  });

  it("is deleted with its rows, and cannot sign in again", async () => {
    await first.cloud.deleteAccount();
    const workspace = first.store.getSnapshot().data;
    expect(workspace.owner).toBe("guest");
    expect(workspace.accounts[ownerKey(userId)]).toBeUndefined();
    expect(first.vault.text).toBeNull();
    expect(await failure(first.cloud.login(email, "a new password"))).toBe("auth");
  });
});
