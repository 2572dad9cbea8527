// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createTask } from "../tasks/taskRecord";
import type { Task, TaskAttachment } from "../tasks/taskTypes";
import {
  AttachmentBackupError,
  createConfirmationScope,
  runAttachmentBackupPass,
  type BackupOptions,
} from "./cloudBackup";
import {
  ATTACHMENT_CLOUD_CACHE_KEY,
  forgetCloudConfirmations,
  readCloudConfirmations,
  writeCloudConfirmations,
} from "./cloudConfirmationCache";
import {
  bytes,
  fakeSpace,
  memoryStore,
  OWNER,
  photoEntry,
  USER,
  type FakeSpace,
  type MemoryStore,
} from "./testing/fakeSpace";

const NOW = Date.parse("2026-05-04T09:00:00Z");
const DAY = 86_400_000;

let space: FakeSpace;
let store: MemoryStore;
let clock: { now: number };
let warn: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  localStorage.clear();
  space = fakeSpace();
  store = memoryStore();
  clock = { now: NOW };
  warn = vi.spyOn(console, "warn").mockImplementation(() => {});
});

afterEach(() => {
  warn.mockRestore();
});

function taskWith(...attachments: TaskAttachment[]): Task {
  return { ...createTask({ title: "Receipts" }), attachments };
}

function keepLocally(task: Task, entry: TaskAttachment, content = bytes(entry.byteSize)) {
  store.files.set(`${OWNER}/${task.id}/${entry.id}`, { mimeType: entry.mimeType, bytes: content });
}

function putInCloud(entry: TaskAttachment, size = entry.byteSize, type = entry.mimeType) {
  space.objects.set(`${USER}/${entry.id}.jpg`, { bytes: bytes(size), type });
}

function pass(tasks: Task[], extra: Partial<BackupOptions> = {}) {
  return runAttachmentBackupPass({
    owner: OWNER,
    userId: USER,
    tasks,
    ensure: () => {},
    request: space.request,
    confirmationScope: scope,
    now: () => clock.now,
    store,
    ...extra,
  });
}

let scope = createConfirmationScope();
beforeEach(() => {
  scope = createConfirmationScope();
});

const uploads = () => space.lines().filter((line) => line.startsWith("POST /storage/"));
const downloads = () =>
  space.calls.filter((call) => call.options?.binary === true).map((call) => call.line);

describe("the decision for one attachment", () => {
  type Cloud = "matching" | "mismatched" | "missing" | "bucket missing";
  type Condition = "none" | "excluded" | "outside the window" | "quota full";
  type Outcome = "kept" | "uploaded" | "restored" | "failed" | "excluded" | "paused";

  function expected(local: boolean, cloud: Cloud, condition: Condition): Outcome {
    if (condition === "excluded") return "excluded";
    if (cloud === "mismatched" || cloud === "bucket missing") return "failed";
    if (cloud === "matching") return local ? "kept" : "restored";
    if (!local) return "failed";
    if (condition === "outside the window") return "excluded";
    if (condition === "quota full") return "paused";
    return "uploaded";
  }

  const cases: [boolean, Cloud, Condition][] = [];
  for (const local of [true, false]) {
    for (const cloud of ["matching", "mismatched", "missing", "bucket missing"] as Cloud[]) {
      for (const condition of [
        "none",
        "excluded",
        "outside the window",
        "quota full",
      ] as Condition[]) {
        cases.push([local, cloud, condition]);
      }
    }
  }

  it.each(cases)("local %s, cloud %s, %s", async (local, cloud, condition) => {
    const entry = photoEntry("receipt", "t", 1_000, {
      createdAt: new Date(NOW - 200 * DAY).toISOString(),
    });
    const task = taskWith(entry);
    if (local) keepLocally(task, entry);
    if (cloud === "matching") putInCloud(entry);
    if (cloud === "mismatched") putInCloud(entry, 999);
    if (cloud === "bucket missing") space.bucketMissing = true;
    if (condition === "excluded") space.exclusions.push(`${USER}/receipt.jpg`);
    if (condition === "outside the window") space.windowDays = 180;
    if (condition === "quota full") {
      space.usage = { used_bytes: 524_287_500, limit_bytes: 524_288_000, object_count: 10 };
    }

    const summary = await pass([task]);

    const outcome = expected(local, cloud, condition);
    const localFile = store.files.get(`${OWNER}/${task.id}/receipt`);
    expect(summary.skipped).toBe(outcome === "failed" ? 1 : 0);
    expect(summary.excluded).toBe(outcome === "excluded" ? 1 : undefined);
    expect(summary.quotaExceeded).toBe(outcome === "paused" ? true : undefined);
    expect(uploads()).toHaveLength(outcome === "uploaded" ? 1 : 0);
    expect(downloads()).toHaveLength(outcome === "restored" ? 1 : 0);
    if (outcome === "uploaded") {
      expect(space.objects.get(`${USER}/receipt.jpg`)?.bytes).toEqual(bytes(1_000));
    }
    if (outcome === "restored") expect(localFile?.bytes).toEqual(bytes(1_000));
    if (outcome === "failed" && !local) expect(localFile).toBeUndefined();
    // A confirmed attachment costs nothing in the next ordinary run; a paused or failed one
    // is tried again (after its back-off).
    space.calls.length = 0;
    await pass([task]);
    const settled = ["kept", "uploaded", "restored", "excluded"].includes(outcome);
    if (settled) expect(space.lines()).toEqual([]);
  });

  it("names the fault of each failing attachment in the console count", async () => {
    const pdf = { ...photoEntry("scan", "t", 10), mimeType: "application/pdf" };
    const missing = photoEntry("gone", "t", 10);
    await pass([taskWith(pdf, missing)]);
    expect(warn).toHaveBeenCalledWith(
      "Vellacor: 2 attachment original(s) could not be backed up or restored this pass.",
    );
    expect(uploads()).toEqual([]);
  });
});

describe("the quota", () => {
  it("refuses a 300,000-byte original at 524,000,000 of 524,288,000 and every later one", async () => {
    space.usage = { used_bytes: 524_000_000, limit_bytes: 524_288_000, object_count: 10 };
    const big = photoEntry("big", "t", 300_000);
    const small = photoEntry("small", "t", 1_000);
    const task = taskWith(big, small);
    keepLocally(task, big);
    keepLocally(task, small);

    const summary = await pass([task]);

    expect(summary).toEqual({
      skipped: 0,
      quotaExceeded: true,
      quotaUsage: { usedBytes: 524_000_000, limitBytes: 524_288_000, objectCount: 10 },
    });
    expect(uploads()).toEqual([]);
    // The usage is read once per pass.
    expect(space.lines().filter((line) => line.includes("get_attachment_cloud"))).toHaveLength(1);
  });

  it("counts 20,000 objects as full whatever the bytes", async () => {
    space.usage = { used_bytes: 0, limit_bytes: 524_288_000, object_count: 20_000 };
    const entry = photoEntry("one", "t", 10);
    const task = taskWith(entry);
    keepLocally(task, entry);
    expect((await pass([task])).quotaExceeded).toBe(true);
    expect(uploads()).toEqual([]);
  });

  it("raises the pass's usage by every upload", async () => {
    space.usage = { used_bytes: 100, limit_bytes: 524_288_000, object_count: 1 };
    const a = photoEntry("a", "t", 10);
    const b = photoEntry("b", "t", 20);
    const task = taskWith(a, b);
    keepLocally(task, a);
    keepLocally(task, b);
    const summary = await pass([task]);
    expect(summary.quotaUsage).toEqual({ usedBytes: 130, limitBytes: 524_288_000, objectCount: 3 });
  });

  it("re-reads the usage after an upload refused with 403 and stops when it is full", async () => {
    const entry = photoEntry("one", "t", 1_000);
    const task = taskWith(entry);
    keepLocally(task, entry);
    space.uploadStatus = 403;
    let reads = 0;
    const request: typeof space.request = async (path, options) => {
      if (path.includes("get_attachment_cloud")) {
        reads += 1;
        // The first read knows nothing yet; the second finds the space full.
        return (
          reads === 1 ? [] : [{ used_bytes: 524_288_000, limit_bytes: 524_288_000 }]
        ) as never;
      }
      return space.request(path, options);
    };

    const summary = await pass([task], { request });

    expect(reads).toBe(2);
    expect(summary.quotaExceeded).toBe(true);
    expect(summary.quotaUsage?.usedBytes).toBe(524_288_000);
    expect(summary.skipped).toBe(0);
  });

  it("ends the pass on a 403 when the space is not full", async () => {
    const entry = photoEntry("one", "t", 1_000);
    const task = taskWith(entry);
    keepLocally(task, entry);
    space.uploadStatus = 403;
    await expect(pass([task])).rejects.toMatchObject({ status: 403 });
  });
});

describe("back-off and forced runs", () => {
  it("retries a failing attachment after 5, 15 and 60 minutes, and at once when forced", async () => {
    const entry = photoEntry("one", "t", 1_000);
    const task = taskWith(entry);
    space.bucketMissing = true;
    const infos = () => space.lines().filter((line) => line.includes("/object/info/")).length;

    const waits = [5, 15, 60, 60];
    await pass([task]);
    expect(infos()).toBe(1);
    for (const [index, minutes] of waits.entries()) {
      clock.now += minutes * 60_000 - 1;
      expect((await pass([task])).skipped).toBe(1);
      expect(infos()).toBe(index + 1);
      clock.now += 1;
      await pass([task]);
      expect(infos()).toBe(index + 2);
    }
    await pass([task], { verify: true });
    expect(infos()).toBe(waits.length + 2);
  });

  it("re-examines a confirmed attachment in a forced run", async () => {
    const entry = photoEntry("one", "t", 1_000);
    const task = taskWith(entry);
    keepLocally(task, entry);
    putInCloud(entry);
    await pass([task]);
    space.calls.length = 0;
    await pass([task], { verify: true });
    expect(space.lines()).toContain(
      `GET /storage/v1/object/info/vellacor-attachments/${USER}/one.jpg`,
    );
  });
});

describe("tokens across restarts", () => {
  it("lets a fresh scope confirm an unchanged original without a request", async () => {
    const entry = photoEntry("one", "t", 1_000);
    const task = taskWith(entry);
    keepLocally(task, entry);
    await pass([task]);
    expect(readCloudConfirmations(OWNER)).toHaveLength(1);

    scope = createConfirmationScope();
    space.calls.length = 0;
    await pass([task]);
    expect(space.lines()).toEqual([]);

    // Another original under the same entry is not vouched for.
    keepLocally(task, entry, bytes(1_000, 7).subarray(0, 999));
    scope = createConfirmationScope();
    await pass([task]);
    expect(space.lines().length).toBeGreaterThan(0);
  });

  it("stops at the next guard when the owner's originals are purged, and writes no token", async () => {
    const first = photoEntry("a", "t", 10);
    const second = photoEntry("b", "t", 10);
    const task = taskWith(first, second);
    keepLocally(task, first);
    keepLocally(task, second);
    const request = (async (path: string, options: Parameters<typeof space.request>[1]) => {
      const answer = await space.request(path, options);
      if (options?.method === "POST" && path.includes("/a.jpg")) {
        await store.purgeLocalAttachmentOwner(OWNER);
      }
      return answer;
    }) as typeof space.request;
    await expect(pass([task], { request })).rejects.toThrow(
      new AttachmentBackupError("Attachment owner changed"),
    );
    expect(localStorage.getItem(ATTACHMENT_CLOUD_CACHE_KEY)).toBeNull();
    expect(uploads()).toHaveLength(1);
  });

  it("answers Unsupported account for a user id that is not a UUID", async () => {
    const entry = photoEntry("one", "t", 10);
    await expect(pass([taskWith(entry)], { userId: "not-a-uuid" })).rejects.toThrow(
      "Unsupported account",
    );
  });
});

describe("the confirmation cache", () => {
  const token = (n: number) => n.toString(16).padStart(64, "0");

  it("keeps the last 2,000 valid tokens of an owner", () => {
    const tokens = Array.from({ length: 2_100 }, (_, n) => token(n));
    writeCloudConfirmations("a", [...tokens, "not-a-token", "A".repeat(64)]);
    const kept = readCloudConfirmations("a");
    expect(kept).toHaveLength(2_000);
    expect(kept[0]).toBe(token(100));
    expect(kept.at(-1)).toBe(token(2_099));
  });

  it("keeps 8 owners, dropping the oldest, and forgets one on request", () => {
    for (let n = 1; n <= 9; n += 1) writeCloudConfirmations(`owner-${n}`, [token(n)]);
    writeCloudConfirmations("owner-2", [token(22)]);
    const owners = Object.keys(
      JSON.parse(localStorage.getItem(ATTACHMENT_CLOUD_CACHE_KEY)!).owners,
    );
    expect(owners).toEqual([3, 4, 5, 6, 7, 8, 9, 2].map((n) => `owner-${n}`));
    forgetCloudConfirmations("owner-2");
    expect(readCloudConfirmations("owner-2")).toEqual([]);
    expect(readCloudConfirmations("owner-9")).toEqual([token(9)]);
  });

  it.each([
    ["not JSON", "{"],
    ["another version", JSON.stringify({ version: 2, owners: { a: ["0".repeat(64)] } })],
    ["owners as a list", JSON.stringify({ version: 1, owners: [] })],
  ])("reads %s as empty", (_, text) => {
    localStorage.setItem(ATTACHMENT_CLOUD_CACHE_KEY, text);
    expect(readCloudConfirmations("a")).toEqual([]);
  });
});
