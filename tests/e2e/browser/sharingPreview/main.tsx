// A test page for the browser tests: the shared-tasks card with its share form and the
// spaces panel, for one user signed in to the backend named in the address
// (?url=&key=&email=&password=&locale=).
import { useCallback, useEffect, useState } from "react";
import { createRoot } from "react-dom/client";
import { useRunner } from "../../../../web/account/panel/useRunner";
import { DesktopCloud } from "../../../../web/cloud/desktopCloud";
import type { TaskAssignment } from "../../../../web/cloud/sharing/assignments";
import { SharedTasksCard } from "../../../../web/friends/sharing/SharedTasksCard";
import { ShareTaskForm, type ShareFriend } from "../../../../web/friends/sharing/ShareTaskForm";
import { acceptedFriends } from "../../../../web/friends/sharing/shareFriends";
import type { AssignmentAction } from "../../../../web/friends/sharing/sharedTaskRules";
import { SpacesPanel } from "../../../../web/friends/spaces/SpacesPanel";
import { loadLocale } from "../../../../web/shell/localisation";
import { createWorkspaceStore } from "../../../../web/tasks/store/workspaceStore";
import { createWorkspace } from "../../../../web/tasks/workspace";

const query = new URLSearchParams(location.search);
const locale = query.get("locale") ?? "en";
const store = createWorkspaceStore(createWorkspace(locale), async () => {});
const cloud = new DesktopCloud(store, {
  config: { url: query.get("url") ?? "", anonKey: query.get("key") ?? "", chinaUrl: "" },
});

function Preview({ userId }: { userId: string }) {
  const { busy, notice, error, run } = useRunner(locale);
  const [rows, setRows] = useState<TaskAssignment[]>([]);
  const [friends, setFriends] = useState<ShareFriend[]>([]);
  const [sharing, setSharing] = useState(false);
  const reload = useCallback(async () => {
    const [friendships, assignments] = await Promise.all([cloud.friends(), cloud.assignments()]);
    setFriends(acceptedFriends(friendships, userId, locale));
    setRows(assignments);
  }, [userId]);
  useEffect(() => void run(reload), [run, reload]);

  const onAction = (action: AssignmentAction, row: TaskAssignment) =>
    void run(async () => {
      if (action === "accept" || action === "reject") {
        await cloud.respondAssignment(row, action === "accept");
      } else if (action === "retract") await cloud.cancelAssignment(row.id);
      else if (action === "nudge") await cloud.nudgeAssignment(row.id);
      else await cloud.completeAssignment(row.id, true);
      await reload();
    });

  const workspace = store.getSnapshot().data;
  return (
    <main className="sharing-preview">
      <SharedTasksCard
        assignments={rows}
        userId={userId}
        locale={locale}
        busy={busy}
        canShare={friends.length > 0}
        onShare={() => setSharing(true)}
        onAction={onAction}
      />
      {sharing && (
        <ShareTaskForm
          tasks={workspace.accounts[workspace.owner]?.tasks ?? []}
          friends={friends}
          locale={locale}
          busy={busy}
          onCancel={() => setSharing(false)}
          onSubmit={(taskId, friendId, mode) =>
            void run(async () => {
              const task = store
                .getSnapshot()
                .data.accounts[workspace.owner].tasks.find((item) => item.id === taskId)!;
              await cloud.shareTask(task, friendId, mode);
              setSharing(false);
              await reload();
            })
          }
        />
      )}
      <p className="cloud-feedback" role="status">
        {notice}
      </p>
      <p className="cloud-error" role="alert">
        {error}
      </p>
      <SpacesPanel
        userId={userId}
        rpc={cloud.cloudRpc}
        locale={locale}
        todayDone={1}
        todayTotal={3}
      />
    </main>
  );
}

async function start() {
  await Promise.all([loadLocale(locale), loadLocale("zh-TW")]);
  await cloud.initialize();
  await cloud.login(query.get("email") ?? "", query.get("password") ?? "");
  await cloud.sync(true);
  createRoot(document.getElementById("root")!).render(
    <Preview userId={cloud.getSnapshot().user!.id} />,
  );
}

void start();
