// The shared-task calls of the cloud client: reading the user's assignment rows and folding
// them into the account, sharing a task, answering, withdrawing, completing and nudging.
import { isParcelTask } from "../../tasks/occurrences/taskDays";
import { repairTask } from "../../tasks/repairTask";
import { createTask } from "../../tasks/taskRecord";
import type { Task } from "../../tasks/taskTypes";
import type { Account, Workspace } from "../../tasks/workspaceTypes";
import { DesktopCloudError } from "../cloudError";
import { asObject, ownerKey, UUID_PATTERN, type JsonRecord } from "../cloudHelpers";
import type { AssignmentHooks } from "../sync/syncContext";
import { mergeAssignmentRows } from "./assignmentMerge";
import { sanitizeSharedSnapshot, type CollaborationMode } from "./sharedSnapshot";

export type AssignmentStatus =
  "pending" | "accepted" | "completed" | "rejected" | "retracted" | "abandoned";

/** A row of `task_assignments` as the client reads it; other columns pass through. */
export interface TaskAssignment {
  id: string;
  assigner_id: string;
  assignee_id: string;
  task_snapshot: JsonRecord;
  status: AssignmentStatus | string;
  source_task_id: string | null;
  accepted_task_id: string | null;
  completed_at: string | null;
  created_at: string;
  updated_at: string;
  [column: string]: unknown;
}

/** What the calls need of the cloud client. */
export interface AssignmentClient {
  now(): number;
  userId(): string;
  request<T = unknown>(path: string, options?: { method?: string; body?: unknown }): Promise<T>;
  updateRemote(change: (workspace: Workspace) => Workspace): void;
  store: {
    getSnapshot(): { data: Workspace };
    update(change: (workspace: Workspace) => Workspace): void;
    flush(): Promise<boolean>;
  };
}

function normalised(row: unknown): TaskAssignment {
  const record = asObject(row);
  return {
    ...record,
    task_snapshot: sanitizeSharedSnapshot(record.task_snapshot),
  } as TaskAssignment;
}

function rpc(client: AssignmentClient, name: string, args: JsonRecord): Promise<unknown> {
  return client.request(`/rest/v1/rpc/${name}`, { method: "POST", body: args });
}

/** The user's rows, newest first, each snapshot normalised. */
export async function fetchAssignments(
  client: Pick<AssignmentClient, "request">,
  userId: string,
): Promise<TaskAssignment[]> {
  const reply = await client.request(
    `/rest/v1/task_assignments?select=*&or=(assigner_id.eq.${userId},assignee_id.eq.${userId})` +
      "&order=created_at.desc",
  );
  if (!Array.isArray(reply)) throw new DesktopCloudError("format");
  return reply.map(normalised);
}

export function applyAssignments(
  account: Account,
  rows: readonly unknown[],
  userId: string,
  now: string,
): Account {
  return mergeAssignmentRows(account, rows, userId, now);
}

/** The pass of the sync run that reads the rows and folds them in with the task merge. */
export const assignmentHooks: AssignmentHooks = {
  fetch: (context) => fetchAssignments(context.client, context.userId),
  apply: applyAssignments,
};

function withOwnerAccount(
  workspace: Workspace,
  owner: string,
  change: (account: Account) => Account,
): Workspace {
  const account = workspace.accounts[owner];
  if (!account) return workspace;
  const next = change(account);
  return next === account
    ? workspace
    : { ...workspace, accounts: { ...workspace.accounts, [owner]: next } };
}

/** Reads the user's rows and folds them into the account as a remote change. */
export async function assignments(client: AssignmentClient): Promise<TaskAssignment[]> {
  const userId = client.userId();
  const rows = await fetchAssignments(client, userId);
  const now = new Date(client.now()).toISOString();
  client.updateRemote((workspace) =>
    withOwnerAccount(workspace, ownerKey(userId), (account) =>
      applyAssignments(account, rows, userId, now),
    ),
  );
  return rows;
}

export async function shareTask(
  client: AssignmentClient,
  task: Task,
  friendId: string,
  mode: CollaborationMode,
): Promise<TaskAssignment> {
  client.userId();
  if (!UUID_PATTERN.test(friendId)) throw new DesktopCloudError("invalid");
  if (task.assignmentId !== undefined || task.sharedTaskRole !== undefined || isParcelTask(task)) {
    throw new DesktopCloudError("invalid");
  }
  let snapshot: JsonRecord;
  try {
    snapshot = { ...sanitizeSharedSnapshot(task), collaborationMode: mode };
  } catch {
    throw new DesktopCloudError("invalid");
  }
  const reply = await rpc(client, "create_task_assignment", {
    p_assignee_id: friendId,
    p_source_task_id: task.id,
    p_task_snapshot: snapshot,
  });
  return normalised(reply);
}

export async function respondAssignment(
  client: AssignmentClient,
  row: TaskAssignment,
  accept: boolean,
): Promise<TaskAssignment> {
  client.userId();
  const proposed = crypto.randomUUID();
  const answered = normalised(
    await rpc(client, "respond_to_task_assignment", {
      p_assignment_id: row.id,
      p_accept: accept,
      p_accepted_task_id: accept ? proposed : null,
    }),
  );
  if (!accept) return answered;
  const now = new Date(client.now()).toISOString();
  const copyId =
    typeof answered.accepted_task_id === "string" && answered.accepted_task_id !== ""
      ? answered.accepted_task_id
      : proposed;
  const copy = repairTask(
    createTask({
      ...(sanitizeSharedSnapshot(row.task_snapshot) as Partial<Task>),
      id: copyId,
      createdAt: now,
      updatedAt: now,
      isCompleted: false,
      completedDates: [],
      assignmentId: answered.id,
      sharedTaskRole: "delegated",
    }),
    new Date(client.now()),
  );
  if (!copy) throw new DesktopCloudError("format");
  client.store.update((workspace) =>
    withOwnerAccount(workspace, workspace.owner, (account) => ({
      ...account,
      tasks: [...account.tasks, copy],
    })),
  );
  await client.store.flush();
  return answered;
}

export async function cancelAssignment(client: AssignmentClient, id: string): Promise<void> {
  client.userId();
  await rpc(client, "cancel_task_assignment", { p_assignment_id: id });
}

export async function completeAssignment(
  client: AssignmentClient,
  id: string,
  completed: boolean,
): Promise<void> {
  client.userId();
  await rpc(client, "set_task_assignment_completion", {
    p_assignment_id: id,
    p_completed: completed,
  });
}

export async function nudgeAssignment(client: AssignmentClient, id: string): Promise<void> {
  client.userId();
  await rpc(client, "send_task_nudge", { p_assignment_id: id });
}
