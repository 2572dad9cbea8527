// The task pass of a sync run: download the rows, merge them (and the shared-task rows) into
// the account, store, then upload every task newer than its row and the deletion records, each
// write guarded by the row's `updated_at`.
import { needsPush, pushMarks } from "../../tasks/cloudRows/pushMarks";
import type { Task } from "../../tasks/taskTypes";
import type { Account, Workspace } from "../../tasks/workspaceTypes";
import { DesktopCloudError, isCloudError } from "../cloudError";
import { sameJson, type JsonRecord } from "../cloudHelpers";
import type { SyncContext } from "./syncContext";
import {
  downloadTaskRows,
  isDeletedRow,
  mergeTaskRows,
  rowVersionKey,
  taskRowForUpload,
} from "./taskRows";

const UPLOAD_HEADERS = { Prefer: "return=representation" };

function oneRow(reply: unknown): JsonRecord {
  if (!Array.isArray(reply) || reply.length !== 1) throw new DesktopCloudError("conflict");
  return reply[0] as JsonRecord;
}

function withAccount(workspace: Workspace, owner: string, change: (a: Account) => Account) {
  const account = workspace.accounts[owner];
  if (!account) return workspace;
  const next = change(account);
  return next === account
    ? workspace
    : { ...workspace, accounts: { ...workspace.accounts, [owner]: next } };
}

export async function runTaskPass(context: SyncContext): Promise<void> {
  const { client: cloud, userId, owner, epoch } = context;
  const cache = context.caches.tasks;
  const accountNow = () => cloud.store.getSnapshot().data.accounts[owner];
  const start = accountNow();
  if (!start) throw new DesktopCloudError("accountChanged");
  const baseline = start.tasks;

  // 1. Download.
  const known = context.forced || cache.versionOwner !== userId ? null : cache.versions;
  const get = async (path: string) => {
    context.guard();
    const reply = await cloud.request(path);
    context.guard();
    return reply;
  };
  const { rows, versions } = await downloadTaskRows(
    userId,
    known,
    new Set(baseline.map((task) => task.id)),
    new Set(Object.keys(start.deleted ?? {})),
    get,
  );

  // 2. Shared-task rows: unknown when they cannot be read.
  let assignments: unknown[] | undefined;
  const hooks = context.assignments;
  if (hooks) {
    try {
      assignments = await hooks.fetch(context);
    } catch (error) {
      if (isCloudError(error, "accountChanged")) throw error;
    }
  }
  context.guard();

  // 3. Tasks the user replaced or removed while the rows were downloading.
  const current = new Map(accountNow()!.tasks.map((task) => [task.id, task]));
  const changedDuringDownload = new Set(
    baseline.filter((task) => current.get(task.id) !== task).map((task) => task.id),
  );

  // 4. One remote update with the merge.
  const attachmentPrefix = (taskId: string) => `desktop/${owner}/${taskId}/`;
  cloud.updateRemote((workspace) =>
    withAccount(workspace, owner, (account) => {
      const merged = mergeTaskRows(
        account.tasks,
        account.deleted ?? {},
        rows,
        baseline,
        (taskId, attachment) => {
          const inCloud = cache.cloudAttachments.get(taskId);
          if (inCloud) return !inCloud.has(attachment.id);
          return (
            typeof attachment.relativePath === "string" &&
            attachment.relativePath.startsWith(attachmentPrefix(taskId))
          );
        },
        cloud.now,
      );
      let next: Account = { ...account, tasks: merged.tasks, deleted: merged.deleted };
      if (assignments && hooks) {
        next = hooks.apply(next, assignments, userId, new Date(cloud.now()).toISOString());
      }
      return next;
    }),
  );

  // 5. Attachments known to be in the rows.
  for (const row of rows) {
    const id = row.id as string;
    if (isDeletedRow(row)) cache.cloudAttachments.delete(id);
    else if (Array.isArray(row.attachments)) {
      cache.cloudAttachments.set(
        id,
        new Set(row.attachments.map((item) => (item as JsonRecord)?.id as string)),
      );
    }
  }

  // 6. Store.
  if (!(await cloud.store.flush())) throw new DesktopCloudError("storage");
  cloud.ensure(epoch, owner);

  // 7. Row versions.
  const rowById = new Map<string, JsonRecord>();
  cache.versions.clear();
  for (const row of versions) {
    const id = row.id as string;
    rowById.set(id, row);
    if (!changedDuringDownload.has(id) || isDeletedRow(row)) {
      cache.versions.set(id, rowVersionKey(row));
    }
  }
  cache.versionOwner = userId;

  // A task the backend refuses stays local and is tried again by every run; its title is shown
  // with the sync status until it goes through.
  const refused: string[] = [];
  const failed = (id: string, error: unknown, title?: string) => {
    if (!isCloudError(error, "conflict") && !isCloudError(error, "invalid")) throw error;
    cache.versions.delete(id);
    if (isCloudError(error, "invalid") && title !== undefined) refused.push(title);
    context.defer(error);
  };

  // 8. Upload the tasks that are newer than their rows.
  let listed: Task[] | undefined;
  let byId = new Map<string, Task>();
  for (const { id } of accountNow()?.tasks ?? []) {
    context.guard();
    const account = accountNow()!;
    if (account.tasks !== listed) {
      listed = account.tasks;
      byId = new Map(listed.map((item) => [item.id, item]));
    }
    const task = byId.get(id);
    if (!task || task.assignmentId || task.sharedTaskRole) continue;
    if (account.deleted?.[id] !== undefined) continue;
    const row = rowById.get(id);
    if (row && isDeletedRow(row)) continue;
    if (!needsPush(row, task, cache.receipts.get(id))) continue;
    const query = `id=eq.${encodeURIComponent(id)}&user_id=eq.${userId}`;
    try {
      const reply = row
        ? await cloud.request(
            `/rest/v1/tasks?${query}&updated_at=eq.${encodeURIComponent(String(row.updated_at))}`,
            { method: "PATCH", body: taskRowForUpload(task, userId), headers: UPLOAD_HEADERS },
          )
        : await cloud.request(`/rest/v1/tasks?${query}`, {
            method: "POST",
            body: taskRowForUpload(task, userId),
            headers: UPLOAD_HEADERS,
          });
      const answered = oneRow(reply);
      rowById.set(id, answered);
      cache.receipts.set(id, pushMarks(task, answered));
      cache.cloudAttachments.set(id, new Set((task.attachments ?? []).map((item) => item.id)));
      if (!changedDuringDownload.has(id)) cache.versions.set(id, rowVersionKey(answered));
    } catch (error) {
      failed(id, error, task.title);
    }
  }

  if (!sameJson(cloud.state.refusedTasks ?? [], refused)) cloud.publish({ refusedTasks: refused });

  // 9. Deletion records.
  for (const [id, time] of Object.entries(accountNow()?.deleted ?? {})) {
    context.guard();
    const row = rowById.get(id);
    if (!row || isDeletedRow(row)) continue;
    try {
      const reply = await cloud.request(
        `/rest/v1/tasks?id=eq.${encodeURIComponent(id)}&user_id=eq.${userId}` +
          `&updated_at=eq.${encodeURIComponent(String(row.updated_at))}`,
        {
          method: "PATCH",
          body: { deleted_at: time, updated_at: time },
          headers: UPLOAD_HEADERS,
        },
      );
      const answered = oneRow(reply);
      rowById.set(id, answered);
      cache.versions.set(id, rowVersionKey(answered));
    } catch (error) {
      failed(id, error);
    }
  }
}
