import { afterEach, describe, expect, it } from "vitest";
import { loadLocale } from "../../shell/localisation";
import { createTask } from "../../tasks/taskRecord";
import type { Task } from "../../tasks/taskTypes";
import { DesktopCloudError } from "../cloudError";
import { ownerKey } from "../cloudHelpers";
import { on, OTHER_ID, USER_ID, type FakeCloud } from "../testing/fakeCloud";
import { requestLines, signedInSync } from "../testing/fakeSync";
import { assignmentStatusLabel } from "./assignmentStatus";

const OWNER = ownerKey(USER_ID);
let fake: FakeCloud;

afterEach(() => fake?.cloud.dispose());

async function signedIn(tasks: Task[] = []): Promise<FakeCloud> {
  fake = await signedInSync();
  fake.store.update((workspace) => ({
    ...workspace,
    accounts: { ...workspace.accounts, [OWNER]: { ...workspace.accounts[OWNER], tasks } },
  }));
  await fake.store.flush();
  fake.sent.length = 0;
  return fake;
}

const tasksOf = () => fake.store.getSnapshot().data.accounts[OWNER].tasks;

function row(extra: Record<string, unknown> = {}) {
  return {
    id: "a7d1c0de-0000-4000-8000-000000000001",
    assigner_id: OTHER_ID,
    assignee_id: USER_ID,
    status: "pending",
    task_snapshot: { title: "Water plants", collaborationMode: "help", isCompleted: true },
    source_task_id: "src",
    accepted_task_id: null,
    completed_at: null,
    created_at: "2026-05-04T08:00:00.000Z",
    updated_at: "2026-05-04T08:00:00.000Z",
    ...extra,
  };
}

describe("shareTask", () => {
  it.each([
    ["a friend id that is not a UUID", {}, "friend-1"],
    ["a task already shared", { assignmentId: "as-1" }, OTHER_ID],
    ["a task received from a friend", { sharedTaskRole: "delegated" }, OTHER_ID],
    ["a parcel task", { structure: { parcel: { codes: ["8-2-3021"] } } }, OTHER_ID],
  ])("refuses %s with invalid before any request", async (_, extra, friend) => {
    await signedIn();
    const task = createTask({ title: "x", ...(extra as Partial<Task>) });
    await expect(fake.cloud.shareTask(task, friend, "help")).rejects.toEqual(
      new DesktopCloudError("invalid"),
    );
    expect(fake.sent).toEqual([]);
  });

  it("sends the cleaned snapshot with the chosen mode and leaves the task unchanged", async () => {
    const task = createTask({ title: "Water plants", isCompleted: true, attachments: [] });
    await signedIn([task]);
    fake.route(
      on("POST", "/rest/v1/rpc/create_task_assignment", (request) => ({
        status: 200,
        body: row({ task_snapshot: (request.body as Record<string, unknown>).p_task_snapshot }),
      })),
    );
    const created = await fake.cloud.shareTask(task, OTHER_ID, "together");
    const body = fake.sent[0].body as Record<string, any>;
    expect(body.p_assignee_id).toBe(OTHER_ID);
    expect(body.p_source_task_id).toBe(task.id);
    expect(body.p_task_snapshot.collaborationMode).toBe("together");
    expect(body.p_task_snapshot).not.toHaveProperty("isCompleted");
    expect(body.p_task_snapshot).not.toHaveProperty("attachments");
    expect(body.p_task_snapshot).not.toHaveProperty("id");
    expect(created.task_snapshot.title).toBe("Water plants");
    expect(tasksOf()).toEqual([task]);
  });
});

describe("respondAssignment", () => {
  it("accepting adds an open copy under the proposed id when the answer names none", async () => {
    await signedIn();
    let proposed = "";
    fake.route(
      on("POST", "/rest/v1/rpc/respond_to_task_assignment", (request) => {
        proposed = (request.body as Record<string, string>).p_accepted_task_id;
        return { status: 200, body: row({ status: "accepted" }) };
      }),
    );
    await fake.cloud.respondAssignment(row(), true);
    expect(tasksOf()).toHaveLength(1);
    expect(tasksOf()[0]).toMatchObject({
      id: proposed,
      title: "Water plants",
      isCompleted: false,
      completedDates: [],
      assignmentId: row().id,
      sharedTaskRole: "delegated",
      collaborationMode: "help",
    });
  });

  it("declining sends no copy id and adds nothing", async () => {
    await signedIn();
    fake.route(
      on("POST", "/rest/v1/rpc/respond_to_task_assignment", () => ({
        status: 200,
        body: row({ status: "rejected" }),
      })),
    );
    await fake.cloud.respondAssignment(row(), false);
    expect((fake.sent[0].body as Record<string, unknown>).p_accepted_task_id).toBeNull();
    expect(tasksOf()).toEqual([]);
  });

  it("a refused answer changes nothing locally", async () => {
    await signedIn();
    fake.route(
      on("POST", "/rest/v1/rpc/respond_to_task_assignment", () => ({
        status: 409,
        body: { message: "the assignment was already answered" },
      })),
    );
    await expect(fake.cloud.respondAssignment(row(), true)).rejects.toBeInstanceOf(
      DesktopCloudError,
    );
    expect(tasksOf()).toEqual([]);
  });
});

describe("assignments()", () => {
  const LIST =
    `/rest/v1/task_assignments?select=*&or=(assigner_id.eq.${USER_ID},assignee_id.eq.${USER_ID})` +
    "&order=created_at.desc";

  it("rows that change nothing leave the workspace object untouched", async () => {
    await signedIn();
    fake.route(on("GET", LIST, () => ({ status: 200, body: [row()] })));
    const before = fake.store.getSnapshot().data;
    const rows = await fake.cloud.assignments();
    expect(rows[0].task_snapshot).not.toHaveProperty("isCompleted");
    expect(fake.store.getSnapshot().data).toBe(before);
  });

  it("an answer that is not a list fails format", async () => {
    await signedIn();
    fake.route(on("GET", LIST, () => ({ status: 200, body: { rows: [] } })));
    await expect(fake.cloud.assignments()).rejects.toEqual(new DesktopCloudError("format"));
  });

  it("the sync run folds accepted rows in and never uploads the copy", async () => {
    await signedIn();
    const accepted = row({ status: "accepted", accepted_task_id: "copy-1" });
    fake.route(on("GET", LIST, () => ({ status: 200, body: [accepted] })));
    await fake.cloud.sync(true);
    expect(tasksOf().map((task) => [task.id, task.sharedTaskRole])).toEqual([
      ["copy-1", "delegated"],
    ]);
    expect(requestLines(fake.sent).filter((line) => line.includes("/rest/v1/tasks?id="))).toEqual(
      [],
    );
  });
});

describe("status labels", () => {
  it.each([
    ["pending", "Waiting for reply", "等待回覆", "等待回复"],
    ["accepted", "In progress", "進行中", "进行中"],
    ["completed", "Completed", "已完成", "已完成"],
    ["rejected", "Rejected", "已拒絕", "已拒绝"],
    ["retracted", "Withdrawn", "已撤回", "已撤回"],
    ["abandoned", "Unable to complete", "無法完成", "无法完成"],
    ["lost", "Unknown", "未知", "未知"],
  ])("%s reads %s, %s and %s", async (status, en, zhTW, zhCN) => {
    await Promise.all([loadLocale("en"), loadLocale("zh-TW"), loadLocale("zh-CN")]);
    expect(assignmentStatusLabel("en", status)).toBe(en);
    expect(assignmentStatusLabel("zh-TW", status)).toBe(zhTW);
    expect(assignmentStatusLabel("zh-CN", status)).toBe(zhCN);
  });
});
