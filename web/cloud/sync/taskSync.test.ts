import { describe, expect, it } from "vitest";
import { createTask } from "../../tasks/taskRecord";
import type { Task } from "../../tasks/taskTypes";
import { ownerKey } from "../cloudHelpers";
import { on, USER_ID, type FakeCloud } from "../testing/fakeCloud";
import { requestLines, signedInSync } from "../testing/fakeSync";
import { taskPass } from "./syncPasses";
import {
  canonicalTimestamp,
  CONTENT_CHANGED,
  downloadTaskRows,
  idListFilter,
  mergeTaskRows,
  PAGINATION_STALLED,
  rowVersionKey,
  taskFromRow,
  taskRowForUpload,
} from "./taskRows";

const OWNER = ownerKey(USER_ID);
const T0 = "2026-05-01T08:00:00.000Z";
const T1 = "2026-05-01T09:00:00.000Z";
const T2 = "2026-05-01T10:00:00.000Z";

function task(id: string, title: string, updatedAt: string, extra: Partial<Task> = {}): Task {
  return createTask({ id, title, createdAt: T0, updatedAt, ...extra });
}

function row(id: string, title: string, updatedAt: string, extra: Record<string, unknown> = {}) {
  return { ...taskRowForUpload(task(id, title, updatedAt), USER_ID), ...extra };
}

describe("canonical row versions", () => {
  it.each([
    ["2026-05-01T08:00:00Z", "2026-05-01T08:00:00.000+00:00"],
    ["2026-05-01T10:00:00+02:00", "2026-05-01 08:00:00.0Z"],
    ["2026-05-01T08:00:00.120", "2026-05-01T08:00:00.12Z"],
    ["2026-05-01T03:30:00-0430", "2026-05-01T08:00:00Z"],
  ])("%s is the same instant as %s", (a, b) => {
    expect(canonicalTimestamp(a)).toBe(canonicalTimestamp(b));
  });

  it("tells different versions apart, deleted or not", () => {
    const base = { updated_at: T1, created_at: T0, deleted_at: null };
    expect(rowVersionKey(base)).toBe(rowVersionKey({ ...base, deleted_at: undefined }));
    expect(rowVersionKey(base)).not.toBe(rowVersionKey({ ...base, deleted_at: T2 }));
    expect(canonicalTimestamp("not a time")).toBe("not a time");
  });
});

describe("rows and tasks", () => {
  it("completes a phone row's empty members with the defaults instead of dropping it", () => {
    const phoneRow = {
      id: "phone-1",
      title: "From the phone",
      note: null,
      category: null,
      estimated_minutes: null,
      priority: null,
      is_completed: null,
      created_at: T0,
      updated_at: T1,
      recurrence_start_day: "2026-05-03",
      recurrence_start_date: "2026-05-09T00:00:00Z",
    };
    expect(taskFromRow(phoneRow)).toMatchObject({
      note: "",
      category: "",
      estimatedMinutes: 30,
      priority: 50,
      isCompleted: false,
      taskType: "schedule",
      completedDates: [],
      recurrenceStartDate: "2026-05-03",
    });
    const merged = mergeTaskRows([], {}, [phoneRow], []);
    expect(merged.tasks.map((item) => item.id)).toEqual(["phone-1"]);
  });

  it("rounds the integer columns and always sends an object for the structure", () => {
    const sent = taskRowForUpload(
      task("a", "A", T1, { priority: 70.6, estimatedMinutes: 12.4, habitMetric: "pages" }),
      USER_ID,
    );
    expect(sent).toMatchObject({
      priority: 71,
      estimated_minutes: 12,
      habit_metric: "pages",
      habit_duration_days: null,
      structure: {},
      updated_at: T1,
    });
  });
});

describe("merging rows", () => {
  const local = task("a", "local", T1);
  it.each([
    ["a newer row is adopted", [local], {}, [row("a", "remote", T2)], "remote"],
    ["an older row leaves the local edit", [local], {}, [row("a", "remote", T0)], "local"],
    ["equal times keep the local task", [local], {}, [row("a", "remote", T1)], "local"],
    ["a row of an unknown task is added", [], {}, [row("a", "remote", T0)], "remote"],
    [
      "a deleted row removes a newer local task",
      [local],
      {},
      [row("a", "r", T0, { deleted_at: T0 })],
      undefined,
    ],
    ["a tombstone keeps a newer row out", [], { a: T0 }, [row("a", "remote", T2)], undefined],
  ])("%s", (_name, tasks, tombstones, rows, title) => {
    const merged = mergeTaskRows(tasks, tombstones, rows, tasks);
    expect(merged.tasks.find((item) => item.id === "a")?.title).toBe(title);
  });

  it("keeps a local edit made during the download even when the row is newer", () => {
    const baseline = [task("a", "before", T0)];
    const edited = [task("a", "edited meanwhile", T1)];
    const merged = mergeTaskRows(edited, {}, [row("a", "remote", T2)], baseline);
    expect(merged.tasks[0].title).toBe("edited meanwhile");
  });

  it("records a remote deletion as a tombstone, keeping the later time", () => {
    const merged = mergeTaskRows([], { a: T0 }, [row("a", "r", T2, { deleted_at: T2 })], []);
    expect(merged.deleted).toEqual({ a: T2 });
  });

  it("joins attachments added here to a newer row and stamps the task for upload", () => {
    const attachment = (id: string) => ({
      id,
      kind: "photo",
      relativePath: `desktop/${OWNER}/a/${id}.jpg`,
      fileName: `${id}.jpg`,
      mimeType: "image/jpeg",
      byteSize: 10,
      createdAt: T0,
    });
    const [mine, gone, theirs] = ["mine", "gone", "theirs"].map(attachment);
    const localTask = task("a", "local", T1, { attachments: [mine, gone] as never });
    const merged = mergeTaskRows(
      [localTask],
      {},
      [row("a", "remote", T2, { attachments: [theirs] })],
      [localTask],
      (_id, attachment) => attachment.id === "mine",
      () => Date.parse(T0),
    );
    const result = merged.tasks[0];
    expect(result.attachments?.map((item) => item.id)).toEqual(["theirs", "mine"]);
    expect(Date.parse(result.updatedAt!)).toBe(Date.parse(T2) + 1);
  });

  it("clears a member the newer row cleared but keeps members only this device knows", () => {
    const localTask = task("a", "local", T1, { location: "Home", assignmentId: "as-1" } as never);
    const merged = mergeTaskRows([localTask], {}, [row("a", "remote", T2)], [localTask]);
    expect(merged.tasks[0].location).toBeUndefined();
    expect(merged.tasks[0].assignmentId).toBe("as-1");
  });
});

describe("downloading rows", () => {
  const version = (id: string, updatedAt = T1) => ({
    id,
    user_id: USER_ID,
    updated_at: updatedAt,
    created_at: T0,
    deleted_at: null,
  });
  const ids = (count: number, from = 0) =>
    Array.from({ length: count }, (_, index) => `t${String(from + index).padStart(4, "0")}`);

  it("lists two full pages and an empty one by keyset, then fetches only changed rows", async () => {
    const listing = ids(1000).map((id) => version(id));
    const known = new Map(listing.map((item) => [item.id, rowVersionKey(item)]));
    known.set("t0007", "old");
    const paths: string[] = [];
    const get = async (path: string) => {
      paths.push(decodeURIComponent(path));
      if (path.includes("id=in.")) return [row("t0007", "changed", T2)];
      const after = /id=gt\.([^&]+)/.exec(path)?.[1];
      const start = after ? listing.findIndex((item) => item.id === after) + 1 : 0;
      return listing.slice(start, start + 500);
    };
    const localIds = new Set(listing.map((item) => item.id));
    const result = await downloadTaskRows(USER_ID, known, localIds, new Set(), get);
    expect(paths.filter((path) => path.includes("select=id,user_id"))).toHaveLength(3);
    expect(paths[1]).toContain("&id=gt.t0499");
    expect(paths[3]).toContain('&id=in.("t0007")');
    expect(result.rows.map((item) => item.id)).toEqual(["t0007"]);
    expect(result.versions).toHaveLength(1000);
  });

  it("fails when the listing does not advance or a batch misses an id", async () => {
    const page = ids(500).map((id) => version(id));
    await expect(
      downloadTaskRows(USER_ID, new Map(), new Set(), new Set(), async () => page),
    ).rejects.toThrow(PAGINATION_STALLED);
    let calls = 0;
    const missing = async (path: string) => {
      calls += 1;
      return path.includes("id=in.") ? [] : [version("new-task")];
    };
    await expect(
      downloadTaskRows(USER_ID, new Map(), new Set(), new Set(), missing),
    ).rejects.toThrow(CONTENT_CHANGED);
    expect(calls).toBe(2);
  });

  it("escapes quotes and backslashes of ids in the in-list", () => {
    expect(decodeURIComponent(idListFilter(['a"b', "c\\d", "e,f"]))).toBe(
      'in.("a\\"b","c\\\\d","e,f")',
    );
  });
});

describe("the task pass", () => {
  async function withTasks(
    tasks: Task[],
    deleted: Record<string, string> = {},
  ): Promise<FakeCloud> {
    const fake = await signedInSync({ syncPasses: [taskPass] });
    fake.store.update((workspace) => ({
      ...workspace,
      accounts: {
        ...workspace.accounts,
        [OWNER]: { ...workspace.accounts[OWNER], tasks, deleted },
      },
    }));
    fake.sent.length = 0;
    return fake;
  }
  const tasksRoute = (rows: unknown[]) =>
    on(
      "GET",
      `/rest/v1/tasks?user_id=eq.${USER_ID}&select=*&order=id.asc&offset=0&limit=500`,
      () => ({ status: 200, body: rows }),
    );
  const writes = (fake: FakeCloud) =>
    requestLines(fake.sent).filter((line) => line.includes("/rest/v1/tasks?id="));

  it("uploads a newer task guarded by the row's version, and sends nothing for equal times", async () => {
    const fake = await withTasks([task("a", "newer here", T2), task("b", "same", T1)]);
    fake.route(tasksRoute([row("a", "old", T1), row("b", "same", T1)]));
    await fake.cloud.sync();
    expect(writes(fake)).toEqual([
      `PATCH /rest/v1/tasks?id=eq.a&user_id=eq.${USER_ID}&updated_at=eq.${T1}`,
    ]);
    expect(fake.cloud.getSnapshot().sync).toBe("idle");
  });

  it("defers a lost guarded write as a conflict and goes on with the next task", async () => {
    const fake = await withTasks([task("a", "A", T2), task("b", "B", T2)]);
    fake.route(tasksRoute([row("a", "old", T1)]));
    fake.route((request) => (request.method === "PATCH" ? { status: 200, body: [] } : undefined));
    await expect(fake.cloud.sync()).rejects.toMatchObject({ code: "conflict" });
    expect(writes(fake).map((line) => line.split("?")[0])).toEqual([
      "PATCH /rest/v1/tasks",
      "POST /rest/v1/tasks",
    ]);
    expect(fake.cloud.getSnapshot()).toMatchObject({ sync: "error", error: "conflict" });
  });

  it("tries a refused task again in every run and names it until it goes through", async () => {
    const fake = await withTasks([task("a", "Too strange", T2), task("b", "Fine", T2)]);
    let refuse = true;
    fake.route((request) =>
      refuse && request.method === "POST" && (request.body as { id?: string })?.id === "a"
        ? { status: 422, body: { message: "bad" } }
        : undefined,
    );
    for (const forced of [true, false]) {
      await expect(fake.cloud.sync(forced)).rejects.toMatchObject({ code: "invalid" });
      expect(fake.cloud.getSnapshot()).toMatchObject({
        sync: "error",
        error: "invalid",
        refusedTasks: ["Too strange"],
      });
    }
    const triesOfA = () =>
      fake.sent.filter((request) => (request.body as { id?: string })?.id === "a").length;
    expect(triesOfA()).toBe(2);

    refuse = false;
    await fake.cloud.sync(false);
    expect(triesOfA()).toBe(3);
    expect(fake.cloud.getSnapshot()).toMatchObject({ sync: "idle", refusedTasks: [] });
  });

  it("turns a tombstone into a deleted row only when the row still lives", async () => {
    const fake = await withTasks([], { a: T2, b: T2 });
    fake.route(tasksRoute([row("a", "A", T1), row("b", "B", T1, { deleted_at: T1 })]));
    await fake.cloud.sync();
    expect(writes(fake)).toEqual([
      `PATCH /rest/v1/tasks?id=eq.a&user_id=eq.${USER_ID}&updated_at=eq.${T1}`,
    ]);
    expect(fake.sent.find((request) => request.method === "PATCH")?.body).toEqual({
      deleted_at: T2,
      updated_at: T2,
    });
  });

  it("never uploads shared copies as the user's own rows", async () => {
    const fake = await withTasks([
      task("a", "received", T2, { sharedTaskRole: "delegated" } as never),
      task("b", "shared out", T2, { assignmentId: "as-1" } as never),
    ]);
    await fake.cloud.sync();
    expect(writes(fake)).toEqual([]);
  });
});
