import { describe, expect, it } from "vitest";
import { DesktopCloudError } from "../../cloud/cloudError";
import { createAccount, createWorkspace } from "../workspace";
import type { Account, Workspace } from "../workspaceTypes";
import { EPOCH_STAMP } from "./categoryNames";
import {
  syncCategoryMetadata,
  type CategorySyncCache,
  type CategorySyncOptions,
  type CloudRequestOptions,
  type UserPreferencesRow,
} from "./categorySync";

const USER = "0e7a2a8e-3b1c-4d2e-9f00-1234567890ab";
const OWNER = `supabase:${USER}`;
const BASE = `/rest/v1/user_preferences?user_id=eq.${USER}`;
const WHOLE = `${BASE}&select=category_metadata,payload,updated_at&limit=1`;
const VERSION = `${BASE}&select=updated_at&limit=1`;
const WRITE = `${BASE}&select=category_metadata,payload,updated_at`;
const NOW = Date.parse("2025-05-01T10:00:00.000Z");
const ROW_TIME = "2025-05-01T10:00:00.123456+00:00";

interface Call {
  path: string;
  options?: CloudRequestOptions;
}

type Answer = unknown | ((call: Call) => unknown);

/** A fake backend: each request takes the next scripted answer (an error is thrown). */
function backend(answers: Answer[]) {
  const calls: Call[] = [];
  const request = async (path: string, options?: CloudRequestOptions) => {
    const call = { path, options };
    calls.push(call);
    if (answers.length === 0) throw new Error(`unexpected request ${path}`);
    const next = answers.shift();
    const answer = typeof next === "function" ? (next as (call: Call) => unknown)(call) : next;
    if (answer instanceof Error) throw answer;
    return answer;
  };
  return { calls, request };
}

function harness(account: Partial<Account> = {}, flushes = true) {
  let data: Workspace = {
    ...createWorkspace(),
    owner: OWNER,
    accounts: { [OWNER]: { ...createAccount(), ...account } },
  };
  let ensured = 0;
  const cache: CategorySyncCache = {};
  return {
    cache,
    get account() {
      return data.accounts[OWNER];
    },
    get ensured() {
      return ensured;
    },
    switchOwner() {
      data = { ...data, owner: "guest" };
    },
    options(request: CategorySyncOptions["request"], more: Partial<CategorySyncOptions> = {}) {
      return {
        store: { getSnapshot: () => ({ data }), flush: async () => flushes },
        userId: USER,
        request,
        ensure: () => {
          ensured += 1;
        },
        updateRemote: (change: (workspace: Workspace) => Workspace) => {
          data = change(data);
        },
        cache,
        now: () => NOW,
        ...more,
      } satisfies CategorySyncOptions;
    },
  };
}

function row(entries: Record<string, unknown>, members: Partial<UserPreferencesRow> = {}) {
  return {
    user_id: USER,
    payload: {},
    category_metadata: { version: 1, entries },
    updated_at: ROW_TIME,
    ...members,
  };
}

const untouchedDefaults = {
  健康: { updatedAt: EPOCH_STAMP, builtIn: "健康" },
  生活: { updatedAt: EPOCH_STAMP, builtIn: "生活" },
};
const garden = { Garden: { updatedAt: "2025-04-01T00:00:00.000Z" } };

/** The backend's echo of a write: the row as written. */
const echo = ({ options }: Call) => [{ ...(options?.body as object), payload: {} }];

async function failure(promise: Promise<unknown>): Promise<string> {
  try {
    await promise;
    return "no error";
  } catch (error) {
    return (error as Error).message;
  }
}

describe("syncCategoryMetadata", () => {
  it("creates the row when the user has none", async () => {
    const test = harness({ customCategories: ["Garden"] });
    const { calls, request } = backend([[], echo]);
    const agreed = await syncCategoryMetadata(test.options(request));
    expect(calls.map((call) => call.path)).toEqual([WHOLE, WRITE]);
    expect(calls[1].options).toEqual({
      method: "POST",
      headers: { Prefer: "return=representation" },
      body: {
        user_id: USER,
        payload: {},
        category_metadata: {
          version: 1,
          entries: { Garden: { updatedAt: EPOCH_STAMP }, ...untouchedDefaults },
        },
        updated_at: new Date(NOW).toISOString(),
      },
    });
    expect(agreed?.updated_at).toBe(new Date(NOW).toISOString());
    expect(test.cache).toMatchObject({ owner: OWNER, checkedAt: NOW, snapshot: agreed });
    expect(test.ensured).toBe(5);
  });

  it("sends the exact conditional PATCH when the row lacks local categories", async () => {
    const test = harness({ customCategories: ["Garden"] });
    const { calls, request } = backend([[row(untouchedDefaults)], echo]);
    await syncCategoryMetadata(test.options(request));
    expect(calls[1]).toEqual({
      path: `${WRITE}&updated_at=eq.2025-05-01T10%3A00%3A00.123456%2B00%3A00`,
      options: {
        method: "PATCH",
        headers: { Prefer: "return=representation" },
        body: {
          category_metadata: {
            version: 1,
            entries: { Garden: { updatedAt: EPOCH_STAMP }, ...untouchedDefaults },
          },
          updated_at: "2025-05-01T10:00:00.124Z",
        },
      },
    });
  });

  it("adopts newer remote categories without writing", async () => {
    const test = harness();
    const remote = row({
      ...untouchedDefaults,
      ...garden,
      Home: { updatedAt: "2025-04-02T00:00:00.000Z", builtIn: "生活" },
      生活: { updatedAt: "2025-04-02T00:00:00.000Z", deleted: true, builtIn: "生活" },
    });
    const { calls, request } = backend([[remote]]);
    expect(await syncCategoryMetadata(test.options(request))).toBe(remote);
    expect(calls).toHaveLength(1);
    expect(test.account.renamedDefaultCategories).toEqual({ 生活: "Home" });
    expect(test.account.customCategories).toEqual(["Garden"]);
  });

  it("skips a second pass within five minutes, then only checks the row's version", async () => {
    const test = harness();
    const { calls, request } = backend([[row({ ...untouchedDefaults, ...garden })]]);
    await syncCategoryMetadata(test.options(request));
    expect(
      await syncCategoryMetadata(test.options(request, { now: () => NOW + 299_999 })),
    ).toBeUndefined();
    expect(calls).toHaveLength(1);

    const later = backend([[{ updated_at: ROW_TIME }]]);
    const agreed = await syncCategoryMetadata(
      test.options(later.request, { now: () => NOW + 300_000 }),
    );
    expect(later.calls.map((call) => call.path)).toEqual([VERSION]);
    expect(agreed).toBe(test.cache.snapshot);
  });

  it("skips a pass given the cached row, and runs one given a changed row", async () => {
    const test = harness();
    const first = row({ ...untouchedDefaults, ...garden });
    await syncCategoryMetadata(test.options(backend([[first]]).request));
    const none = backend([]);
    expect(
      await syncCategoryMetadata(test.options(none.request, { current: first })),
    ).toBeUndefined();
    const changed = row({ ...untouchedDefaults }, { updated_at: "2025-05-02T00:00:00.000Z" });
    const { calls, request } = backend([echo]);
    await syncCategoryMetadata(test.options(request, { current: changed }));
    expect(calls.map((call) => call.options?.method)).toEqual(["PATCH"]);
  });

  it("gives up after four lost races", async () => {
    const test = harness({ customCategories: ["Garden"] });
    const stale = row(untouchedDefaults);
    const { calls, request } = backend([[stale], [], [stale], [], [stale], [], [stale], []]);
    expect(await failure(syncCategoryMetadata(test.options(request)))).toBe(
      "Category preferences changed concurrently",
    );
    expect(calls.filter((call) => call.options?.method === "PATCH")).toHaveLength(4);
    expect(test.account.customCategories).toEqual(["Garden"]);
  });

  it("tries again after a refused insert", async () => {
    const test = harness({ customCategories: ["Garden"] });
    const { calls, request } = backend([
      [],
      new DesktopCloudError("conflict"),
      [row({ ...untouchedDefaults, Garden: { updatedAt: EPOCH_STAMP } })],
    ]);
    const agreed = await syncCategoryMetadata(test.options(request));
    expect(calls.map((call) => call.options?.method ?? "GET")).toEqual(["GET", "POST", "GET"]);
    expect(agreed?.updated_at).toBe(ROW_TIME);
  });

  it("passes other request failures on", async () => {
    const test = harness();
    const { request } = backend([[], new DesktopCloudError("network")]);
    expect(await failure(syncCategoryMetadata(test.options(request)))).toBe("network");
  });

  it("leaves the untouched old built-ins out once the remote has categories of its own", async () => {
    const test = harness({ customCategories: ["學業"] });
    const { calls, request } = backend([[row(garden)], echo]);
    await syncCategoryMetadata(test.options(request));
    const sent = (calls[1].options?.body as { category_metadata: { entries: object } })
      .category_metadata;
    expect(Object.keys(sent.entries)).toEqual(["Garden", "健康", "生活"]);

    const fresh = harness({ customCategories: ["學業"] });
    const untouched = backend([[row(untouchedDefaults)], echo]);
    await syncCategoryMetadata(fresh.options(untouched.request));
    const kept = (untouched.calls[1].options?.body as { category_metadata: { entries: object } })
      .category_metadata;
    expect(Object.keys(kept.entries)).toEqual(["健康", "學業", "生活"]);
  });

  it.each<[string, unknown[], string]>([
    ["two rows", [[row({}), row({})]], "Invalid category response"],
    ["an answer that is not a list", [{}], "Invalid category response"],
    [
      "a row without metadata",
      [[{ payload: {}, updated_at: ROW_TIME }]],
      "Invalid category snapshot",
    ],
    [
      "a row without a time",
      [[row({}, { updated_at: "soon" })]],
      "Invalid category preference snapshot",
    ],
    [
      "a payload that is not an object",
      [[row({}, { payload: [] as never })]],
      "Invalid category preference snapshot",
    ],
    [
      "broken remote metadata",
      [[row({ 未分類: { updatedAt: EPOCH_STAMP } })]],
      "Invalid category metadata entry",
    ],
  ])("refuses %s", async (_, answers, message) => {
    const test = harness();
    expect(await failure(syncCategoryMetadata(test.options(backend(answers).request)))).toBe(
      message,
    );
  });

  it("refuses a malformed version answer", async () => {
    const test = harness();
    await syncCategoryMetadata(test.options(backend([[row({ ...untouchedDefaults })]]).request));
    const { request } = backend([[{ updated: 1 }]]);
    expect(await failure(syncCategoryMetadata(test.options(request, { force: true })))).toBe(
      "Invalid category version",
    );
  });

  it.each<[string, (test: ReturnType<typeof harness>) => Partial<CategorySyncOptions>, string]>([
    ["an owner that is not a UUID", () => ({ userId: "guest" }), "Invalid category owner"],
    [
      "an account that is no longer current",
      (test) => {
        test.switchOwner();
        return {};
      },
      "Category account changed",
    ],
  ])("refuses %s", async (_, setUp, message) => {
    const test = harness();
    const { calls, request } = backend([]);
    expect(await failure(syncCategoryMetadata(test.options(request, setUp(test))))).toBe(message);
    expect(calls).toEqual([]);
  });

  it("reports a failed flush after agreeing", async () => {
    const test = harness({ customCategories: ["Garden"] }, false);
    const { request } = backend([[], echo]);
    expect(await failure(syncCategoryMetadata(test.options(request)))).toBe(
      "Category storage failed",
    );
    expect(test.cache.snapshot).toBeUndefined();
  });

  it("stops when the run may not go on", async () => {
    const test = harness({ customCategories: ["Garden"] });
    const { calls, request } = backend([[]]);
    const ensure = () => {
      if (calls.length > 0) throw new DesktopCloudError("accountChanged");
    };
    expect(await failure(syncCategoryMetadata(test.options(request, { ensure })))).toBe(
      "accountChanged",
    );
    expect(calls).toHaveLength(1);
  });
});
