// Two users share tasks through the local stand-in backend: a share accepted, synchronised
// into the friend's tasks and completed; a share withdrawn before the answer; and a blocked
// pair that cannot share.
import { afterAll, beforeAll, expect, it } from "vitest";
import { loadLocale } from "../../shell/localisation";
import { createTask } from "../../tasks/taskRecord";
import type { Task } from "../../tasks/taskTypes";
import { DesktopCloudError } from "../cloudError";
import {
  signedInClient,
  startLocalBackend,
  type LocalBackend,
  type TestClient,
} from "../testing/localBackend";
import { assignmentStatusLabel } from "./assignmentStatus";

let backend: LocalBackend;

beforeAll(async () => {
  [backend] = await Promise.all([startLocalBackend(), loadLocale("en")]);
}, 240_000);

afterAll(() => backend?.stop());

const idOf = (client: TestClient) => client.cloud.getSnapshot().user!.id;
const tasksOf = (client: TestClient) => {
  const workspace = client.store.getSnapshot().data;
  return workspace.accounts[workspace.owner].tasks;
};

function addTask(client: TestClient, title: string): Task {
  const task = createTask({ title });
  client.store.update((workspace) => {
    const account = workspace.accounts[workspace.owner];
    return {
      ...workspace,
      accounts: {
        ...workspace.accounts,
        [workspace.owner]: { ...account, tasks: [...account.tasks, task] },
      },
    };
  });
  return task;
}

async function befriend(a: TestClient, b: TestClient, code: string) {
  await a.cloud.request("/rest/v1/friend_invites", {
    method: "POST",
    body: {
      user_id: idOf(a),
      invite_code: code,
      expires_at: new Date(Date.now() + 86_400_000).toISOString(),
    },
  });
  await b.cloud.request("/rest/v1/rpc/use_friend_invite", {
    method: "POST",
    body: { p_invite_code: code },
  });
}

it("a share is accepted, arrives in the friend's tasks, is completed and seen as completed", async () => {
  const anna = await signedInClient(backend);
  const ben = await signedInClient(backend);
  await befriend(anna, ben, "SHARE001");
  const plants = addTask(anna, "Water plants");
  await anna.cloud.sync(true);

  const created = await anna.cloud.shareTask(plants, idOf(ben), "help");
  expect(created.status).toBe("pending");

  const [offered] = await ben.cloud.assignments();
  expect(assignmentStatusLabel("en", offered.status)).toBe("Waiting for reply");
  expect(offered.task_snapshot.title).toBe("Water plants");
  await ben.cloud.respondAssignment(offered, true);
  await ben.cloud.sync(true);
  const copy = tasksOf(ben).find((task) => task.assignmentId === offered.id);
  expect(copy).toMatchObject({
    title: "Water plants",
    sharedTaskRole: "delegated",
    isCompleted: false,
  });

  // The sharer's run links the source task; the friend's copy is never a row of the friend's.
  await anna.cloud.sync(true);
  expect(tasksOf(anna).find((task) => task.id === plants.id)).toMatchObject({
    assignmentId: offered.id,
    sharedTaskRole: "assigned",
    collaborationMode: "help",
  });
  const benRows = await ben.cloud.request<unknown[]>(
    `/rest/v1/tasks?select=id&user_id=eq.${idOf(ben)}`,
  );
  expect(benRows).toEqual([]);

  await ben.cloud.completeAssignment(offered.id, true);
  const [seen] = await anna.cloud.assignments();
  expect(assignmentStatusLabel("en", seen.status)).toBe("Completed");
  expect(tasksOf(anna).find((task) => task.id === plants.id)?.isCompleted).toBe(true);
}, 60_000);

it("a share withdrawn before the answer leaves the friend nothing; a blocked pair cannot share", async () => {
  const anna = await signedInClient(backend);
  const ben = await signedInClient(backend);
  await befriend(anna, ben, "SHARE002");
  const laundry = addTask(anna, "Laundry");
  const created = await anna.cloud.shareTask(laundry, idOf(ben), "together");
  await anna.cloud.assignments();
  expect(tasksOf(anna)[0].assignmentId).toBe(created.id);

  await anna.cloud.cancelAssignment(created.id);
  const [withdrawn] = await ben.cloud.assignments();
  expect(assignmentStatusLabel("en", withdrawn.status)).toBe("Withdrawn");
  expect(tasksOf(ben)).toEqual([]);
  await anna.cloud.assignments();
  expect(tasksOf(anna)[0].assignmentId).toBeUndefined();

  await ben.cloud.request("/rest/v1/user_blocks", {
    method: "POST",
    body: { blocker_id: idOf(ben), blocked_id: idOf(anna) },
  });
  await expect(anna.cloud.shareTask(tasksOf(anna)[0], idOf(ben), "help")).rejects.toBeInstanceOf(
    DesktopCloudError,
  );
  expect((await ben.cloud.assignments()).map((row) => row.status)).toEqual(["retracted"]);
}, 60_000);
