import { describe, expect, it } from "vitest";
import { createAccount, createWorkspace } from "../tasks/workspace";
import { DesktopCloudError } from "./cloudError";
import { ownerKey } from "./cloudHelpers";
import { fakeCloud, on, settle, signedInFake as signedIn, USER_ID } from "./testing/fakeCloud";

const CN = ["https://cn1.test", "https://cn2.test", "https://cn3.test"];

async function failure(promise: Promise<unknown>): Promise<DesktopCloudError> {
  const error = await promise.then(
    () => undefined,
    (thrown) => thrown,
  );
  expect(error).toBeInstanceOf(DesktopCloudError);
  return error as DesktopCloudError;
}

describe("request", () => {
  it("sends the standard headers with the session's token, the caller's last", async () => {
    const fake = await signedIn();
    fake.route(on("GET", "/rest/v1/tasks", () => ({ status: 200, body: [] })));
    await fake.cloud.request("/rest/v1/tasks", { headers: { Prefer: "count=exact" } });
    expect(fake.sent[0].url).toBe("https://backend.test/rest/v1/tasks");
    expect(fake.sent[0].headers).toEqual({
      apikey: "anon-key",
      Authorization: `Bearer access-${USER_ID}-${fake.clock.now}`,
      "Content-Type": "application/json",
      "X-Vellacor-Version": "desktop-1.1.0",
      Prefer: "count=exact",
    });
  });

  it.each([
    ["a table write", "/rest/v1/tasks", "ab"],
    ["an AI function", "/functions/v1/deepseek-proxy", "a\u0000b"],
  ])("sends %s's texts the backend can store: %s", async (_name, path, sent) => {
    const fake = await signedIn();
    fake.route(() => ({ status: 200, body: [] }));
    await fake.cloud.request(path, { method: "POST", body: { note: "a\u0000b" } });
    expect(fake.sent[0].body).toEqual({ note: sent });
  });

  it.each([
    [{ url: "", anonKey: "k", chinaUrl: "" }],
    [{ url: "http://backend.example", anonKey: "k", chinaUrl: "" }],
    [{ url: "https://backend.example", anonKey: "", chinaUrl: "" }],
  ])("fails server without sending when the configuration is unusable: %o", async (config) => {
    const fake = fakeCloud({ config });
    const error = await failure(fake.cloud.request("/auth/v1/recover", { anonymous: true }));
    expect(error.code).toBe("server");
    expect(fake.sent).toEqual([]);
  });

  it("without a session fails auth", async () => {
    const fake = fakeCloud();
    fake.store.update((workspace) => ({
      ...workspace,
      owner: ownerKey(""),
      accounts: { ...workspace.accounts, [ownerKey("")]: createAccount() },
    }));
    expect((await failure(fake.cloud.request("/rest/v1/tasks"))).code).toBe("auth");
  });

  it("still sends to a single candidate that is marked failed", async () => {
    const fake = fakeCloud();
    fake.cloud.markEndpoint("https://backend.test", false);
    fake.route(on("POST", "/auth/v1/recover", () => ({ status: 200, body: {} })));
    await fake.cloud.request("/auth/v1/recover", { method: "POST", anonymous: true });
    expect(fake.sent.map((request) => request.url)).toEqual([
      "https://backend.test/auth/v1/recover",
    ]);
  });

  describe("with three mainland endpoints", () => {
    const mainland = () => fakeCloud({ mainlandChina: () => true });

    it("retries an authentication read on the next endpoint after a network failure", async () => {
      const fake = mainland();
      fake.route((request) =>
        request.url.startsWith(CN[0]) ? new TypeError("offline") : { status: 200, body: {} },
      );
      await fake.cloud.request("/auth/v1/settings", { anonymous: true });
      expect(fake.sent.map((request) => new URL(request.url).origin)).toEqual([CN[0], CN[1]]);
    });

    it("does not repeat a table write, but sends the next request elsewhere", async () => {
      const fake = mainland();
      fake.route((request) =>
        request.url.startsWith(CN[0]) ? new TypeError("offline") : { status: 200, body: [] },
      );
      const error = await failure(
        fake.cloud.request("/rest/v1/tasks", { method: "PATCH", anonymous: true, body: {} }),
      );
      expect(error.code).toBe("network");
      await fake.cloud.request("/rest/v1/tasks", { anonymous: true });
      expect(fake.sent.map((request) => new URL(request.url).origin)).toEqual([CN[0], CN[1]]);
    });

    it("moves a password sign-in past a gateway failure, but not a table read", async () => {
      const fake = mainland();
      fake.route((request) =>
        request.url.startsWith(CN[0]) ? { status: 502 } : { status: 200, body: [] },
      );
      await fake.cloud.request("/auth/v1/token?grant_type=password", {
        method: "POST",
        anonymous: true,
        body: {},
      });
      expect(fake.sent).toHaveLength(2);
      fake.cloud.markEndpoint(CN[1], false);
      fake.cloud.markEndpoint(CN[2], false);
      fake.cloud.markEndpoint(CN[0], true);
      const error = await failure(fake.cloud.request("/rest/v1/tasks", { anonymous: true }));
      expect(error).toMatchObject({ code: "server", status: 502 });
      expect(fake.sent).toHaveLength(3);
    });

    it("takes a 503 from the backend itself as an answer", async () => {
      const fake = mainland();
      fake.route(() => ({ status: 503, headers: { "sb-project-ref": "p" }, body: {} }));
      const error = await failure(fake.cloud.request("/auth/v1/user", { anonymous: true }));
      expect(error.code).toBe("server");
      expect(fake.sent).toHaveLength(1);
      expect(fake.cloud.base()).toBe(CN[0]);
    });

    it("chooses the first unmarked endpoint, else the one whose mark runs out first", () => {
      const fake = mainland();
      fake.cloud.markEndpoint(CN[0], false);
      expect(fake.cloud.base()).toBe(CN[1]);
      fake.clock.now += 1000;
      fake.cloud.markEndpoint(CN[2], false);
      fake.clock.now += 1000;
      fake.cloud.markEndpoint(CN[1], false);
      expect(fake.cloud.base()).toBe(CN[0]);
      fake.clock.now += 299_000;
      expect(fake.cloud.base()).toBe(CN[0]);
      fake.cloud.markEndpoint(CN[0], false);
      expect(fake.cloud.base()).toBe(CN[2]);
    });

    it("probes every candidate once however often it is asked", async () => {
      const fake = mainland();
      fake.route((request) =>
        request.url.startsWith(CN[0]) ? new TypeError("down") : { status: 200 },
      );
      await Promise.all([fake.cloud.probeEndpoints(), fake.cloud.probeEndpoints()]);
      await fake.cloud.probeEndpoints();
      expect(fake.sent.map((request) => `${request.method} ${request.url}`)).toEqual(
        CN.map((origin) => `HEAD ${origin}/auth/v1/health`),
      );
      expect(fake.sent[0].headers).toEqual({});
      expect(fake.cloud.base()).toBe(CN[1]);
    });

    it("moves a stored address of a known origin to the endpoint in use", () => {
      const fake = mainland();
      fake.cloud.markEndpoint(CN[0], false);
      expect(fake.cloud.reachableUrl("https://backend.test/storage/v1/a.png")).toBe(
        `${CN[1]}/storage/v1/a.png`,
      );
      expect(fake.cloud.reachableUrl(`${CN[2]}/x`)).toBe(`${CN[1]}/x`);
      expect(fake.cloud.reachableUrl("https://backend.testing/x")).toBe(
        "https://backend.testing/x",
      );
    });
  });

  it("fails accountChanged for a reply that arrives after a sign-out", async () => {
    const fake = await signedIn();
    let answer!: (reply: { status: number; body: unknown }) => void;
    fake.route(on("GET", "/rest/v1/tasks", () => new Promise((resolve) => (answer = resolve))));
    fake.route(on("POST", "/auth/v1/logout?scope=local", () => ({ status: 204 })));
    const pending = failure(fake.cloud.request("/rest/v1/tasks"));
    await settle();
    await fake.cloud.logout();
    answer({ status: 200, body: [] });
    expect((await pending).code).toBe("accountChanged");
  });

  it("fails accountChanged when the caller aborts, and keeps the endpoint", async () => {
    const fake = fakeCloud({ mainlandChina: () => true });
    fake.route(() => new Promise(() => {}));
    const caller = new AbortController();
    const pending = failure(
      fake.cloud.request("/auth/v1/user", { anonymous: true, signal: caller.signal }),
    );
    await settle();
    caller.abort();
    expect((await pending).code).toBe("accountChanged");
    expect(fake.cloud.endpointFailedUntil.size).toBe(0);
  });

  it("fails timeout when an attempt exceeds its limit", async () => {
    const fake = fakeCloud();
    fake.route(() => new Promise(() => {}));
    const error = await failure(
      fake.cloud.request("/rest/v1/tasks", { anonymous: true, timeout: 5 }),
    );
    expect(error.code).toBe("timeout");
  });

  it("ends an AI request with consent when consent is withdrawn", async () => {
    const fake = await signedIn();
    fake.route(() => new Promise(() => {}));
    const pending = failure(
      fake.cloud.request("/functions/v1/tencent-asr", {
        method: "POST",
        headers: { "X-Vellacor-AI-Consent": "1" },
      }),
    );
    await settle();
    fake.cloud.setAIConsent(false);
    expect((await pending).code).toBe("consent");
    const account = fake.store.getSnapshot().data.accounts[ownerKey(USER_ID)];
    expect(account.aiConsent).toBe(false);
  });
});

describe("updateRemote", () => {
  it("leaves the store untouched when the change gives an equal workspace", async () => {
    const fake = fakeCloud();
    let notified = 0;
    fake.store.subscribe(() => (notified += 1));
    fake.cloud.updateRemote((workspace) => structuredClone(workspace));
    expect(notified).toBe(0);
    expect(fake.store.getSnapshot().status).toBe("saved");
    fake.cloud.updateRemote((workspace) => ({
      ...workspace,
      settings: { ...workspace.settings, theme: "dark" },
    }));
    expect(notified).toBeGreaterThan(0);
    expect(fake.cloud.applyingRemote).toBe(false);
  });

  it("clears its flag when the change throws", () => {
    const fake = fakeCloud();
    expect(() =>
      fake.cloud.updateRemote(() => {
        throw new Error("bad");
      }),
    ).toThrow("bad");
    expect(fake.cloud.applyingRemote).toBe(false);
  });
});

describe("the account epoch", () => {
  it("stops work of an account once the workspace owner changes", async () => {
    const fake = await signedIn();
    const epoch = fake.cloud.epoch;
    const owner = ownerKey(USER_ID);
    expect(() => fake.cloud.ensure(epoch, owner)).not.toThrow();
    fake.store.update((workspace) => ({ ...workspace, owner: "guest" }));
    expect(() => fake.cloud.ensure(epoch)).toThrow("accountChanged");
    expect(() => fake.cloud.userId()).toThrow("auth");
  });

  it("fails every guard once disposed", () => {
    const fake = fakeCloud({ workspace: createWorkspace("en") });
    const epoch = fake.cloud.epoch;
    fake.cloud.dispose();
    expect(() => fake.cloud.ensure(epoch)).toThrow("accountChanged");
  });
});
