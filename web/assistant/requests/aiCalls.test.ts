import { afterEach, describe, expect, it, vi } from "vitest";
import { aiRequests } from "./aiRequests";
import { createAccount, createWorkspace } from "../../tasks/workspace";
import type { Workspace } from "../../tasks/workspaceTypes";
import { DesktopCloudError } from "../../cloud/cloudError";
import { moveLegacyOwnKey } from "../../cloud/ownAiKey";
import { fakeCloud, on, signedInFake, type FakeCloud } from "../../cloud/testing/fakeCloud";
import { createWorkspaceStore } from "../../tasks/store/workspaceStore";

const API = "https://provider.test";

async function consenting(options: Parameters<typeof fakeCloud>[0] = {}): Promise<FakeCloud> {
  const fake = await signedInFake({ ownKeyApi: API, ...options });
  fake.cloud.setAIConsent(true);
  return fake;
}

afterEach(() => {
  vi.useRealTimers();
});

describe("probeDeepSeekBalance", () => {
  it.each([
    [
      "a balance",
      {
        status: 200,
        body: { is_available: true, balance_infos: [{ total_balance: "4.20", currency: "CNY" }] },
      },
      { ok: true, isAvailable: true, totalBalance: "4.20", currency: "CNY" },
    ],
    [
      "no balance entries",
      { status: 200, body: { is_available: false } },
      { ok: true, isAvailable: false, totalBalance: "0", currency: "USD" },
    ],
    ["a refused key", { status: 401, body: {} }, { ok: false, error: "HTTP 401" }],
    ["a network failure", new TypeError("Failed to fetch"), { ok: false, error: "Network error" }],
  ])("answers %s", async (_, answer, expected) => {
    const fake = await consenting();
    fake.route(on("GET", "/user/balance", () => answer));
    expect(await aiRequests(fake.cloud).probeDeepSeekBalance(" sk-own ")).toEqual(expected);
    expect(fake.sent[0]).toMatchObject({
      url: `${API}/user/balance`,
      headers: { Authorization: "Bearer sk-own" },
    });
  });

  it("answers a blank key without a request, also signed out and without consent", async () => {
    const fake = fakeCloud({ ownKeyApi: API });
    expect(await aiRequests(fake.cloud).probeDeepSeekBalance("  ")).toEqual({
      ok: false,
      error: "Missing API key",
    });
    expect(fake.sent).toEqual([]);
  });
});

describe("the own-key portrait", () => {
  const stalled = () => new Promise<never>(() => {});

  it("gives up after 60 seconds when the provider never answers", async () => {
    const fake = await consenting();
    vi.useFakeTimers();
    fake.route(on("POST", "/chat/completions", stalled));
    const call = aiRequests(fake.cloud)
      .askWeeklyPortrait("my week", "sk-own")
      .catch((error) => error);
    await vi.advanceTimersByTimeAsync(59_999);
    await vi.advanceTimersByTimeAsync(1);
    expect(await call).toMatchObject({ code: "timeout" });
  });

  it("ends with consent when consent is withdrawn while the provider works", async () => {
    const fake = await consenting();
    fake.route(on("POST", "/chat/completions", stalled));
    const call = aiRequests(fake.cloud)
      .askWeeklyPortrait("my week", "sk-own")
      .catch((error) => error);
    await vi.waitFor(() => expect(fake.sent).toHaveLength(1));
    fake.cloud.setAIConsent(false);
    const error = await call;
    expect(error).toBeInstanceOf(DesktopCloudError);
    expect(error.code).toBe("consent");
  });

  it("reads the stored key at the moment of the call", async () => {
    const read = vi.fn(async () => "sk-stored");
    const fake = await consenting({ ownKeyVault: { read, write: async () => {} } });
    fake.route(
      on("POST", "/chat/completions", () => ({
        status: 200,
        body: { choices: [{ message: { content: " Fine. " } }] },
      })),
    );
    expect(await aiRequests(fake.cloud).askWeeklyPortrait("my week")).toBe("Fine.");
    expect(read).toHaveBeenCalledTimes(1);
    expect(fake.sent[0].headers.Authorization).toBe("Bearer sk-stored");
  });
});

describe("moveLegacyOwnKey", () => {
  const withLegacyKey = (): Workspace => {
    const workspace = createWorkspace("en");
    return {
      ...workspace,
      accounts: {
        guest: { ...createAccount(), ownDeepSeekKey: "sk-legacy" },
        "supabase:other": { ...createAccount(), ownDeepSeekKey: "" },
      },
    };
  };
  const keysLeft = (workspace: Workspace) =>
    Object.values(workspace.accounts).filter((account) => "ownDeepSeekKey" in account).length;

  it.each([
    ["an empty keyring", null, ["sk-legacy"]],
    ["a keyring that already holds a key", "sk-newer", []],
  ])(
    "moves the key into %s and removes every copy from the workspace",
    async (_, stored, written) => {
      const store = createWorkspaceStore(withLegacyKey(), async () => {});
      const writes: (string | null)[] = [];
      await moveLegacyOwnKey(store, {
        read: async () => stored,
        write: async (key) => void writes.push(key),
      });
      expect(writes).toEqual(written);
      expect(keysLeft(store.getSnapshot().data)).toBe(0);
      expect(JSON.stringify(store.getSnapshot().data)).not.toContain("sk-legacy");
    },
  );

  it("keeps the workspace's copy when the keyring refuses, so the key is not lost", async () => {
    const store = createWorkspaceStore(withLegacyKey(), async () => {});
    await moveLegacyOwnKey(store, {
      read: async () => null,
      write: () => Promise.reject("The keyring is locked."),
    });
    expect(store.getSnapshot().data.accounts.guest.ownDeepSeekKey).toBe("sk-legacy");
  });

  it("runs when the client starts", async () => {
    const writes: (string | null)[] = [];
    const fake = fakeCloud({
      workspace: withLegacyKey(),
      ownKeyVault: { read: async () => null, write: async (key) => void writes.push(key) },
    });
    await fake.cloud.initialize();
    expect(writes).toEqual(["sk-legacy"]);
    expect(keysLeft(fake.store.getSnapshot().data)).toBe(0);
  });
});
