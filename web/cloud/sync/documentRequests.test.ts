import { describe, expect, it } from "vitest";
import { BackupConflictError } from "../backupErrors";
import { DesktopCloudError } from "../cloudError";
import {
  documentScope,
  listAllVersions,
  listCollectionVersions,
  loadPayloads,
  writeDocument,
  type DocumentVersion,
  type Request,
} from "./documentRequests";

const USER = "11111111-2222-3333-4444-555555555555";
const STAMP = "2030-01-01T00:00:00.000Z";
const ensure = () => {};

const row = (collection: string, key: string, members: Record<string, unknown> = {}) => ({
  user_id: USER,
  collection,
  record_key: key,
  revision: 1,
  deleted_at: null,
  updated_at: STAMP,
  ...members,
});

/** A request stand-in answering by a function of the path; it remembers every call. */
function fakeRequest(
  answer: (path: string, options?: { method?: string; body?: unknown }) => unknown,
) {
  const calls: { path: string; method: string; body?: unknown }[] = [];
  const request = (async (path: string, options?: { method?: string; body?: unknown }) => {
    calls.push({ path, method: options?.method ?? "GET", body: options?.body });
    const reply = answer(path, options);
    if (reply instanceof Error) throw reply;
    return reply;
  }) as Request;
  return { request, calls };
}

describe("document requests", () => {
  it("refuses a scope that is not a user id or a key the table cannot hold", () => {
    expect(() => documentScope("robert'); drop", "dorvo")).toThrow("Invalid account backup scope");
    expect(() => documentScope(USER, "dorvo", "a\u0000b")).toThrow("Invalid account backup scope");
    expect(documentScope(USER, "dorvo", "a b&c")).toBe(
      `user_id=eq.${USER}&collection=eq.dorvo&record_key=eq.a%20b%26c`,
    );
  });

  it("pages by key and refuses a page out of order", async () => {
    const first = Array.from({ length: 100 }, (_, index) =>
      row("dorvo", `k${String(index).padStart(3, "0")}`),
    );
    const pages = [first, [row("dorvo", "k200")]];
    const { request, calls } = fakeRequest(() => pages.shift());
    expect(await listCollectionVersions(request, USER, "dorvo", ensure)).toHaveLength(101);
    expect(calls[1].path).toContain("&record_key=gt.k099");

    const unordered = fakeRequest(() => [row("dorvo", "b"), row("dorvo", "a")]);
    await expect(listCollectionVersions(unordered.request, USER, "dorvo", ensure)).rejects.toThrow(
      "Unordered account backup page",
    );
  });

  it("lists only rows changed since the cursor, less two minutes, while the cache holds versions", async () => {
    const cache = {
      userId: USER,
      versions: new Map(),
      updatedAt: "2030-01-01T00:10:00.000Z",
    };
    const { request, calls } = fakeRequest(() => [
      row("dorvo", "c1", { updated_at: "2030-01-01T00:11:00.000Z" }),
    ]);
    const versions = await listAllVersions(request, USER, ensure, cache, false, () => 0);
    expect(calls).toHaveLength(1);
    expect(calls[0].path).toContain(
      `updated_at=gt.${encodeURIComponent("2030-01-01T00:08:00.000Z")}`,
    );
    expect([...versions.keys()]).toEqual(["dorvo\u0000c1"]);
    expect(cache.updatedAt).toBe("2030-01-01T00:11:00.000Z");
  });

  it("fetches payloads in batches of at most 50 keys and within 6,000 characters", async () => {
    const short = Array.from({ length: 120 }, (_, index) => `k${String(index).padStart(3, "0")}`);
    const long = Array.from({ length: 3 }, (_, index) => `${index}${"é".repeat(600)}`);
    for (const [keys, sizes] of [
      [short, [50, 50, 20]],
      [long, [1, 1, 1]],
    ] as const) {
      const versions: DocumentVersion[] = keys.map((key) => ({
        key,
        revision: 1,
        deleted: false,
        updatedAt: STAMP,
      }));
      const batchSizes: number[] = [];
      const counting = fakeRequest((path) => {
        const list = decodeURIComponent(/record_key=in\.([^&]*)/.exec(path)![1]);
        const asked = JSON.parse(`[${list.slice(1, -1)}]`) as string[];
        batchSizes.push(asked.length);
        expect(/record_key=in\.([^&]*)/.exec(path)![1].length).toBeLessThanOrEqual(6000);
        return asked.map((key) =>
          row("dorvo", key, {
            payload: { id: key, title: "", messages: [], createdAt: STAMP, updatedAt: STAMP },
          }),
        );
      });
      const loaded = await loadPayloads(
        counting.request,
        USER,
        "dorvo",
        ensure,
        versions,
        {},
        () => {},
        new Map(),
      );
      expect(batchSizes).toEqual(sizes);
      expect(loaded.documents.map((document) => document.key)).toEqual(keys);
    }
  });

  it("uses a settled baseline without a request and marks a rewound one", async () => {
    const baseline = {
      "dorvo\u0000same": {
        revision: 2,
        value: { id: "same", title: "", messages: [], createdAt: STAMP, updatedAt: STAMP },
      },
      "dorvo\u0000rewound": { revision: 5, value: null },
    };
    const versions = [
      { key: "rewound", revision: 1, deleted: true, updatedAt: STAMP },
      { key: "same", revision: 2, deleted: false, updatedAt: STAMP },
    ];
    const { request, calls } = fakeRequest(() => []);
    const loaded = await loadPayloads(
      request,
      USER,
      "dorvo",
      ensure,
      versions,
      baseline,
      () => {},
      new Map(),
    );
    expect(calls).toHaveLength(0);
    expect(loaded.rewound).toEqual(["dorvo\u0000rewound"]);
    expect(loaded.documents.map((document) => [document.key, document.revision])).toEqual([
      ["rewound", 1],
      ["same", 2],
    ]);
  });

  it("refuses a revision it cannot raise and a document over 4,000,000 bytes before any request", async () => {
    const { request, calls } = fakeRequest(() => []);
    await expect(writeDocument(request, USER, "preferences", "k", 1, -1, ensure)).rejects.toThrow(
      "Invalid backup revision",
    );
    const big = "x".repeat(4_000_001 - 2);
    await expect(writeDocument(request, USER, "preferences", "k", big, 0, ensure)).rejects.toThrow(
      "Account backup document too large",
    );
    expect(calls).toHaveLength(0);
  }, 20_000);

  it("a write that finds another revision reports the backend's document", async () => {
    const current = row("preferences", "themeMode", { payload: "dark", revision: 4 });
    const { request, calls } = fakeRequest((_, options) =>
      options?.method === "PATCH"
        ? []
        : options?.method === "POST"
          ? new DesktopCloudError("conflict", 409)
          : [current],
    );
    for (const revision of [2, 0]) {
      const failure = await writeDocument(
        request,
        USER,
        "preferences",
        "themeMode",
        "light",
        revision,
        ensure,
      ).catch((error: unknown) => error);
      expect(failure).toBeInstanceOf(BackupConflictError);
      expect((failure as BackupConflictError).current).toMatchObject({
        revision: 4,
        value: "dark",
      });
    }
    expect(calls[0]).toMatchObject({
      method: "PATCH",
      body: { payload: "light", revision: 3, deleted_at: null },
    });
    expect(calls[0].path).toContain("&revision=eq.2");
    expect(calls[2]).toMatchObject({
      method: "POST",
      body: { revision: 1, record_key: "themeMode" },
    });
  });
});
