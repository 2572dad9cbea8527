// Sharing from the task editor: a button that loads the user's friends and opens the share
// form for this task; a sent invitation links the task on the next read of the shares.
import { Share2 } from "lucide-react";
import { useState } from "react";
import { useRunner } from "../../account/panel/useRunner";
import { DesktopCloudError } from "../../cloud/cloudError";
import { cloudText } from "../../cloud/cloudText";
import type { DesktopCloud } from "../../cloud/desktopCloud";
import type { Task } from "../../tasks/taskTypes";
import { acceptedFriends } from "./shareFriends";
import { isShareable } from "./sharedTaskRules";
import { ShareTaskForm, type ShareFriend } from "./ShareTaskForm";
import "./sharing.css";

export interface ShareTaskEntryProps {
  cloud: DesktopCloud;
  userId: string;
  task: Task;
  locale: string;
}

export function ShareTaskEntry({ cloud, userId, task, locale }: ShareTaskEntryProps) {
  const { busy, notice, error, run } = useRunner(locale);
  const [friends, setFriends] = useState<ShareFriend[] | null>(null);
  if (!isShareable(task) && notice === "") return null;

  const open = () =>
    void run(async () => {
      setFriends(acceptedFriends(await cloud.friends(), userId, locale));
    });

  const currentTasks = () => {
    const workspace = cloud.store.getSnapshot().data;
    return workspace.accounts[workspace.owner]?.tasks ?? [];
  };

  const send = (taskId: string, friendId: string, mode: "together" | "help") =>
    void run(
      async () => {
        const chosen = currentTasks().find((item) => item.id === taskId);
        if (!chosen) throw new DesktopCloudError("invalid");
        await cloud.shareTask(chosen, friendId, mode);
        setFriends(null);
        await cloud.assignments();
      },
      cloudText(locale, "sent"),
    );

  return (
    <div className="share-task-entry">
      {friends === null ? (
        isShareable(task) && (
          <button type="button" disabled={busy} onClick={open}>
            <Share2 size={15} aria-hidden="true" />
            {cloudText(locale, "shareTask")}
          </button>
        )
      ) : (
        <ShareTaskForm
          tasks={currentTasks()}
          friends={friends}
          locale={locale}
          busy={busy}
          initialTaskId={task.id}
          onCancel={() => setFriends(null)}
          onSubmit={send}
        />
      )}
      <p className="cloud-feedback" role="status">
        {notice}
      </p>
      <p className="cloud-error" role="alert">
        {error}
      </p>
    </div>
  );
}
