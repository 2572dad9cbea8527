// The attachment step of a sync run: the backup of task attachment originals, then the
// diary and wish photos kept on this computer. It leaves the space's quota to the run.
import { AttachmentBackupError, runAttachmentBackupPass } from "../../attachments/cloudBackup";
import type { CloudRequest } from "../../attachments/cloudSpace";
import { backUpLocalPhotos, withPhotoPaths } from "../../trackers/photos/photoBackup";
import { DesktopCloudError } from "../cloudError";
import type { SyncContext } from "./syncContext";

export async function runAttachmentPass(context: SyncContext): Promise<void> {
  const { client, owner, userId, guard } = context;
  const account = client.store.getSnapshot().data.accounts[owner];
  if (!account) return;
  const tasks = [...account.tasks, ...(await client.attachmentDraftTasks(account, owner))];
  const store = await client.attachmentStore();
  guard();
  const request: CloudRequest = (path, options) => client.request(path, options);
  const scope = client.attachmentConfirmationScope;
  try {
    const summary = await runAttachmentBackupPass({
      owner,
      userId,
      tasks,
      ensure: guard,
      request,
      confirmationScope: scope,
      verify: context.forced,
      now: client.now,
      store,
    });
    const photos = await backUpLocalPhotos({
      account: client.store.getSnapshot().data.accounts[owner] ?? account,
      userId,
      request,
      ensure: guard,
      store,
      scope,
      usage: summary.quotaUsage,
      uploadsStopped: summary.quotaExceeded === true,
    });
    guard();
    if (photos.paths.size > 0) {
      // A local change: the account documents carry the new paths to the other devices.
      client.store.update((workspace) => {
        const current = workspace.accounts[owner];
        if (!current || workspace.owner !== owner) return workspace;
        return {
          ...workspace,
          accounts: { ...workspace.accounts, [owner]: withPhotoPaths(current, photos.paths) },
        };
      });
    }
    context.attachmentQuota = { exceeded: photos.uploadsStopped, usage: photos.usage };
  } catch (error) {
    // A failure of the local store is the run's "storage" failure.
    if (error instanceof AttachmentBackupError) throw new DesktopCloudError("storage");
    if (error instanceof DesktopCloudError) throw error;
    throw new DesktopCloudError("storage");
  }
}
