import { afterEach, describe, expect, it, vi } from "vitest";
import { createTask } from "../tasks/taskRecord";
import { createAccount, createWorkspace } from "../tasks/workspace";
import type { Workspace } from "../tasks/workspaceTypes";
import { parseAuthSession } from "./authSession";
import { DesktopCloudError } from "./cloudError";
import { ownerKey } from "./cloudHelpers";
import {
  fakeCloud,
  on,
  OTHER_ID,
  sessionReply,
  settle,
  USER_ID,
  type FakeCloud,
} from "./testing/fakeCloud";

const OWNER = ownerKey(USER_ID);
const PASSWORD = "/auth/v1/token?grant_type=password";
const REFRESH = "/auth/v1/token?grant_type=refresh_token";

afterEach(() => vi.useRealTimers());

async function failure(promise: Promise<unknown>): Promise<DesktopCloudError> {
  const error = await promise.then(
    () => undefined,
    (thrown) => thrown,
  );
  expect(error).toBeInstanceOf(DesktopCloudError);
  return error as DesktopCloudError;
}

const paths = (fake: FakeCloud) =>
  fake.sent.map((request) => {
    const url = new URL(request.url);
    return `${request.method} ${url.pathname}${url.search}`;
  });

// A workspace whose owner is the signed-in account, holding one task.
function accountWorkspace(): Workspace {
  const workspace = createWorkspace("en");
  const account = { ...createAccount(), tasks: [createTask({ title: "Kept" })] };
  return { ...workspace, owner: OWNER, accounts: { ...workspace.accounts, [OWNER]: account } };
}

function answerUser(fake: FakeCloud, id = USER_ID) {
  fake.route(on("GET", "/auth/v1/user", () => ({ status: 200, body: { id, email: "a@b.test" } })));
}

function answerPassword(fake: FakeCloud) {
  fake.route(on("POST", PASSWORD, () => ({ status: 200, body: sessionReply(fake.clock.now) })));
}

async function signedIn(): Promise<FakeCloud> {
  const fake = fakeCloud();
  await fake.cloud.initialize();
  answerPassword(fake);
  await fake.cloud.login(" ada@example.test ", "correct horse");
  fake.sent.length = 0;
  return fake;
}

describe("parseAuthSession", () => {
  const now = Date.parse("2026-05-04T09:00:00.500Z");
  const base = { access_token: "a", refresh_token: "r", user: { id: USER_ID } };
  it.each([
    [{ ...base, expires_at: 17 }, 17],
    [{ ...base, expires_in: 3600 }, Math.floor(now / 1000) + 3600],
    [{ ...base, expires_in: "60" }, Math.floor(now / 1000) + 60],
    [base, Math.floor(now / 1000) + 3600],
  ])("%o expires at %i", (value, expiresAt) => {
    expect(parseAuthSession(value, now)?.expires_at).toBe(expiresAt);
  });

  it.each([
    [{ ...base, access_token: 1 }],
    [{ ...base, refresh_token: undefined }],
    [{ ...base, user: { id: "not-a-uuid" } }],
    [{ ...base, user: null }],
    [[]],
    ["text"],
  ])("refuses %o", (value) => {
    expect(parseAuthSession(value, now)).toBeUndefined();
  });
});

describe("restore at start-up", () => {
  function stored(fake: FakeCloud, secondsLeft: number, id = USER_ID) {
    const reply = sessionReply(fake.clock.now - 3_600_000 + secondsLeft * 1000, id);
    fake.vault.text = JSON.stringify(reply);
  }

  it("restores a stored session, verified by the backend, into its account", async () => {
    const fake = fakeCloud({ workspace: accountWorkspace() });
    stored(fake, 120);
    answerUser(fake);
    await fake.cloud.initialize();
    expect(paths(fake)).toEqual(["GET /auth/v1/user"]);
    expect(fake.cloud.getSnapshot()).toMatchObject({ ready: true, error: null });
    expect(fake.cloud.getSnapshot().user).toEqual({ id: USER_ID, email: "a@b.test" });
    expect(fake.store.getSnapshot().data.accounts[OWNER].tasks[0].title).toBe("Kept");
  });

  it("renews a session that runs out within a minute before verifying it", async () => {
    const fake = fakeCloud();
    stored(fake, 30);
    fake.route(on("POST", REFRESH, () => ({ status: 200, body: sessionReply(fake.clock.now) })));
    answerUser(fake);
    await fake.cloud.initialize();
    expect(paths(fake)).toEqual([`POST ${REFRESH}`, "GET /auth/v1/user"]);
    expect(fake.sent[1].headers.Authorization).toBe(`Bearer access-${USER_ID}-${fake.clock.now}`);
    expect(JSON.parse(fake.vault.text!).access_token).toBe(`access-${USER_ID}-${fake.clock.now}`);
  });

  it.each([
    ["nothing stored", null],
    ["a user id that is not a UUID", JSON.stringify({ ...sessionReply(0), user: { id: "x" } })],
  ])("with %s switches to the guest and leaves the vault alone", async (_, text) => {
    const fake = fakeCloud({ workspace: accountWorkspace() });
    fake.vault.text = text;
    await fake.cloud.initialize();
    const data = fake.store.getSnapshot().data;
    expect(data.owner).toBe("guest");
    expect(data.settings).toMatchObject({ cloudSyncEnabled: false, aiConsent: false });
    expect(fake.sent).toEqual([]);
    expect(fake.vault.writes).toEqual([]);
    expect(fake.cloud.getSnapshot()).toMatchObject({ ready: true, user: null, error: null });
  });

  it.each([
    ["text that is not JSON", (fake: FakeCloud) => (fake.vault.text = "{oops"), "storage", false],
    [
      "a vault error",
      (fake: FakeCloud) => (fake.vault.failRead = "Keyring locked."),
      "storage",
      false,
    ],
    [
      "no network",
      (fake: FakeCloud) => {
        stored(fake, 120);
        fake.route(() => new TypeError("offline"));
      },
      "network",
      true,
    ],
    [
      "a server failure",
      (fake: FakeCloud) => {
        stored(fake, 120);
        fake.route(() => ({ status: 500, body: {} }));
      },
      "server",
      true,
    ],
  ])(
    "with %s keeps the account's data, shows %s, retried: %s",
    async (_, prepare, code, retried) => {
      const fake = fakeCloud({ workspace: accountWorkspace() });
      prepare(fake);
      await fake.cloud.initialize();
      expect(fake.cloud.getSnapshot()).toMatchObject({ ready: true, user: null, error: code });
      expect(fake.store.getSnapshot().data.owner).toBe(OWNER);
      expect(fake.cloud.restorePending).toBe(retried);
    },
  );

  it("signs in on the retry once the network is back", async () => {
    const fake = fakeCloud({ workspace: accountWorkspace() });
    stored(fake, 120);
    fake.route(() => new TypeError("offline"));
    await fake.cloud.initialize();
    answerUser(fake);
    await fake.cloud.retryRestore();
    expect(fake.cloud.getSnapshot()).toMatchObject({ error: null, user: { id: USER_ID } });
    expect(fake.cloud.restorePending).toBe(false);
    fake.sent.length = 0;
    await fake.cloud.retryRestore();
    expect(fake.sent).toEqual([]);
  });

  it("ends the session when the backend answers for another user", async () => {
    const fake = fakeCloud({ workspace: accountWorkspace() });
    stored(fake, 120);
    answerUser(fake, OTHER_ID);
    await fake.cloud.initialize();
    await settle();
    expect(fake.vault.text).toBeNull();
    expect(fake.store.getSnapshot().data.owner).toBe("guest");
    expect(fake.cloud.getSnapshot()).toMatchObject({ user: null, error: "auth", ready: true });
    expect(fake.cloud.restorePending).toBe(false);
  });
});

describe("the access token", () => {
  it("is renewed once for every caller that finds it running out", async () => {
    const fake = await signedIn();
    fake.clock.now += 3_570_000;
    fake.route(on("POST", REFRESH, () => ({ status: 200, body: sessionReply(fake.clock.now) })));
    fake.route(on("GET", "/rest/v1/tasks", () => ({ status: 200, body: [] })));
    await Promise.all([
      fake.cloud.request("/rest/v1/tasks"),
      fake.cloud.request("/rest/v1/tasks"),
      fake.cloud.token(),
    ]);
    expect(paths(fake).filter((path) => path.includes("refresh_token"))).toHaveLength(1);
    expect(fake.sent[0].body).toEqual({ refresh_token: expect.stringMatching(/^refresh-/) });
    const bearers = fake.sent.slice(1).map((request) => request.headers.Authorization);
    expect(bearers).toEqual([0, 1].map(() => `Bearer access-${USER_ID}-${fake.clock.now}`));
  });

  it.each([
    [400, "auth", false],
    [401, "auth", false],
    [0, "network", true],
  ])("a renewal answered %i fails %s; the session stays: %s", async (status, code, stays) => {
    const fake = await signedIn();
    fake.clock.now += 3_600_000;
    fake.route(
      on("POST", REFRESH, () =>
        status === 0 ? new TypeError("offline") : { status, body: { error_code: "bad_jwt" } },
      ),
    );
    expect((await failure(fake.cloud.token())).code).toBe(code);
    await settle();
    expect(fake.cloud.session !== null).toBe(stays);
    expect(fake.store.getSnapshot().data.owner).toBe(stays ? OWNER : "guest");
    if (!stays) expect(fake.cloud.getSnapshot()).toMatchObject({ user: null, error: "auth" });
  });
});

describe("sign-in", () => {
  it("keeps the tasks of an account the workspace already holds", async () => {
    const fake = fakeCloud({ workspace: accountWorkspace() });
    fake.store.update((workspace) => ({ ...workspace, owner: "guest" }));
    answerPassword(fake);
    await fake.cloud.login("ada@example.test", "pw");
    const data = fake.store.getSnapshot().data;
    expect(data.owner).toBe(OWNER);
    expect(data.accounts[OWNER].tasks[0].title).toBe("Kept");
    expect(data.accounts[OWNER].backupExisting).toBe(false);
    expect(fake.sent[0].body).toEqual({ email: "ada@example.test", password: "pw" });
  });

  it("creates an empty account for a new user, with sync on by default", async () => {
    const fake = await signedIn();
    const data = fake.store.getSnapshot().data;
    expect(data.accounts[OWNER]).toMatchObject({ tasks: [], backupExisting: false });
    expect(data.settings.cloudSyncEnabled).toBe(true);
    expect(fake.cloud.getSnapshot()).toMatchObject({ user: { id: USER_ID }, sync: "disabled" });
  });

  it("reports a wrong password as auth and changes nothing", async () => {
    const fake = fakeCloud();
    fake.route(
      on("POST", PASSWORD, () => ({
        status: 400,
        body: { error_code: "invalid_credentials" },
      })),
    );
    expect((await failure(fake.cloud.login("a@b.test", "bad"))).code).toBe("auth");
    expect(fake.store.getSnapshot().data.owner).toBe("guest");
    expect(fake.vault.writes).toEqual([]);
  });

  it("fails storage and stores no session when the workspace cannot be written", async () => {
    const fake = fakeCloud({ flush: () => false });
    answerPassword(fake);
    expect((await failure(fake.cloud.login("a@b.test", "pw"))).code).toBe("storage");
    expect(fake.vault.writes).toEqual([]);
  });
});

describe("sign-up", () => {
  it("refuses a password shorter than 8 characters without a request", async () => {
    const fake = fakeCloud();
    expect((await failure(fake.cloud.signup("a@b.test", "1234567", "Ada"))).code).toBe("invalid");
    expect(fake.sent).toEqual([]);
  });

  it("goes on with a password sign-in when the address is taken (422)", async () => {
    const fake = fakeCloud();
    fake.route(
      on("POST", "/auth/v1/signup", () => ({
        status: 422,
        body: { error_code: "user_already_exists" },
      })),
    );
    answerPassword(fake);
    expect(await fake.cloud.signup(" a@b.test ", "correct horse", "  Ada ")).toBe(true);
    expect(paths(fake)).toEqual(["POST /auth/v1/signup", `POST ${PASSWORD}`]);
    expect(fake.sent[0].body).toEqual({
      email: "a@b.test",
      password: "correct horse",
      data: { display_name: "Ada" },
    });
    expect(fake.store.getSnapshot().data.owner).toBe(OWNER);
  });

  it("fails with the sign-up's error when the fallback fails too", async () => {
    const fake = fakeCloud();
    fake.route(on("POST", "/auth/v1/signup", () => ({ status: 422, body: {} })));
    fake.route(
      on("POST", PASSWORD, () => ({ status: 400, body: { error_code: "invalid_credentials" } })),
    );
    expect(await failure(fake.cloud.signup("a@b.test", "correct horse", ""))).toMatchObject({
      code: "invalid",
      status: 422,
    });
  });

  it("answers false and changes nothing while the address awaits confirmation", async () => {
    const fake = fakeCloud();
    fake.route(on("POST", "/auth/v1/signup", () => ({ status: 200, body: { id: USER_ID } })));
    expect(await fake.cloud.signup("a@b.test", "correct horse", "Ada")).toBe(false);
    expect(fake.store.getSnapshot().data.owner).toBe("guest");
    expect(fake.vault.writes).toEqual([]);
  });
});

describe("password recovery", () => {
  it.each([
    ["12345", "long enough"],
    ["12a456", "long enough"],
    ["1234567", "long enough"],
    ["123456", "seven77"],
  ])("refuses code %j with password %j without a request", async (code, password) => {
    const fake = fakeCloud();
    const error = await failure(fake.cloud.verifyPasswordReset("a@b.test", code, password));
    expect(error.code).toBe("invalid");
    expect(fake.sent).toEqual([]);
  });

  it("signs in with a code with blanks around it and sets the new password", async () => {
    const fake = fakeCloud();
    fake.route(
      on("POST", "/auth/v1/verify", () => ({ status: 200, body: sessionReply(fake.clock.now) })),
    );
    fake.route(on("PUT", "/auth/v1/user", () => ({ status: 200, body: { id: USER_ID } })));
    await fake.cloud.verifyPasswordReset("a@b.test", " 123456 ", "new password");
    expect(fake.sent.map((request) => request.body)).toEqual([
      { email: "a@b.test", token: "123456", type: "recovery" },
      { password: "new password" },
    ]);
  });

  it("reports a failed password update to the caller; the user stays signed in", async () => {
    const fake = fakeCloud();
    fake.route(
      on("POST", "/auth/v1/verify", () => ({ status: 200, body: sessionReply(fake.clock.now) })),
    );
    fake.route(
      on("PUT", "/auth/v1/user", () => ({ status: 422, body: { code: "same_password" } })),
    );
    const error = await failure(
      fake.cloud.verifyPasswordReset("a@b.test", "123456", "new password"),
    );
    expect(error.code).toBe("invalid");
    expect(fake.cloud.getSnapshot().user?.id).toBe(USER_ID);
  });
});

describe("e-mail change", () => {
  it("refuses the current address in other letter case without a request", async () => {
    const fake = await signedIn();
    const error = await failure(fake.cloud.requestEmailChange(" ADA@Example.TEST "));
    expect(error.code).toBe("invalid");
    expect(fake.sent).toEqual([]);
  });

  it("keeps the pending address in the stored user record", async () => {
    const fake = await signedIn();
    fake.route(
      on(
        "PUT",
        "/auth/v1/user?redirect_to=https%3A%2F%2Fvellacor.app%2Femail-confirmed",
        (request) => ({
          status: 200,
          body: {
            id: USER_ID,
            email: "ada@example.test",
            new_email: (request.body as { email: string }).email,
          },
        }),
      ),
    );
    const user = await fake.cloud.requestEmailChange("New@Example.test");
    expect(user.new_email).toBe("new@example.test");
    expect(JSON.parse(fake.vault.text!).user.new_email).toBe("new@example.test");
  });
});

describe("browser sign-in", () => {
  // Starts a sign-in and waits until the browser was opened.
  async function waiting(fake: FakeCloud) {
    const pending = fake.cloud.oauth("google");
    pending.catch(() => {});
    // The digest of the verifier takes real time, the longer on a busy machine.
    const until = Date.now() + 5_000;
    while (fake.opened.length === 0 && Date.now() < until) await settle();
    return { pending };
  }

  it("exchanges the callback's code with the verifier and signs in", async () => {
    const fake = fakeCloud();
    fake.route(
      on("POST", "/auth/v1/token?grant_type=pkce", () => ({
        status: 200,
        body: sessionReply(fake.clock.now),
      })),
    );
    const { pending } = await waiting(fake);
    const opened = new URL(fake.opened[0]);
    expect(opened.origin + opened.pathname).toBe("https://backend.test/auth/v1/authorize");
    expect([...opened.searchParams.keys()]).toEqual([
      "provider",
      "redirect_to",
      "code_challenge",
      "code_challenge_method",
    ]);
    expect(opened.searchParams.get("code_challenge")).toMatch(/^[A-Za-z0-9_-]{43}$/);
    fake.platform.emit("callback", "http://127.0.0.1:53682/callback?code=abc");
    await pending;
    const exchange = fake.sent[0].body as { auth_code: string; code_verifier: string };
    expect(exchange.auth_code).toBe("abc");
    expect(exchange.code_verifier).toMatch(/^[0-9a-f]{96}$/);
    const digest = await crypto.subtle.digest(
      "SHA-256",
      new TextEncoder().encode(exchange.code_verifier),
    );
    expect(Buffer.from(digest).toString("base64url")).toBe(
      opened.searchParams.get("code_challenge"),
    );
    expect(fake.cloud.getSnapshot().user?.id).toBe(USER_ID);
    expect(fake.cancelled).toBe(1);
  });

  it.each([
    [
      "an error parameter",
      (fake: FakeCloud) =>
        fake.platform.emit(
          "callback",
          "http://127.0.0.1:53682/callback?error=access_denied&code=x",
        ),
      "auth",
    ],
    [
      "another path",
      (fake: FakeCloud) => fake.platform.emit("callback", "http://127.0.0.1:53682/other?code=x"),
      "auth",
    ],
    ["the listener's timeout", (fake: FakeCloud) => fake.platform.emit("timeout"), "timeout"],
  ])("fails on %s and stops the listener", async (_, act, code) => {
    const fake = fakeCloud();
    const { pending } = await waiting(fake);
    act(fake);
    expect((await failure(pending)).code).toBe(code);
    expect(fake.cancelled).toBe(1);
    expect(fake.sent).toEqual([]);
  });

  it("gives up after 180 seconds", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const fake = fakeCloud();
    const pending = fake.cloud.oauth("apple");
    const outcome = failure(pending);
    // The digest of the verifier takes real time; immediates are not faked.
    while (fake.opened.length === 0) await new Promise((resolve) => setImmediate(resolve));
    await vi.advanceTimersByTimeAsync(179_999);
    expect(fake.cancelled).toBe(0);
    await vi.advanceTimersByTimeAsync(1);
    expect((await outcome).code).toBe("timeout");
    expect(fake.cancelled).toBe(1);
  });

  it("ends without error when cancelled, and a second call finds nothing waiting", async () => {
    const fake = fakeCloud();
    const { pending } = await waiting(fake);
    expect(fake.cloud.cancelOAuth()).toBe(true);
    await pending;
    expect(fake.cloud.cancelOAuth()).toBe(false);
    expect(fake.cancelled).toBe(1);
    expect(fake.cloud.getSnapshot().user).toBeNull();
  });

  it("is refused outside the desktop shell", async () => {
    const fake = fakeCloud();
    fake.platform.isDesktop = false;
    expect((await failure(fake.cloud.oauth("google"))).code).toBe("invalid");
  });
});

describe("sign-out", () => {
  it("tells the backend, clears the vault and returns to the guest", async () => {
    const fake = await signedIn();
    fake.route(on("POST", "/auth/v1/logout?scope=local", () => new TypeError("offline")));
    await fake.cloud.logout();
    expect(paths(fake)).toEqual(["POST /auth/v1/logout?scope=local"]);
    expect(fake.vault.text).toBeNull();
    expect(fake.store.getSnapshot().data).toMatchObject({ owner: "guest", timer: null });
    expect(fake.store.getSnapshot().data.settings.cloudSyncEnabled).toBe(false);
    expect(fake.cloud.getSnapshot()).toMatchObject({ user: null, error: null, sync: "disabled" });
  });
});

describe("account deletion", () => {
  const deletion = "/functions/v1/delete-account";

  it.each([[{ ok: true }], [{ supabaseDeleted: true }], [{ ok: "true", supabaseDeleted: true }]])(
    "is refused as server when the backend answers %o; nothing changes",
    async (reply) => {
      const fake = await signedIn();
      fake.route(on("POST", deletion, () => ({ status: 200, body: reply })));
      expect((await failure(fake.cloud.deleteAccount())).code).toBe("server");
      expect(fake.store.getSnapshot().data.owner).toBe(OWNER);
      expect(fake.vault.text).not.toBeNull();
    },
  );

  it("deletes the account, signs out and purges its local data", async () => {
    const fake = await signedIn();
    const purged: string[] = [];
    fake.platform.purgeLocalAttachmentOwner = async (owner) => void purged.push(owner);
    fake.route(
      on("POST", deletion, () => ({ status: 200, body: { ok: true, supabaseDeleted: true } })),
    );
    await fake.cloud.deleteAccount();
    expect(fake.sent[0].body).toEqual({ expectedSupabaseUserId: USER_ID, apple: null });
    expect(purged).toEqual([OWNER]);
    expect(fake.store.getSnapshot().data.accounts[OWNER]).toBeUndefined();
    expect(fake.store.getSnapshot().data.owner).toBe("guest");
    expect(fake.vault.text).toBeNull();
  });

  it("keeps an account whose purge failed marked, and purges it at the next start", async () => {
    const fake = await signedIn();
    fake.platform.purgeLocalAttachmentOwner = () => Promise.reject(new Error("busy"));
    fake.route(
      on("POST", deletion, () => ({ status: 200, body: { ok: true, supabaseDeleted: true } })),
    );
    expect((await failure(fake.cloud.deleteAccount())).code).toBe("storage");
    const workspace = fake.store.getSnapshot().data;
    expect(workspace.accounts[OWNER].pendingDeletion).toBe(true);

    const next = fakeCloud({ workspace });
    await next.cloud.initialize();
    expect(next.store.getSnapshot().data.accounts[OWNER]).toBeUndefined();
    expect(next.cloud.getSnapshot()).toMatchObject({ ready: true, error: null });
  });

  it("stops an Apple-linked account with appleReauth and changes nothing", async () => {
    const fake = await signedIn();
    fake.cloud.session!.user.identities = [{ provider: "apple", identity_data: { sub: "s" } }];
    expect((await failure(fake.cloud.deleteAccount())).code).toBe("appleReauth");
    expect(fake.sent).toEqual([]);
    expect(fake.store.getSnapshot().data.owner).toBe(OWNER);
  });
});
